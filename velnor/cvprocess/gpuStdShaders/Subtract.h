#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Per channel, the absolute difference of two sources. For two masks that is their exclusive or.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class Subtract : public GpuStdShaders {
public:
    Subtract();
};

}  // namespace velnor::cvprocess
