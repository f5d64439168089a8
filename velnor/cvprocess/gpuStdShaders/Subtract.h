#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Per channel, the absolute difference of two sources. For two masks that is their exclusive or.
class Subtract : public GpuStdShaders {
public:
    Subtract();
};

}  // namespace velnor::cvprocess
