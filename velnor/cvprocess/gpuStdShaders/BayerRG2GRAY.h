#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Writes the BT.709 luminance of what BayerRG2RGB gives into the red channel, and 0 into the others.
class BayerRG2GRAY : public GpuStdShaders {
public:
    BayerRG2GRAY();
};

}  // namespace velnor::cvprocess
