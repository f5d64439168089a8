#include <algorithm>
#include <climits>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/output/detail/Pixel.h>

namespace velnor::output::detail {

namespace {

/// How far outside an image a line is followed: more than half of OpenCV's thickest line.
constexpr int kMargin = 1 << 15;

/// The image and as much around it as a mark drawn outside can reach into it from.
cv::Rect surroundingsOf(const cv::Mat& image) {
    return {-kMargin, -kMargin, image.cols + 2 * kMargin, image.rows + 2 * kMargin};
}

cv::Point clampedTo(const cv::Rect& area, const cv::Point& point) {
    return {std::clamp(point.x, area.x, area.x + area.width),
            std::clamp(point.y, area.y, area.y + area.height)};
}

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
    if (from && to && cv::clipLine(surroundingsOf(image), *from, *to)) {
        cv::line(image, *from, *to, colour, thickness, lineType);
    }
}

void drawCircle(const cv::Mat& image, Pixel centre, int radius, const cv::Scalar& colour, int thickness) {
    if (centre) {
        cv::circle(image, *centre, radius, colour, thickness, cv::LINE_8);
    }
}

void drawRectangle(const cv::Mat& image, Pixel corner, Pixel opposite, const cv::Scalar& colour,
                   int thickness) {
    // OpenCV walks over every row of a filled rectangle, also over those above the image.
    if (corner && opposite) {
        const cv::Rect surroundings = surroundingsOf(image);
        cv::rectangle(image, clampedTo(surroundings, *corner), clampedTo(surroundings, *opposite), colour,
                      thickness, cv::LINE_8);
    }
}

void drawText(const cv::Mat& image, const std::string& text, Pixel origin, int font, double scale,
              const cv::Scalar& colour, int thickness) {
    if (origin && std::isfinite(scale)) {
        cv::putText(image, text, *origin, font, scale, colour, thickness, cv::LINE_8);
    }
}

}  // namespace velnor::output::detail
