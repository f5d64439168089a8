#pragma once

#include <optional>
#include <string>

#include <opencv2/imgproc.hpp>

#include <velnor/math/Vector2.h>

/// From projected points, which may be anywhere or nowhere, to what OpenCV can draw.
namespace velnor::output::detail {

/// None for a point that is not finite, or that does not fit an int with room for a mark around it.
using Pixel = std::optional<cv::Point>;

/// Rounds to the nearest pixel, ties to even.
Pixel nearestPixel(const math::Vector2& point);
/// Rounds toward zero.
Pixel truncatedPixel(const math::Vector2& point);

/// A line, if both ends exist. It takes no longer for ends far outside the image.
void drawLine(const cv::Mat& image, Pixel from, Pixel to, const cv::Scalar& colour, int thickness,
              int lineType = cv::LINE_8);
/// An 8-connected circle, if the centre exists; a thickness of -1 fills it.
void drawCircle(const cv::Mat& image, Pixel centre, int radius, const cv::Scalar& colour, int thickness);
/// An 8-connected rectangle between two opposite corners, if both exist; a thickness of -1 fills it. It takes
/// no longer for corners far outside the image.
void drawRectangle(const cv::Mat& image, Pixel corner, Pixel opposite, const cv::Scalar& colour,
                   int thickness);
/// 8-connected text with its baseline starting at `origin`, if the origin exists and `scale` is finite.
void drawText(const cv::Mat& image, const std::string& text, Pixel origin, int font, double scale,
              const cv::Scalar& colour, int thickness);

}  // namespace velnor::output::detail
