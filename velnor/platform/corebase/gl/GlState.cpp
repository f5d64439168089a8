#include <GL/glew.h>

#include <velnor/platform/corebase/gl/GlState.h>

namespace velnor::core::gl {

GLint getInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void setDefaultDrawState() {
    for (const GLenum capability :
         {GL_ALPHA_TEST, GL_BLEND, GL_COLOR_LOGIC_OP, GL_COLOR_MATERIAL, GL_CULL_FACE, GL_DEPTH_TEST, GL_FOG,
          GL_LIGHTING, GL_LINE_SMOOTH, GL_LINE_STIPPLE, GL_POINT_SMOOTH, GL_POLYGON_OFFSET_FILL,
          GL_SCISSOR_TEST, GL_STENCIL_TEST}) {
        glDisable(capability);
    }
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClearDepth(1.0);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glUseProgram(0);

    for (GLint unit = getInteger(GL_MAX_TEXTURE_UNITS) - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_RECTANGLE_ARB);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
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
}

ReadBufferGuard::ReadBufferGuard(GLenum buffer) : mSaved(getInteger(GL_READ_BUFFER)) {
    glReadBuffer(buffer);
}

ReadBufferGuard::~ReadBufferGuard() {
    glReadBuffer(mSaved);
}

}  // namespace velnor::core::gl
