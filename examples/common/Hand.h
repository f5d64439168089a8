#pragma once

#include <array>

#include <opencv2/core/mat.hpp>

#include <velnor/platform/corebase/HandPose2d.h>

#include "common/Shapes.h"

/// The hand model of the example, the tests and the benchmark: a flat, open hand with its fingers up and its
/// thumb on the right. Part 0 is the palm, centred on the origin; parts 1 to 5 run clockwise on the screen,
/// from the little finger to the thumb.
namespace velnor::examples {

/// In model units, which are pixels at scale 1.
constexpr double kPalmRadius = 50.0;

/// The outlines have a vertex every few units, so that the detector finds one close to every feature.
Mesh handMesh();
core::cvdata::HandPose2d handPose();

/// Where the camera sees the finger tips of a refreshed hand pose.
std::array<cv::Point2d, 5> fingerTips(const modelprojection::Warp& warp, core::cvdata::Pose& pose, int cam);
/// The largest distance between the finger tips of two refreshed hand poses, in palm radii of the second.
double fingerTipError(const modelprojection::Warp& warp, core::cvdata::Pose& found, core::cvdata::Pose& truth,
                      int cam);

/// A light skin tone, in blue-green-red order.
inline const cv::Scalar kSkinColour(110, 145, 200);

/// Paints the faces of a posed shape in kSkinColour into a blue-green-red picture, without OpenGL.
void paintSkin(cv::Mat picture, const core::cvdata::ShapeAppearance& shape, const modelprojection::Warp& warp,
               core::cvdata::Pose& pose, int cam);

}  // namespace velnor::examples
