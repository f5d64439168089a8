#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// As BGR2HSV, for a texture whose red channel holds blue and whose blue channel holds red.
class RGB2HSV : public GpuStdShaders {
public:
    RGB2HSV();
};

}  // namespace velnor::cvprocess
