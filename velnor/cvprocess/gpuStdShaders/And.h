#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Per channel, 1 where both sources are above 0, otherwise 0.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class And : public GpuStdShaders {
public:
    And();
};

}  // namespace velnor::cvprocess
