#pragma once

#include <velnor/cvprocess/gpuStdShaders/GpuStdShaders.h>

namespace velnor::cvprocess {

/// Makes an unsigned-integer texture visible, by dividing all four channels by 65535.
///
/// The last call of prepareExecution() selects the mode: with two textures, execute() writes the result into
/// the second; with one, outputToScreen() shows it in the current GLUT window.
///
/// What each call leaves in the application's OpenGL context: docs/opengl-context.md.
class DebugUInt2Float : public GpuStdShaders {
public:
    DebugUInt2Float();

    using GpuStdShaders::prepareExecution;
    /// Texture mode. Every call attaches both textures, so GlFbo warns of unchanged ones.
    void prepareExecution(TextureGpu& src, TextureGpu& dst) override;
    /// Screen mode: gives the window the source's size and shows it, with or without a GLUT main loop. It
    /// changes no OpenGL state.
    void prepareExecution(TextureGpu& src);

    /// @pre texture mode
    void execute() override;
    /// Draws the source with its row 0 at the bottom and swaps the buffers. It does not depend on the OpenGL
    /// state before it, and gives back all of it but what it leaves set: the window's frame buffer bound and
    /// no program in use. Conditional rendering must not be active.
    /// @pre screen mode
    /// @throws core::Exception before any prepareExecution(), with nothing drawn
    void outputToScreen();

private:
    bool outputToScreenEnabled = false;
};

}  // namespace velnor::cvprocess
