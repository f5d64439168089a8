#pragma once

#include <velnor/core/cvdata/features/ColorGMM.h>

namespace velnor::detector::detail {

/// Skin in OpenCV's 8-bit hue and saturation, for a colour whose red and blue are exchanged.
core::cvdata::ColorGMM builtInSkinModel();

}  // namespace velnor::detector::detail
