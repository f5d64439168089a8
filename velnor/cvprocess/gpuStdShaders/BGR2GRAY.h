#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Writes the BT.709 luminance into all four channels. Like RGB2GRAY, it weights the texture's channels in
/// their stored order: red 0.212671, green 0.715160 and blue 0.072169.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class BGR2GRAY : public GpuStdShaders {
public:
    BGR2GRAY();
};

}  // namespace velnor::cvprocess
