#pragma once

#include <cstddef>
#include <vector>

#include <velnor/core/cvdata/features/ColorGMM.h>
#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Assigns each texel, by its red and green scaled to 0 to 255, to the most likely of several mixtures.
///
/// With several classes the result is (class index, 0, 0, 0), unscaled, so the destination is a
/// floating-point texture. Thresholds play no part then, and ties go to the lowest index; that includes
/// colours so far from every class that all densities are 0 in single precision. With one class the result
/// is white where the density is above the model's `minP`, and zero elsewhere.
///
/// Every run reads the models' current values. A component whose determinant is not positive contributes
/// nothing, nor does one beyond the largest number of components that any model had at construction.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class ColorGMM2 : public GpuStdShaders {
public:
    /// @param gmms  one to eleven two-dimensional models of one to nine components each. The list is copied;
    ///              the models are not owned and must outlive the filter.
    /// @throws core::Exception if the list or a model is empty
    explicit ColorGMM2(std::vector<core::cvdata::ColorGMM*>& gmms);

    void execute() override;

private:
    void loadClass(std::size_t index) const;

    std::vector<core::cvdata::ColorGMM*> gmms;
    int mMaxMixtures = 0;
};

}  // namespace velnor::cvprocess
