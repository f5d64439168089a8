#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// The absolute value of a 3 x 3 Laplacian, in all four channels.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class Laplacian : public GpuStdShaders {
public:
    struct Param {
        /// The weights of the centre, the four sides and the four corners are (-4, 1, 0) for type 1,
        /// (-4, 2, -1) for type 2 and (8, -1, -1) for any other. Every run reads it.
        int kernelType = 0;
    };

    /// @param param  copied; null for the defaults
    explicit Laplacian(Param* param);

    Param* params() { return &mParam; }

    void execute() override;

private:
    Param mParam;
};

}  // namespace velnor::cvprocess
