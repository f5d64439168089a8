#pragma once

#include <velnor/core/cvdata/Image.h>
#include <velnor/core/cvdata/features/ColourHist2d.h>
#include <velnor/platform/cvprocessbase/CvtColour.h>

namespace velnor::cvprocess {

/// The colour histogram on the CPU; ColorHistShader fills the same cells on the GPU.
class ColourHist2D {
public:
    /// The histogram of the first three bytes of the pixels in a rectangle. A byte v falls into bin
    /// floor(v bins / 256). The image's last row and last column are never counted.
    ///
    /// @param inImage    8-bit, with at least three channels
    /// @param hist       keeps its bin counts; its cells sum to 1 afterwards, or are 0 if no pixel counted
    /// @param x          the rectangle's first column
    /// @param y          its first row
    /// @param width      may reach beyond the image
    /// @param height     likewise
    /// @param format     `HSV` leaves out pixels whose third byte is 0, any other those with any byte 0
    /// @param maskImage  null, or a `GREYSCALE` image of the same size whose zeros leave pixels out
    static void computeHistogram(const core::cvdata::Image& inImage, core::cvdata::ColourHist2d& hist,
                                 unsigned int x, unsigned int y, unsigned int width, unsigned int height,
                                 CvtColour::ColourFormat format, core::cvdata::Image* maskImage);
};

}  // namespace velnor::cvprocess
