#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Writes the BT.709 luminance of what BayerRG2RGB gives into the red channel, and 0 into the others.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class BayerRG2GRAY : public GpuStdShaders {
public:
    BayerRG2GRAY();
};

}  // namespace velnor::cvprocess
