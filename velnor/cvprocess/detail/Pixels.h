#pragma once

#include <string>

#include <velnor/core/Exception.h>
#include <velnor/core/cvdata/Image.h>

namespace velnor::cvprocess::detail {

/// The pixels of an image that must have a given size and number of 8-bit channels; throws if it has not.
inline cv::Mat requirePixels(const core::cvdata::Image& image, cv::Size size, int channels,
                             const char* role) {
    cv::Mat pixels = image.mat();
    if (pixels.size() != size || pixels.type() != CV_8UC(channels)) {
        throw core::Exception(std::string("ERROR: The ") + role + " image must be " +
                              std::to_string(size.width) + "x" + std::to_string(size.height) + " with " +
                              std::to_string(channels) + " 8-bit channel(s)!");
    }
    return pixels;
}

}  // namespace velnor::cvprocess::detail
