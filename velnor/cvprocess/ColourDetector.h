#pragma once

#include <velnor/core/cvdata/Image.h>
#include <velnor/core/cvdata/features/ColorGMM.h>

namespace velnor::cvprocess {

/// Marks the pixels whose first two bytes have a density above `minP` under a Gaussian mixture. It is the
/// counterpart, in double precision, of the GPU filter ColorGMM: here too a component whose determinant is
/// not positive contributes nothing.
class ColourDetector {
public:
    struct Param {
        explicit Param(unsigned int /*ignored*/ = 0) {}

        bool mUseMorphology = false;  ///< opens the mask, which removes specks smaller than 3 x 3
    };

    /// Neither argument is owned or copied: both must outlive the detector, and every call reads them.
    /// @param model  of two colour dimensions
    /// @param param  null for the defaults
    ColourDetector(core::cvdata::ColorGMM* model, Param* param) : mParam(param), mModel(model) {}
    virtual ~ColourDetector() = default;

    /// @param input   an 8-bit image labelled `RGB`
    /// @param output  an 8-bit `GREYSCALE` image; receives 255 for an accepted pixel and 0 for any other
    /// @throws core::Exception if the sizes differ
    void preProcess(const core::cvdata::Image& input, core::cvdata::Image& output);

private:
    const Param* mParam;
    const core::cvdata::ColorGMM* mModel;
};

}  // namespace velnor::cvprocess
