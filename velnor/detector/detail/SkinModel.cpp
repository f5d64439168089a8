#include <velnor/detector/detail/SkinModel.h>

namespace velnor::detector::detail {

using core::cvdata::GM;

core::cvdata::ColorGMM builtInSkinModel() {
    // Over hue and saturation. The last value is not the determinant of the covariance, but the threshold
    // goes with it.
    core::cvdata::ColorGMM model(2, 2);
    *model.mixture[0] = GM({7.0789f, -4.2718f, 95.2812f, 111.3253f, 114.8166f, 0.5027f, 281.14f});
    *model.mixture[1] = GM({140.4821f, -6.7907f, 6.2867f, 116.5767f, 111.7613f, 0.4973f, 309.34f});
    model.minP = 1e-9;
    return model;
}

}  // namespace velnor::detector::detail
