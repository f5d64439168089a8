#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// The second source minus the first, or zero in all four channels where any channel of that is negative.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class Classify : public GpuStdShaders {
public:
    Classify();
};

}  // namespace velnor::cvprocess
