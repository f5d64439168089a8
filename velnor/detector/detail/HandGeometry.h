#pragma once

#include <vector>

#include <velnor/detector/HandDetector.h>

/// The geometry of a hand's features. Positions are pixels, and `r` is the palm radius.
namespace velnor::detector::detail {

using Finger = HandDetector::Finger;

constexpr std::size_t kFingerCount = 5;

/// A stretch of contour that leaves the convex hull.
struct Defect {
    CvPoint start;
    CvPoint end;
    CvPoint deepest;
    float depth;
};

/// The defects that have the depth and the span of a gap between fingers. They keep their cyclic order but
/// begin after their widest break, the wrist, so that no finger is cut in two by the ends of the list.
std::vector<Defect> fingerGaps(const std::vector<Defect>& defects, double r);

/// Appends a finger for each end of a gap; ends of consecutive gaps that lie close together are one finger.
void appendFingers(const std::vector<Defect>& gaps, double r, std::vector<Finger>& fingers,
                   std::vector<CvPoint>& points, std::vector<bool>& flags);

/// Appends the line through (x1, y1) and (x2, y2), given relative to `origin`, unless they coincide.
void appendSegment(const cv::Vec4i& ends, cv::Point origin, std::vector<math::Vector3>& lines,
                   std::vector<CvPoint>& linePoints);

/// Appends the line at distance `rho` from `origin` in direction `thetaRad`, with end points far outside.
void appendPolarLine(double rho, double thetaRad, cv::Point origin, std::vector<math::Vector3>& lines,
                     std::vector<CvPoint>& linePoints);

/// See HandDetector::associateLinesToFingers().
void assignLines(std::vector<Finger>& fingers, double r, const std::vector<math::Vector3>& lines);

/// The fingers backwards, beginning with the one before the widest angle between neighbours.
std::vector<Finger> inHandOrder(const std::vector<Finger>& fingers, const math::Vector2& palmCentre);

}  // namespace velnor::detector::detail
