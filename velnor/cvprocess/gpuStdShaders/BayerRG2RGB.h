#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Demosaics raw samples, held in the red channel, into red, green and blue, with alpha 0. The pattern is
/// RGGB: texel (0, 0) is a red sample and (1, 1) a blue one.
///
/// A texel keeps its own sample. Its other two colours are means of neighbours, scaled by the ratio of the
/// sample to its low-pass value along the smoother axis; where that value is 0 they are not scaled.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class BayerRG2RGB : public GpuStdShaders {
public:
    BayerRG2RGB();
};

}  // namespace velnor::cvprocess
