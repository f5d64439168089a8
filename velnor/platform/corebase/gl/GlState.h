#pragma once

#include <array>
#include <functional>

#include <velnor/platform/corebase/gl/GlHandle.h>

/// The OpenGL state that all GPU operations share. Everything here needs a current context.
namespace velnor::core::gl {

/// A piece of state or a limit that is one integer.
GLint getInteger(GLenum name);

/// Puts everything that decides what a draw call or a copy writes back to OpenGL's initial values: tests,
/// culling, blending, masks, depth range, clip planes, stipples, polygon offsets, rasterizer discard, the
/// provoking vertex, point and line sizes, lighting (lights 1 and up off, light 0 without cone and
/// attenuation, one-sided with a single colour), the colour sum and clamping, pixel transfer, colour,
/// texturing on every unit (targets and coordinate generation) and program. Texture unit 0 is active
/// afterwards, with the identity as its matrix, and the matrix mode is the model-view.
///
/// Every GPU operation begins with this and then switches on what it needs, so that no picture depends on
/// what ran before it. Bindings, the viewport, the other matrices and the colours and position of light 0 are
/// left to the operation.
void setDefaultDrawState();

/// Sets the viewport, a projection in which the view reaches from (left, bottom) to (right, top), and the
/// identity as model-view matrix, which is the matrix mode afterwards.
void setFlatView(int width, int height, double left, double right, double bottom, double top);

/// A rectangle by two opposite corners.
struct Corners {
    int x0, y0, x1, y1;
};

/// Draws one quad, with texture coordinates that run from corner to corner as its vertices do.
void drawQuad(const Corners& vertices, const Corners& texCoords, double z = 0.0);

/// A display list of what `draw` calls.
DisplayList compileList(const std::function<void()>& draw);

/// Restores groups of server state, given as for glPushAttrib, at the end of its scope.
class AttribGuard {
public:
    explicit AttribGuard(unsigned int groups);
    AttribGuard(const AttribGuard&) = delete;
    AttribGuard& operator=(const AttribGuard&) = delete;
    ~AttribGuard();
};

/// For its scope, pixels travel to and from client memory tightly packed and unchanged, whatever the
/// pixel-store and pixel-transfer state was. Both are restored at its end.
class PixelStoreGuard {
public:
    PixelStoreGuard();
    PixelStoreGuard(const PixelStoreGuard&) = delete;
    PixelStoreGuard& operator=(const PixelStoreGuard&) = delete;
    ~PixelStoreGuard();

private:
    std::array<float, 14> mPixelTransfer;  ///< the scales, biases, maps, shift and offset it found
};

/// Selects a read buffer of the bound frame buffer for its scope; that frame buffer must be bound at its end.
class ReadBufferGuard {
public:
    explicit ReadBufferGuard(GLenum buffer);
    ReadBufferGuard(const ReadBufferGuard&) = delete;
    ReadBufferGuard& operator=(const ReadBufferGuard&) = delete;
    ~ReadBufferGuard();

private:
    GLint mSaved;
};

}  // namespace velnor::core::gl
