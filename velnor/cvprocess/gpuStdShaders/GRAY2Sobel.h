#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// The 3 x 3 Sobel gradients of the red channel, as (next row minus previous row, left column minus right
/// column, magnitude, 0). They are signed and reach beyond 1, so the destination is a floating-point texture.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class GRAY2Sobel : public GpuStdShaders {
public:
    GRAY2Sobel();
};

}  // namespace velnor::cvprocess
