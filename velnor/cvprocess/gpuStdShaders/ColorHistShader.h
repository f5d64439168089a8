#pragma once

#include <velnor/core/cvdata/Image.h>
#include <velnor/core/cvdata/features/ColourHist2d.h>
#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// The histogram of a texture's red, green and blue. Unlike the other filters it needs OpenGL 3.2.
///
/// Call prepareExecution(image, mask, destination), execute() and copyHistoFromGPU(). The mask is not read:
/// every texel counts. The destination is a four-channel 32-bit floating-point texture of the image's size.
/// Its texel i receives the counts of the cells 4i to 4i + 3, along row 0 and, if that is too short, on
/// through the next rows. A channel's value v, 0 to 1, falls into bin floor(v bins), and 1 into the last.
///
/// Only the first region of interest counts, and here both its corners are inside it. It lies in the image.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class ColorHistShader : public GpuStdShaders {
public:
    struct Param {
        int mNBins1 = 8;                  ///< of red; the product of the three is at most 1000
        int mNBins2 = 8;                  ///< of green
        int mNBins3 = 8;                  ///< of blue
        int mXres = 1;                    ///< need not be set: a run takes the width from its textures
        int mYres = 1;                    ///< likewise the height
        bool mAltGeometryShader = false;  ///< both values give the same histogram
        /// The edge of the blocks that are counted in parallel, in texels; kept within 1 to 128. It affects
        /// only the speed.
        int mBlockSize = 10;
    };

    /// @param param  copied; null for the defaults
    /// @param image  not read; may be null
    ColorHistShader(Param* param, core::cvdata::Image* image);

    /// Changes take effect at the next run.
    Param* params() { return &mParam; }

    /// Leaves the OpenGL state as every filter's run does, but for the depth test, which stays as the caller
    /// had it.
    /// @pre the destination has at least as many texels as there are cells
    void execute() override;

    /// Reads the last run's counts, divided by the region's area. Leaves the window's frame buffer bound, and
    /// the rest of the OpenGL state as it found it.
    /// @throws core::Exception if `hist` has another number of cells than that run, or there was none
    void copyHistoFromGPU(core::cvdata::ColourHist2d& hist);

    /// A run draws its blocks directly, so the list is a placeholder of one point.
    void prepareDisplayList() override;

private:
    cv::Rect region() const;

    Param mParam;
    int mPassTexels;        ///< how many result texels one pass over the blocks can emit
    int mCountedCells = 0;  ///< of the last run
    int mCountedArea = 0;   ///< of the last run, in texels
};

}  // namespace velnor::cvprocess
