#include <climits>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/output/detail/Pixel.h>

namespace velnor::output::detail {

namespace {

/// How far outside an image a line is followed: more than half of OpenCV's thickest line.
constexpr int kMargin = 1 << 15;

}  // namespace

Pixel nearestPixel(const math::Vector2& point) {
    constexpr double kLimit = INT_MAX - 2 * kMargin;
    if (std::abs(point[0]) < kLimit && std::abs(point[1]) < kLimit) {
        return cv::Point(point.getCvPoint());
    }
    return std::nullopt;
}

Pixel truncatedPixel(const math::Vector2& point) {
    return nearestPixel({std::trunc(point[0]), std::trunc(point[1])});
}

void drawLine(const cv::Mat& image, Pixel from, Pixel to, const cv::Scalar& colour, int thickness,
              int lineType) {
    // OpenCV walks over every row of a thick line, also over those above the image.
    const cv::Rect surroundings(-kMargin, -kMargin, image.cols + 2 * kMargin, image.rows + 2 * kMargin);
    if (from && to && cv::clipLine(surroundings, *from, *to)) {
        cv::line(image, *from, *to, colour, thickness, lineType);
    }
}

void drawCircle(const cv::Mat& image, Pixel centre, int radius, const cv::Scalar& colour, int thickness) {
    if (centre) {
        cv::circle(image, *centre, radius, colour, thickness, cv::LINE_8);
    }
}

}  // namespace velnor::output::detail
