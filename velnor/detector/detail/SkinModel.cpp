#include <array>

#include <velnor/detector/detail/SkinModel.h>

namespace velnor::detector::detail {

namespace {

struct Component {
    float hueVariance, covariance, saturationVariance;
    float hue, saturation;
    float det;  ///< not the determinant of the covariance; the threshold goes with this value
    float weight;
};

constexpr std::array<Component, 2> kComponents = {
    {{7.0789f, -4.2718f, 95.2812f, 111.3253f, 114.8166f, 281.14f, 0.5027f},
     {140.4821f, -6.7907f, 6.2867f, 116.5767f, 111.7613f, 309.34f, 0.4973f}}};

}  // namespace

core::cvdata::ColorGMM builtInSkinModel() {
    core::cvdata::ColorGMM model(kComponents.size(), 2);
    for (std::size_t k = 0; k < kComponents.size(); ++k) {
        const Component& values = kComponents[k];
        core::cvdata::GM& gaussian = *model.mixture[k];
        gaussian.cov.setValues(
            {values.hueVariance, values.covariance, values.covariance, values.saturationVariance});
        gaussian.covInv = gaussian.cov.invert();
        gaussian.mean.setValues({values.hue, values.saturation});
        gaussian.det = values.det;
        gaussian.weight = values.weight;
    }
    model.minP = 1e-9;
    return model;
}

}  // namespace velnor::detector::detail
