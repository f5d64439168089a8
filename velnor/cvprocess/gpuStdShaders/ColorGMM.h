#pragma once

#include <array>

#include <velnor/core/cvdata/features/ColorGMM.h>
#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Keeps the texels whose red and green, scaled to 0 to 255, have a density above `minP` under a Gaussian
/// mixture; all others become zero. A component whose determinant is not positive contributes nothing.
///
/// Every run reads the model's current values, but the number of components that are evaluated is the one at
/// construction.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class ColorGMM : public GpuStdShaders {
public:
    struct Param {
        /// White for an accepted texel, in place of its own colour. Only the constructor reads it.
        bool maskOutput = false;
    };

    /// @param model  not owned, and must outlive the filter. With other than one to three components the
    ///               program does not compile, which ends the process.
    /// @param param  copied; null for the defaults
    ColorGMM(core::cvdata::ColorGMM* model, Param* param);

    Param* params() { return &mParam; }

    void execute() override;

private:
    struct ComponentLocations {
        GLint cov, mean, weight, det;
    };

    void loadComponents() const;

    Param mParam;
    std::array<ComponentLocations, 4> mLocations{};
    core::cvdata::ColorGMM* mModel;
};

}  // namespace velnor::cvprocess
