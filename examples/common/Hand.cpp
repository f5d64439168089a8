/*
 * Builds a flat hand from outlines in palm radii, gives the matching rest pose, and projects or
 * paints it once posed. Mesh, joints and finger tips all come from kDigits, so its order ties them
 * together: entry k is finger k and part k + 1, after the palm as part 0. Lengths are multiplied
 * by kPalmRadius on their way out. Projection goes through the warp with the part's number, so
 * that each finger follows its own joint.
 */
#include "common/Hand.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/math/Units.h>

namespace velnor::examples {

using core::cvdata::HandPose2d;
using core::cvdata::Pose;

namespace {

/// Convex, counter-clockwise on the screen, and in palm radii like all the lengths below.
using Outline = std::vector<cv::Point2d>;

// The joint is the centre of the round base, whereas the tip is the outermost point of the finger
// and not the centre of its end.
struct Digit {
    cv::Point2d joint;
    cv::Point2d tip;
    double baseRadius;
    double tipRadius;
};

// Here y points down, so the fingers leave at the negative end.
const Outline kPalm = {{-0.50, 1.15},  {0.35, 1.15},   {0.80, 0.60},  {1.00, 0.10},
                       {0.95, -0.35},  {0.66, -1.08},  {0.20, -1.25}, {-0.38, -1.17},
                       {-0.80, -0.86}, {-0.95, -0.45}, {-1.02, 0.10}, {-0.85, 0.65}};

const std::array<Digit, HandPose2d::kFingers> kDigits = {{{{-0.76, -0.42}, {-1.70, -1.62}, 0.18, 0.13},
                                                          {{-0.53, -0.85}, {-1.08, -2.62}, 0.20, 0.14},
                                                          {{-0.07, -1.00}, {-0.30, -2.98}, 0.21, 0.14},
                                                          {{0.42, -0.92}, {0.68, -2.78}, 0.21, 0.14},
                                                          {{0.55, 0.30}, {2.15, -1.08}, 0.27, 0.17}}};

/// A tapering finger with round ends.
Outline outlineOf(const Digit& digit) {
    constexpr int kArcSteps = 8;
    const cv::Point2d along = (digit.tip - digit.joint) / cv::norm(digit.tip - digit.joint);
    // For a finger that points up, along is (0, -1) and this is (1, 0).
    const cv::Point2d right(-along.y, along.x);
    Outline outline;
    // Runs from the right side over the far end to the left side. A negative radius mirrors it,
    // from left over the near end to right, so the two calls below join into one closed outline of
    // 18 points that keeps its direction.
    const auto addHalfCircle = [&](const cv::Point2d& centre, double signedRadius) {
        for (int step = 0; step <= kArcSteps; ++step) {
            const double angleRad = math::kPi * step / kArcSteps;
            outline.push_back(centre +
                              signedRadius * (std::cos(angleRad) * right + std::sin(angleRad) * along));
        }
    };
    // The centre is set back by the radius so that the arc ends exactly at the tip.
    addHalfCircle(digit.tip - digit.tipRadius * along, digit.tipRadius);
    addHalfCircle(digit.joint, -digit.baseRadius);
    return outline;
}

void addPart(Mesh& mesh, const Outline& outline) {
    constexpr double kVertexSpacing = 0.08;
    // The part's number is the count of polygons so far, which holds as long as each part adds
    // exactly one polygon.
    const int part = static_cast<int>(mesh.polygons.size());
    Mesh::Polygon& polygon = mesh.polygons.emplace_back();
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const cv::Point2d side = outline[(i + 1) % outline.size()] - outline[i];
        // Rounds up, so a side of 0.2 gets three steps of about 0.067. The end point is left to
        // the next side, hence no corner appears twice, and a side of no length adds nothing.
        const int steps = cvCeil(cv::norm(side) / kVertexSpacing);
        for (int step = 0; step < steps; ++step) {
            const cv::Point2d point = kPalmRadius * (outline[i] + side * step / steps);
            polygon.vertices.push_back(static_cast<int>(mesh.vertices.size()));
            mesh.vertices.push_back({point.x, point.y, 0.0, 0.0, 0.0, part});
        }
    }
}

cv::Point2d project(const modelprojection::Warp& warp, Pose& pose, const math::Vector4& point, int cam,
                    int part) {
    math::Vector2 pixel;
    warp.warpPoint(pose, point, pixel, nullptr, cam, part);
    return {pixel[0], pixel[1]};
}

}  // namespace

Mesh handMesh() {
    Mesh mesh;
    addPart(mesh, kPalm);
    for (const Digit& digit : kDigits) {
        addPart(mesh, outlineOf(digit));
    }
    return mesh;
}

HandPose2d handPose() {
    HandPose2d::Joints joints;
    // The same joints and scale as in the mesh: the thumb's (0.55, 0.30) becomes (27.5, 15).
    std::transform(kDigits.begin(), kDigits.end(), joints.begin(), [](const Digit& digit) {
        return math::Vector2(kPalmRadius * digit.joint.x, kPalmRadius * digit.joint.y);
    });
    return HandPose2d(joints);
}

std::array<cv::Point2d, 5> fingerTips(const modelprojection::Warp& warp, Pose& pose, int cam) {
    std::array<cv::Point2d, 5> tips;
    for (int finger = 0; finger < HandPose2d::kFingers; ++finger) {
        const cv::Point2d tip = kPalmRadius * kDigits[finger].tip;
        tips[finger] = project(warp, pose, {tip.x, tip.y, 0.0, 1.0}, cam, 1 + finger);
    }
    return tips;
}

double fingerTipError(const modelprojection::Warp& warp, Pose& found, Pose& truth, int cam) {
    const auto foundTips = fingerTips(warp, found, cam);
    const auto trueTips = fingerTips(warp, truth, cam);
    double largest = 0.0;
    for (std::size_t finger = 0; finger < trueTips.size(); ++finger) {
        largest = std::max(cv::norm(foundTips[finger] - trueTips[finger]), largest);
    }
    // Dividing by the true hand's palm radius in the image makes the error independent of its
    // size: 5 pixels are 0.1 at scale 1 and 0.05 at scale 2.
    return largest / (kPalmRadius * HandPose2d::scaleOf(truth.mData[HandPose2d::SCALE_EXPONENT]));
}

void paintSkin(cv::Mat picture, const core::cvdata::ShapeAppearance& shape, const modelprojection::Warp& warp,
               Pose& pose, int cam) {
    constexpr int kFractionBits = 4;
    // One call per face, because fillPoly leaves areas bare where contours of a single call
    // overlap, and fingers do overlap the palm.
    for (const auto* face : shape.mFaces) {
        std::vector<cv::Point> corners;
        for (const auto* edge : face->mFaceEdges) {
            // Corners are passed in sixteenths of a pixel, so 10.5 becomes 168 and fillPoly shifts
            // it back. Each edge gives its start alone, as its end is the next edge's start.
            corners.emplace_back(project(warp, pose, edge->mStart->mPosition, cam, face->mPart) *
                                 (1 << kFractionBits));
        }
        cv::fillPoly(picture, corners, kSkinColour, cv::LINE_8, kFractionBits);
    }
}

}  // namespace velnor::examples
