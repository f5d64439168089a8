#pragma once

#include <opencv2/core.hpp>

#include <velnor/core/cvdata/Image.h>

namespace velnor::tests {

using core::cvdata::Image;

/// An image with every channel of every pixel set from `colour`, in the stored order.
struct FilledImage : Image {
    FilledImage(int width, int height, ColorChannels channels, const cv::Scalar& colour = {},
                BitsPerChannel bits = DEPTH_8U);
};

/// An image of seeded noise: over the whole range for unsigned integers, and from 0 to 1 for floats.
struct RandomImage : Image {
    RandomImage(int width, int height, ColorChannels channels, BitsPerChannel bits = DEPTH_8U, int seed = 1);
};

/// The largest difference of any channel of any pixel.
double maxDifference(const cv::Mat& a, const cv::Mat& b);

}  // namespace velnor::tests
