#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Per channel, alpha included, 1 minus the source.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class Not : public GpuStdShaders {
public:
    struct Param {};

    /// There are no options; the argument may be null.
    explicit Not(Param*);

    Param* params() { return &mParam; }

private:
    Param mParam;
};

}  // namespace velnor::cvprocess
