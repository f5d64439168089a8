#include <GL/glew.h>

#include <algorithm>
#include <array>

#include <velnor/platform/corebase/gl/GlState.h>

namespace velnor::core::gl {

GLint getInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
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

void setDefaultPixelTransfer() {
    for (const auto& [name, initial] : kPixelTransfer) {
        glPixelTransferf(name, initial);
    }
}

/// Targets are enabled per texture unit of the fixed-function pipeline, coordinates are generated and
/// transformed per texture-coordinate set. Either may outnumber the other.
void setDefaultTexturing() {
    const GLint units = getInteger(GL_MAX_TEXTURE_UNITS);
    const GLint coordinateSets = getInteger(GL_MAX_TEXTURE_COORDS);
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
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
}

/// Light 0 is the one the renderer lights with; it sets the light's colours and position itself.
void setDefaultLighting() {
    for (GLint light = getInteger(GL_MAX_LIGHTS) - 1; light > 0; --light) {
        glDisable(GL_LIGHT0 + light);
    }
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);  // no cone: the spot direction and exponent do not count
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
}

void setDefaultPoints() {
    GLfloat sizeRange[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, sizeRange);
    constexpr GLfloat kNoAttenuation[] = {1.0f, 0.0f, 0.0f};
    glPointSize(1.0f);
    glPointParameterf(GL_POINT_SIZE_MIN, 0.0f);
    glPointParameterf(GL_POINT_SIZE_MAX, sizeRange[1]);
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, kNoAttenuation);
    glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 1.0f);
}

}  // namespace

void setDefaultDrawState() {
    for (const GLenum capability :
         {GL_ALPHA_TEST, GL_BLEND, GL_COLOR_LOGIC_OP, GL_COLOR_MATERIAL, GL_COLOR_SUM, GL_CULL_FACE,
          GL_DEPTH_TEST, GL_FOG, GL_LIGHTING, GL_LINE_SMOOTH, GL_LINE_STIPPLE, GL_POINT_SMOOTH,
          GL_POINT_SPRITE, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT,
          GL_POLYGON_STIPPLE, GL_SCISSOR_TEST, GL_STENCIL_TEST}) {
        glDisable(capability);
    }
    for (GLint plane = getInteger(GL_MAX_CLIP_PLANES) - 1; plane >= 0; --plane) {
        glDisable(GL_CLIP_PLANE0 + plane);
    }
    // A context that lacks these cannot have had them changed.
    if (GLEW_VERSION_3_0) {
        glDisable(GL_RASTERIZER_DISCARD);
    }
    if (GLEW_VERSION_3_2) {
        glProvokingVertex(GL_LAST_VERTEX_CONVENTION);  // flat values come from a primitive's last vertex
    }
    // Setting the clamp costs a validation at the next draw even where it does not change.
    if (GLEW_ARB_color_buffer_float && getInteger(GL_CLAMP_VERTEX_COLOR_ARB) != GL_TRUE) {
        glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_TRUE);
    }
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
    setDefaultPoints();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glUseProgram(0);
    setDefaultLighting();
    setDefaultPixelTransfer();
    setDefaultTexturing();
    glMatrixMode(GL_MODELVIEW);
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
    glPushAttrib(groups);
}

AttribGuard::~AttribGuard() {
    glPopAttrib();
}

PixelStoreGuard::PixelStoreGuard() {
    static_assert(std::tuple_size_v<decltype(mPixelTransfer)> == kPixelTransfer.size());
    for (std::size_t i = 0; i < kPixelTransfer.size(); ++i) {
        glGetFloatv(kPixelTransfer[i].name, &mPixelTransfer[i]);
    }
    setDefaultPixelTransfer();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    for (const GLenum setting :
         {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS, GL_PACK_SWAP_BYTES,
          GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SWAP_BYTES}) {
        glPixelStorei(setting, 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (GLEW_ARB_pixel_buffer_object) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
    }
}

PixelStoreGuard::~PixelStoreGuard() {
    glPopClientAttrib();
    for (std::size_t i = 0; i < kPixelTransfer.size(); ++i) {
        glPixelTransferf(kPixelTransfer[i].name, mPixelTransfer[i]);
    }
}

ReadBufferGuard::ReadBufferGuard(GLenum buffer) : mSaved(getInteger(GL_READ_BUFFER)) {
    glReadBuffer(buffer);
}

ReadBufferGuard::~ReadBufferGuard() {
    glReadBuffer(mSaved);
}

}  // namespace velnor::core::gl
