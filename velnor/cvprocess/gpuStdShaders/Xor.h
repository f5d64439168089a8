#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// The same clipped difference as Classify: the second source minus the first, or zero in all four channels
/// where any channel of that is negative. For the exclusive or of two masks use Subtract.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class Xor : public GpuStdShaders {
public:
    Xor();
};

}  // namespace velnor::cvprocess
