#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Thins edges. The source holds a gradient's magnitude m in red, and its x and y in green and blue, each as
/// (d + 1) / 2; that is not the layout that GRAY2Sobel writes.
///
/// Red, green and blue become 1.4142 m where m is greater than both of the magnitudes that lie d / (1.4142 m)
/// texels ahead and behind. Elsewhere, and where m is 0, they become 0. Alpha is always 0.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class NonMaxSupression : public GpuStdShaders {
public:
    struct Param {};

    /// There are no options; the argument may be null.
    explicit NonMaxSupression(Param*);

    Param* params() { return &mParam; }

private:
    Param mParam;
};

}  // namespace velnor::cvprocess
