#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Converts a texture whose red channel holds red, as that of any uploaded colour image does, to (value,
/// saturation, hue / 360 degrees, 1). Downloaded into a `BGR` image, that is hue, saturation, value. Grey has
/// hue and saturation 0.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class BGR2HSV : public GpuStdShaders {
public:
    BGR2HSV();
};

}  // namespace velnor::cvprocess
