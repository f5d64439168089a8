#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Copies its source upside down. It ignores regions of interest and always writes the whole destination.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class FlipV : public GpuStdShaders {
public:
    FlipV();

    void prepareDisplayList() override;
};

}  // namespace velnor::cvprocess
