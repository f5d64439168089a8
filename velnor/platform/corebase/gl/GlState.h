#pragma once

#include <array>
#include <functional>

#include <velnor/platform/corebase/gl/GlHandle.h>

/// The OpenGL state that all GPU operations share. Everything here needs a current context.
namespace velnor::core::gl {

/// A piece of state or a limit that is one integer.
GLint getInteger(GLenum name);

/// What the current context has of the things the state resets loop over. Asked for once per context.
struct Limits {
    GLint textureUnits;    ///< of the fixed-function pipeline
    GLint coordinateSets;  ///< texture-coordinate sets
    GLint lights;
    GLint clipPlanes;
    float pointSizeMax;  ///< the largest aliased point size, the initial maximum of the point parameters
    GLint attribStackDepth;
    GLint clientAttribStackDepth;
};
const Limits& limits();

/// Puts everything that decides what a draw call or a copy writes back to OpenGL's initial values: tests,
/// culling, blending, masks, depth range, clip planes and clip control, stipples, polygon offsets, rasterizer
/// discard, the provoking vertex, point and line sizes, lighting (lights 1 and up off, light 0 without cone
/// and attenuation, one-sided with a single colour), the colour sum and the vertex, fragment and read colour
/// clamps, pixel transfer, colour and edge flag, texturing on every unit (targets and coordinate generation),
/// the sampler objects of the units the library samples on, and no program, program pipeline or assembly
/// program. Texture unit 0 is active afterwards, with GL_MODULATE as its texture environment and the identity
/// as its matrix, and the matrix mode is the model-view.
///
/// Bindings, the viewport, the other matrices and the colours and position of light 0 are left to the
/// caller. Operations do not call this themselves but hold a DrawStateGuard, which also gives all of it back
/// but the matrix mode.
void setDefaultDrawState();

/// The texture units 0 to kSampledUnits - 1 are those on which the library's programs sample.
constexpr int kSampledUnits = 3;

/// Whether a query of the context is active on an occlusion target (samples passed, any samples passed).
/// An operation that counts samples itself cannot run then, and cannot end the caller's query either.
bool isOcclusionQueryActive();

/// The frame buffers bound for drawing and for reading. A context with GL_EXT_framebuffer_object alone has
/// one binding for both, and then the two are equal.
struct FramebufferBindings {
    GLuint draw = 0;
    GLuint read = 0;
};

/// What is bound now.
FramebufferBindings boundFramebuffers();

/// Binds both again; where the context has one binding for both, that is `draw`. Needs no more than
/// GL_EXT_framebuffer_object, and takes separate bindings where the context has them (OpenGL 3.0,
/// GL_ARB_framebuffer_object or GL_EXT_framebuffer_blit).
void bindFramebuffers(const FramebufferBindings& bindings);

/// For its scope, the state that setDefaultDrawState() names is at its initial values; at its end that state
/// is again as the scope found it, and so are the frame buffers bound for drawing and for reading. Only the
/// matrix mode stays as the scope left it, as the viewport, the matrices and the texture bindings do, which
/// the guard does not keep. Every GPU operation holds one, so that no picture depends on what the application
/// set, and the application finds its state as it left it. What an operation promises to leave set, it sets
/// again after its guard ends; what the guard does not keep, the operation itself gives back where it
/// promises nothing.
///
/// Guards nest, and end in the reverse order of their start: a guard that ends while one started inside it is
/// still open (an operation that threw and did not end its own) first ends that one, which then does nothing
/// at its own end. So a guard only ever pops the level of the attribute stack that it pushed.
///
/// Conditional rendering cannot be undone or even seen from here: it must not be active during an operation.
/// @throws core::Exception before anything changes, with the message
///   - "ERROR: the OpenGL attribute stack is full, so the application's state cannot be kept!" when the
///     stack has no room for the deepest nesting of an operation: the outermost guard needs two free levels
///     (its own and one for an operation or an AttribGuard inside it), a guard inside it one;
///   - "ERROR: the OpenGL client attribute stack is full, so the application's state cannot be kept!" when
///     the outermost guard finds no free level there for the PixelStoreGuard of the operation's read-back;
///   - "ERROR: the application's current program is flagged for deletion, and switching away from it would
///     delete it!" when the application deleted its current program, which lives only while it is current.
class DrawStateGuard {
public:
    DrawStateGuard();
    DrawStateGuard(const DrawStateGuard&) = delete;
    DrawStateGuard& operator=(const DrawStateGuard&) = delete;
    ~DrawStateGuard();

private:
    /// Gives the state back, after ending the guards started inside this one that are still open.
    void end();
    void giveBack();

    // What glPushAttrib does not keep, or keeps only on some drivers.
    FramebufferBindings mFramebuffers;
    GLint mProgram = 0;
    GLint mPipeline = 0;
    GLint mActiveUnit = 0;
    std::array<GLint, kSampledUnits> mSamplers{};
    GLint mTextureEnvMode = 0;                ///< of unit 0
    std::array<double, 16> mTextureMatrix{};  ///< of unit 0, column by column
    std::array<double, 2> mDepthRange{};
    std::array<GLint, 2> mClipControl{};  ///< origin and depth mode
    bool mRasterizerDiscard = false;
    bool mColourSum = false;
    GLint mProvokingVertex = 0;
};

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
/// @throws core::Exception when the context's attribute stack is full, before anything changes
class AttribGuard {
public:
    explicit AttribGuard(unsigned int groups);
    AttribGuard(const AttribGuard&) = delete;
    AttribGuard& operator=(const AttribGuard&) = delete;
    ~AttribGuard();
};

/// For its scope, pixels travel to and from client memory tightly packed and unchanged, whatever the
/// pixel-store, pixel-transfer and read-clamp state was: no row length, skips, swapped bytes, inverted
/// rows or pixel buffer, alignment 1, no scale, bias or map, and float colours read back unclamped. All of
/// it is restored at its end. Mesa inverts only packed rows; unpacking has no such setting.
/// @throws core::Exception when the context's client attribute stack is full, before anything changes
class PixelStoreGuard {
public:
    PixelStoreGuard();
    PixelStoreGuard(const PixelStoreGuard&) = delete;
    PixelStoreGuard& operator=(const PixelStoreGuard&) = delete;
    ~PixelStoreGuard();

private:
    std::array<float, 14> mPixelTransfer;  ///< the scales, biases, maps, shift and offset it found
    GLint mReadClamp = 0;
};

/// For its scope, pixels travel from client memory to OpenGL tightly packed and unchanged, as they do under a
/// PixelStoreGuard: no row length, skips, swapped bytes or pixel-unpack buffer, alignment 1, and no
/// pixel-transfer scale, bias or map. It saves and gives back all of it by hand instead of on the client
/// attribute stack, so that no stack can be too full, and it leaves packing and the read clamp alone, as well
/// as the unpack settings that 2-D images of bytes, shorts or floats do not read (the image height and
/// skipped images of 3-D textures, the bit order of bitmaps).
class UnpackGuard {
public:
    UnpackGuard();
    UnpackGuard(const UnpackGuard&) = delete;
    UnpackGuard& operator=(const UnpackGuard&) = delete;
    ~UnpackGuard();

private:
    std::array<float, 14> mPixelTransfer;  ///< the scales, biases, maps, shift and offset it found
    std::array<GLint, 5> mUnpacking;       ///< row length, skipped pixels and rows, swapped bytes, alignment
    GLint mUnpackBuffer = 0;
};

/// For its scope texture unit 0 is active; at its end the active unit is again the one it found, and unit 0
/// has again what it had of `target` (GL_TEXTURE_2D or a rectangle texture): the texture bound to it, and
/// the unit's texture environment. No attribute group is pushed for it, so no stack can be too full.
class UnitZeroTextureGuard {
public:
    explicit UnitZeroTextureGuard(GLenum target);
    UnitZeroTextureGuard(const UnitZeroTextureGuard&) = delete;
    UnitZeroTextureGuard& operator=(const UnitZeroTextureGuard&) = delete;
    ~UnitZeroTextureGuard();

private:
    GLenum mTarget;
    GLint mActiveUnit;
    GLint mTexture = 0;
    GLint mEnvironment = 0;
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
