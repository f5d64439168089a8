#include "support/Images.h"

#include <cmath>

namespace velnor::tests {

// These are classes, not functions, because returning an Image by value could copy it and so relabel it.

FilledImage::FilledImage(int width, int height, ColorChannels channels, const cv::Scalar& colour,
                         BitsPerChannel bits)
    : Image(width, height, channels, bits) {
    mat().setTo(colour);
}

RandomImage::RandomImage(int width, int height, ColorChannels channels, BitsPerChannel bits, int seed)
    : Image(width, height, channels, bits) {
    const double end = bits >= DEPTH_32F ? 1.0 : std::ldexp(1.0, bits > 0 ? bits : -bits - 1);
    cv::RNG(seed).fill(mat(), cv::RNG::UNIFORM, cv::Scalar::all(0.0), cv::Scalar::all(end));
}

double maxDifference(const cv::Mat& a, const cv::Mat& b) {
    return cv::checkRange(a) && cv::checkRange(b) ? cv::norm(a, b, cv::NORM_INF) : HUGE_VAL;
}

}  // namespace velnor::tests
