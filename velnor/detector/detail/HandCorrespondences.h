#pragma once

#include <functional>
#include <vector>

#include <velnor/detector/detail/HandGeometry.h>

/// Pairing a hand's features with the vertices of its model.
namespace velnor::detector::detail {

using Vertices = std::vector<core::cvdata::ShapeAppearance::Point*>;

/// The vertices of a shape, and the pixel of each.
struct ProjectedVertices {
    /// The first nearest vertex less than `reach` pixels away whose part is accepted, or -1.
    int nearest(cv::Point2d pixel, double reach, const std::function<bool(int part)>& accepts) const;

    Vertices vertices;
    std::vector<cv::Point2d> pixels;
};

/// Fills `modelVertex`: a tip from the finger's own part, a valley from the palm, and the end of a line from
/// any finger. Line i runs between `linePoints` 2i and 2i + 1.
void attachVertices(std::vector<Finger>& fingers, const std::vector<CvPoint>& linePoints,
                    const ProjectedVertices& model);

/// What a pose is fitted to. Each entry of a list is a column of an argument of the fit.
struct Correspondences {
    std::vector<math::Vector3> modelPoints;
    std::vector<math::Vector2> imagePoints;
    std::vector<int> labels;
    std::vector<math::Vector3> modelLineEnds;  ///< two per line
    std::vector<math::Vector3> imageLines;
    std::vector<int> lineLabels;
    int valleyCount = 0;
};

/// Pairs tips, deep valleys and lines finger by finger, and then the palm's centre with the model's origin.
Correspondences pairFeatures(const std::vector<Finger>& imageFingers,
                             const std::vector<math::Vector3>& imageLines, const math::Vector2& palmCentre,
                             const std::vector<Finger>& modelFingers, const Vertices& vertices);

}  // namespace velnor::detector::detail
