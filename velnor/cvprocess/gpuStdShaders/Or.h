#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Per channel, the sum of two sources, clamped to the range 0 to 1.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class Or : public GpuStdShaders {
public:
    struct Param {};

    /// There are no options; the argument may be null.
    explicit Or(Param*);

    Param* params() { return &mParam; }

private:
    Param mParam;
};

}  // namespace velnor::cvprocess
