#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// As BGR2HSV, for a texture whose red channel holds blue and whose blue channel holds red.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class RGB2HSV : public GpuStdShaders {
public:
    RGB2HSV();
};

}  // namespace velnor::cvprocess
