#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include <GL/glx.h>

#include <velnor/core/Exception.h>
#include <velnor/platform/corebase/gl/GlState.h>

namespace velnor::core::gl {

GLint getInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

const Limits& limits() {
    // A driver that runs OpenGL on a thread of its own waits for that thread at every question, and the
    // answers never change in a context.
    static std::map<GLXContext, Limits> byContext;
    const auto [entry, isNew] = byContext.try_emplace(glXGetCurrentContext());
    Limits& limits = entry->second;
    if (isNew) {
        GLfloat sizeRange[2] = {1.0f, 1.0f};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, sizeRange);
        limits = {getInteger(GL_MAX_TEXTURE_UNITS),
                  getInteger(GL_MAX_TEXTURE_COORDS),
                  getInteger(GL_MAX_LIGHTS),
                  getInteger(GL_MAX_CLIP_PLANES),
                  sizeRange[1],
                  getInteger(GL_MAX_ATTRIB_STACK_DEPTH),
                  getInteger(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH)};
    }
    return limits;
}

bool isOcclusionQueryActive() {
    const auto active = [](GLenum target) {
        GLint query = 0;
        glGetQueryiv(target, GL_CURRENT_QUERY, &query);
        return query != 0;
    };
    return active(GL_SAMPLES_PASSED) || (GLEW_ARB_occlusion_query2 && active(GL_ANY_SAMPLES_PASSED)) ||
           (GLEW_ARB_ES3_compatibility && active(GL_ANY_SAMPLES_PASSED_CONSERVATIVE));
}

namespace {

/// What glPixelTransfer sets, with its initial values. It changes every pixel that is read, written or
/// copied.
struct PixelTransferSetting {
    GLenum name;
    GLfloat initial;
};
constexpr std::array<PixelTransferSetting, 14> kPixelTransfer = {{{GL_RED_SCALE, 1.0f},
                                                                  {GL_GREEN_SCALE, 1.0f},
                                                                  {GL_BLUE_SCALE, 1.0f},
                                                                  {GL_ALPHA_SCALE, 1.0f},
                                                                  {GL_DEPTH_SCALE, 1.0f},
                                                                  {GL_RED_BIAS, 0.0f},
                                                                  {GL_GREEN_BIAS, 0.0f},
                                                                  {GL_BLUE_BIAS, 0.0f},
                                                                  {GL_ALPHA_BIAS, 0.0f},
                                                                  {GL_DEPTH_BIAS, 0.0f},
                                                                  {GL_MAP_COLOR, 0.0f},
                                                                  {GL_MAP_STENCIL, 0.0f},
                                                                  {GL_INDEX_SHIFT, 0.0f},
                                                                  {GL_INDEX_OFFSET, 0.0f}}};

/// Sets only what differs from the initial value, and returns what it found.
std::array<float, kPixelTransfer.size()> resetPixelTransfer() {
    std::array<float, kPixelTransfer.size()> found{};
    for (std::size_t i = 0; i < kPixelTransfer.size(); ++i) {
        glGetFloatv(kPixelTransfer[i].name, &found[i]);
        if (found[i] != kPixelTransfer[i].initial) {
            glPixelTransferf(kPixelTransfer[i].name, kPixelTransfer[i].initial);
        }
    }
    return found;
}

/// Sets again what resetPixelTransfer() found, where it differs from the initial value.
void restorePixelTransfer(const std::array<float, kPixelTransfer.size()>& found) {
    for (std::size_t i = 0; i < kPixelTransfer.size(); ++i) {
        if (found[i] != kPixelTransfer[i].initial) {
            glPixelTransferf(kPixelTransfer[i].name, found[i]);
        }
    }
}

/// Targets are enabled per texture unit of the fixed-function pipeline, coordinates are generated and
/// transformed per texture-coordinate set. Either may outnumber the other.
void setDefaultTexturing(const Limits& limits) {
    const GLint units = limits.textureUnits;
    const GLint coordinateSets = limits.coordinateSets;
    for (GLint unit = std::max(units, coordinateSets) - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        if (unit < units) {
            for (const GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP,
                                        GL_TEXTURE_RECTANGLE_ARB}) {
                glDisable(target);
            }
        }
        if (unit < coordinateSets) {
            for (const GLenum generation :
                 {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) {
                glDisable(generation);
            }
        }
    }
    if (GLEW_ARB_sampler_objects) {
        for (GLuint unit = 0; unit < kSampledUnits; ++unit) {
            glBindSampler(unit, 0);  // a sampler object overrides the texture's own filtering and wrapping
        }
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
}

/// Light 0 is the one the renderer lights with; it sets the light's colours and position itself.
void setDefaultLighting(const Limits& limits) {
    for (GLint light = limits.lights - 1; light > 0; --light) {
        glDisable(GL_LIGHT0 + light);
    }
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);  // no cone: the spot direction and exponent do not count
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
}

void setDefaultPoints(const Limits& limits) {
    constexpr GLfloat kNoAttenuation[] = {1.0f, 0.0f, 0.0f};
    glPointSize(1.0f);
    glPointParameterf(GL_POINT_SIZE_MIN, 0.0f);
    glPointParameterf(GL_POINT_SIZE_MAX, limits.pointSizeMax);
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, kNoAttenuation);
    glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 1.0f);
}

/// Where vertices land: the lower-left origin and the depth range from -1 to 1 of normalised device
/// coordinates, and no separate program stages.
void setDefaultPipeline() {
    if (GLEW_ARB_clip_control) {
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    }
    if (GLEW_ARB_separate_shader_objects) {
        glBindProgramPipeline(0);  // in force whenever no program is in use
    }
    // Assembly programs, like pipelines, replace the fixed-function stages while no program is in use.
    if (GLEW_ARB_vertex_program) {
        glDisable(GL_VERTEX_PROGRAM_ARB);
    }
    if (GLEW_ARB_fragment_program) {
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
    glUseProgram(0);
}

/// Rasterizer discard came with transform feedback, in OpenGL 3.0 and before it as an extension.
bool hasRasterizerDiscard() {
    return GLEW_VERSION_3_0 || GLEW_EXT_transform_feedback;
}

/// GLEW has glProvokingVertex from GL_ARB_provoking_vertex, also on an OpenGL 3.2 context, and the extension
/// before it has an entry point of its own.
bool hasProvokingVertex() {
    return GLEW_ARB_provoking_vertex || GLEW_EXT_provoking_vertex;
}

void setProvokingVertex(GLenum convention) {
    (GLEW_ARB_provoking_vertex ? glProvokingVertex : glProvokingVertexEXT)(convention);
}

/// Setting a clamp costs a validation at the next draw even where it does not change.
void setClamp(GLenum clamp, GLint value) {
    if (GLEW_ARB_color_buffer_float && getInteger(clamp) != value) {
        glClampColorARB(clamp, value);
    }
}

}  // namespace

void setDefaultDrawState() {
    const Limits& context = limits();
    for (const GLenum capability :
         {GL_ALPHA_TEST, GL_BLEND, GL_COLOR_LOGIC_OP, GL_COLOR_MATERIAL, GL_COLOR_SUM, GL_CULL_FACE,
          GL_DEPTH_TEST, GL_FOG, GL_LIGHTING, GL_LINE_SMOOTH, GL_LINE_STIPPLE, GL_POINT_SMOOTH,
          GL_POINT_SPRITE, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT,
          GL_POLYGON_STIPPLE, GL_SCISSOR_TEST, GL_STENCIL_TEST}) {
        glDisable(capability);
    }
    for (GLint plane = context.clipPlanes - 1; plane >= 0; --plane) {
        glDisable(GL_CLIP_PLANE0 + plane);
    }
    // A context that lacks these cannot have had them changed.
    if (hasRasterizerDiscard()) {
        glDisable(GL_RASTERIZER_DISCARD);
    }
    if (hasProvokingVertex()) {
        setProvokingVertex(GL_LAST_VERTEX_CONVENTION);  // flat values come from a primitive's last vertex
    }
    setClamp(GL_CLAMP_VERTEX_COLOR_ARB, GL_TRUE);
    setClamp(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FIXED_ONLY_ARB);  // float colour buffers take any value
    setClamp(GL_CLAMP_READ_COLOR_ARB, GL_FIXED_ONLY_ARB);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDepthRange(0.0, 1.0);
    glClearDepth(1.0);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glLineWidth(1.0f);
    setDefaultPoints(context);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEdgeFlag(GL_TRUE);  // false would draw no polygon edge in line mode
    setDefaultPipeline();
    setDefaultLighting(context);
    resetPixelTransfer();
    setDefaultTexturing(context);
    glMatrixMode(GL_MODELVIEW);
}

namespace {

/// What glPopAttrib gives back. The viewport, the texture bindings and the matrix mode are the operation's to
/// set; the depth range, the active unit, its texture environment and the clip control are kept by hand.
constexpr GLbitfield kPushed = GL_ALL_ATTRIB_BITS & ~(GL_VIEWPORT_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT);

/// A push onto a full stack would be lost, and its pop would take the caller's level.
void requireStackRoom(GLenum depth, GLint maximum, const char* stack) {
    if (getInteger(depth) >= maximum) {
        throw Exception(std::string("ERROR: the OpenGL ") + stack +
                        " stack is full, so the application's state cannot be kept!");
    }
}

void requireAttribStackRoom(GLint levels) {
    requireStackRoom(GL_ATTRIB_STACK_DEPTH, limits().attribStackDepth - levels + 1, "attribute");
}

void requireClientStackRoom() {
    requireStackRoom(GL_CLIENT_ATTRIB_STACK_DEPTH, limits().clientAttribStackDepth, "client attribute");
}

/// The most levels of the attribute stack that guards push at once in any operation, its own included. The
/// renderer's off-screen draw (also in the score and in the hand detector's constructor) holds a guard and
/// runs its flip filter inside it, with a guard of the filter's, and on its first draw builds its textures
/// inside it, each with an AttribGuard. The other operations push one level at a time: the filters, sampling,
/// back-projection and the hand detection (an upload, a filter and a download one after the other).
/// PixelStoreGuards do not nest, so the client stack needs one level, for a read-back inside the guard or
/// after it.
constexpr GLint kDeepestNesting = 2;

/// The guards whose scope is open on this thread, the newest last.
std::vector<DrawStateGuard*>& openGuards() {
    thread_local std::vector<DrawStateGuard*> guards;
    return guards;
}

/// Switching to another program deletes a current one that is flagged for deletion, so that it could not be
/// made current again.
void requireProgramKept(GLint program) {
    GLint flagged = GL_FALSE;
    if (program != 0) {
        glGetProgramiv(program, GL_DELETE_STATUS, &flagged);
    }
    if (flagged) {
        throw Exception(
            "ERROR: the application's current program is flagged for deletion, and switching away from it "
            "would delete it!");
    }
}

/// The separate bindings for drawing and reading came with frame-buffer blits, which OpenGL 3.0 and
/// GL_ARB_framebuffer_object took in.
bool hasSeparateFramebufferBindings() {
    return GLEW_EXT_framebuffer_blit || GLEW_ARB_framebuffer_object || GLEW_VERSION_3_0;
}

/// GLEW has glBindFramebuffer only from GL_ARB_framebuffer_object; the entry point of
/// GL_EXT_framebuffer_object takes the separate targets where GL_EXT_framebuffer_blit is there.
void bindFramebuffer(GLenum target, GLuint framebuffer) {
    (GLEW_ARB_framebuffer_object ? glBindFramebuffer : glBindFramebufferEXT)(target, framebuffer);
}

}  // namespace

FramebufferBindings boundFramebuffers() {
    const auto draw = static_cast<GLuint>(getInteger(GL_FRAMEBUFFER_BINDING_EXT));  // the one for drawing
    if (!hasSeparateFramebufferBindings()) {
        return {draw, draw};
    }
    return {draw, static_cast<GLuint>(getInteger(GL_READ_FRAMEBUFFER_BINDING_EXT))};
}

void bindFramebuffers(const FramebufferBindings& bindings) {
    if (!hasSeparateFramebufferBindings()) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, bindings.draw);
        return;
    }
    bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, bindings.draw);
    bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, bindings.read);
}

DrawStateGuard::DrawStateGuard() {
    // The outermost guard makes sure of the room for all that the operation will push, so that the operation
    // is refused before it changes anything; a guard inside it needs only its own level, which that left
    // free.
    if (openGuards().empty()) {
        requireAttribStackRoom(kDeepestNesting);
        requireClientStackRoom();
    } else {
        requireAttribStackRoom(1);
    }
    mProgram = getInteger(GL_CURRENT_PROGRAM);
    requireProgramKept(mProgram);

    mFramebuffers = boundFramebuffers();
    if (GLEW_ARB_separate_shader_objects) {
        mPipeline = getInteger(GL_PROGRAM_PIPELINE_BINDING);
    }
    mActiveUnit = getInteger(GL_ACTIVE_TEXTURE);
    if (GLEW_ARB_sampler_objects) {
        for (int unit = kSampledUnits - 1; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            mSamplers[unit] = getInteger(GL_SAMPLER_BINDING);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mTextureEnvMode);
    glGetDoublev(GL_TEXTURE_MATRIX, mTextureMatrix.data());
    glGetDoublev(GL_DEPTH_RANGE, mDepthRange.data());
    if (GLEW_ARB_clip_control) {
        mClipControl = {getInteger(GL_CLIP_ORIGIN), getInteger(GL_CLIP_DEPTH_MODE)};
    }
    // No attribute group holds rasterizer discard, and some drivers leave the other two out of theirs.
    mRasterizerDiscard = hasRasterizerDiscard() && glIsEnabled(GL_RASTERIZER_DISCARD);
    mColourSum = glIsEnabled(GL_COLOR_SUM);
    if (hasProvokingVertex()) {
        mProvokingVertex = getInteger(GL_PROVOKING_VERTEX);
    }
    glPushAttrib(kPushed);
    openGuards().push_back(this);
    setDefaultDrawState();
}

DrawStateGuard::~DrawStateGuard() {
    end();
}

void DrawStateGuard::end() {
    std::vector<DrawStateGuard*>& guards = openGuards();
    if (std::find(guards.rbegin(), guards.rend(), this) == guards.rend()) {
        return;  // a guard around this one has ended it
    }
    while (guards.back() != this) {
        guards.back()->end();
    }
    guards.pop_back();
    giveBack();
}

void DrawStateGuard::giveBack() {
    // The colour-buffer and pixel groups hold the draw and read buffers of the frame buffers bound at the
    // start, and glPopAttrib gives them back to those that are bound now.
    bindFramebuffers(mFramebuffers);
    glPopAttrib();

    const GLint matrixMode = getInteger(GL_MATRIX_MODE);
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixd(mTextureMatrix.data());
    glMatrixMode(matrixMode);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mTextureEnvMode);
    if (GLEW_ARB_sampler_objects) {
        for (GLuint unit = 0; unit < kSampledUnits; ++unit) {
            glBindSampler(unit, mSamplers[unit]);
        }
    }
    glActiveTexture(mActiveUnit);
    glDepthRange(mDepthRange[0], mDepthRange[1]);
    if (GLEW_ARB_clip_control) {
        glClipControl(mClipControl[0], mClipControl[1]);
    }
    if (mRasterizerDiscard) {
        glEnable(GL_RASTERIZER_DISCARD);
    }
    (mColourSum ? glEnable : glDisable)(GL_COLOR_SUM);
    if (hasProvokingVertex()) {
        setProvokingVertex(mProvokingVertex);
    }
    glUseProgram(mProgram);
    if (GLEW_ARB_separate_shader_objects) {
        glBindProgramPipeline(mPipeline);
    }
}

void setFlatView(int width, int height, double left, double right, double bottom, double top) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawQuad(const Corners& vertices, const Corners& texCoords, double z) {
    glBegin(GL_QUADS);
    glTexCoord2i(texCoords.x0, texCoords.y0);
    glVertex3d(vertices.x0, vertices.y0, z);
    glTexCoord2i(texCoords.x1, texCoords.y0);
    glVertex3d(vertices.x1, vertices.y0, z);
    glTexCoord2i(texCoords.x1, texCoords.y1);
    glVertex3d(vertices.x1, vertices.y1, z);
    glTexCoord2i(texCoords.x0, texCoords.y1);
    glVertex3d(vertices.x0, vertices.y1, z);
    glEnd();
}

DisplayList compileList(const std::function<void()>& draw) {
    DisplayList list = DisplayList::create();
    glNewList(list.id(), GL_COMPILE);
    draw();
    glEndList();
    return list;
}

AttribGuard::AttribGuard(unsigned int groups) {
    requireAttribStackRoom(1);
    glPushAttrib(groups);
}

AttribGuard::~AttribGuard() {
    glPopAttrib();
}

PixelStoreGuard::PixelStoreGuard() {
    requireClientStackRoom();
    mPixelTransfer = resetPixelTransfer();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    for (const GLenum setting :
         {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS, GL_PACK_SWAP_BYTES,
          GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SWAP_BYTES}) {
        glPixelStorei(setting, 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (GLEW_MESA_pack_invert) {
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);  // rows would arrive bottom first
    }
    if (GLEW_ARB_pixel_buffer_object) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
    }
    if (GLEW_ARB_color_buffer_float) {
        mReadClamp = getInteger(GL_CLAMP_READ_COLOR_ARB);
        setClamp(GL_CLAMP_READ_COLOR_ARB, GL_FIXED_ONLY_ARB);
    }
}

PixelStoreGuard::~PixelStoreGuard() {
    if (GLEW_ARB_color_buffer_float) {
        setClamp(GL_CLAMP_READ_COLOR_ARB, mReadClamp);
    }
    glPopClientAttrib();
    restorePixelTransfer(mPixelTransfer);
}

namespace {

/// What unpacking a 2-D image reads of the pixel-store state, with the values that unpack it tightly.
struct PixelStoreSetting {
    GLenum name;
    GLint tight;
};
constexpr std::array<PixelStoreSetting, 5> kTightUnpacking = {{{GL_UNPACK_ROW_LENGTH, 0},
                                                               {GL_UNPACK_SKIP_PIXELS, 0},
                                                               {GL_UNPACK_SKIP_ROWS, 0},
                                                               {GL_UNPACK_SWAP_BYTES, GL_FALSE},
                                                               {GL_UNPACK_ALIGNMENT, 1}}};

}  // namespace

UnpackGuard::UnpackGuard() : mPixelTransfer(resetPixelTransfer()) {
    static_assert(std::tuple_size_v<decltype(mUnpacking)> == kTightUnpacking.size());
    for (std::size_t i = 0; i < kTightUnpacking.size(); ++i) {
        mUnpacking[i] = getInteger(kTightUnpacking[i].name);
        if (mUnpacking[i] != kTightUnpacking[i].tight) {
            glPixelStorei(kTightUnpacking[i].name, kTightUnpacking[i].tight);
        }
    }
    // With a buffer bound, the pointer to the pixels would be read as an offset into it.
    if (GLEW_ARB_pixel_buffer_object) {
        mUnpackBuffer = getInteger(GL_PIXEL_UNPACK_BUFFER_BINDING_ARB);
        if (mUnpackBuffer != 0) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
        }
    }
}

UnpackGuard::~UnpackGuard() {
    if (mUnpackBuffer != 0) {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, static_cast<GLuint>(mUnpackBuffer));
    }
    for (std::size_t i = 0; i < kTightUnpacking.size(); ++i) {
        if (mUnpacking[i] != kTightUnpacking[i].tight) {
            glPixelStorei(kTightUnpacking[i].name, mUnpacking[i]);
        }
    }
    restorePixelTransfer(mPixelTransfer);
}

UnitZeroTextureGuard::UnitZeroTextureGuard(GLenum target)
    : mTarget(target), mActiveUnit(getInteger(GL_ACTIVE_TEXTURE)) {
    glActiveTexture(GL_TEXTURE0);
    mTexture = getInteger(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE_ARB);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mEnvironment);
}

UnitZeroTextureGuard::~UnitZeroTextureGuard() {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(mTarget, mTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mEnvironment);
    glActiveTexture(mActiveUnit);
}

ReadBufferGuard::ReadBufferGuard(GLenum buffer) : mSaved(getInteger(GL_READ_BUFFER)) {
    glReadBuffer(buffer);
}

ReadBufferGuard::~ReadBufferGuard() {
    glReadBuffer(mSaved);
}

}  // namespace velnor::core::gl
