/*
 * Ties each test to the shared OpenGL context and provides direct texture reads and a deliberately
 * disturbed state. The constructor counts OpenGL names and the destructor compares, after checking
 * for errors and resetting the framebuffer and drawing state; so objects that a test creates must
 * be gone before then.
 */
#include "support/GlTest.h"

#include <cstring>

#include <dlfcn.h>
#include <link.h>

#include <velnor/platform/corebase/gl/GlState.h>

#include "common/Context.h"

namespace velnor::tests {

namespace {

/// GLUT unloads the driver at exit, after which the leak checker could no longer tell that a block is the
/// driver's.
int keepDriverLoaded(dl_phdr_info* library, std::size_t, void*) {
    if (std::strstr(library->dlpi_name, "_dri.so") || std::strstr(library->dlpi_name, "libGLX_")) {
        // RTLD_NOLOAD loads nothing new; it lets RTLD_NODELETE be added to the library already in
        // memory.
        dlopen(library->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

}  // namespace

GlTest::GlTest() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    examples::openContextOnce();
    // Runs after the context is open, when the driver has been loaded and can be found.
    dl_iterate_phdr(keepDriverLoaded, nullptr);
    mNamesBefore = examples::countGlNames();
}

GlTest::~GlTest() {
    EXPECT_FALSE(cvprocess::GlFbo::checkGlErrors("the end of the test"));
    cvprocess::GlFbo::disable();
    core::gl::setDefaultDrawState();
    EXPECT_EQ(examples::countGlNames(), mNamesBefore) << "OpenGL names were left behind";
}

cv::Mat texelsOf(GLenum target, GLuint texture, cv::Size size, int type) {
    constexpr GLenum kFormats[] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    // Indexed by OpenCV's depth number, from CV_8U = 0 to CV_32F = 5, so CV_64F would be out of
    // range.
    constexpr GLenum kTypes[] = {GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_SHORT, GL_SHORT, GL_INT, GL_FLOAT};
    cv::Mat texels(size, type);
    const core::gl::PixelStoreGuard pixelStore;
    const core::gl::AttribGuard binding(GL_TEXTURE_BIT);
    glBindTexture(target, texture);
    glGetTexImage(target, 0, kFormats[texels.channels() - 1], kTypes[texels.depth()], texels.data);
    return texels;
}

cv::Mat texelsOf(const core::cvdata::TextureGpu& texture, int type) {
    return texelsOf(texture.getTexTargetType(), texture.getTexId(), {texture.width(), texture.height()},
                    type);
}

void spoilGlState() {
    for (const GLenum capability : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_SCISSOR_TEST}) {
        glEnable(capability);
    }
    glBlendFunc(GL_ZERO, GL_ONE);
    glCullFace(GL_FRONT_AND_BACK);
    glDepthFunc(GL_NEVER);
    glDepthMask(GL_FALSE);
    glScissor(0, 0, 1, 1);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    glShadeModel(GL_FLAT);
    glLineWidth(7.0f);
    glPointSize(5.0f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glViewport(3, 3, 2, 2);
    for (const GLenum setting :
         {GL_PACK_ROW_LENGTH, GL_UNPACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS}) {
        glPixelStorei(setting, 3);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    for (const GLenum matrix : {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE}) {
        glMatrixMode(matrix);
        glScaled(0.5, 3.0, 1.0);
    }
    // Leaves unit 2 active, so code that assumes unit 0 would bind its textures in the wrong
    // place.
    glActiveTexture(GL_TEXTURE2);
}

GLint glInteger(GLenum name) {
    // Room for names that yield up to four values, such as GL_VIEWPORT; the first is returned.
    GLint values[4] = {};
    glGetIntegerv(name, values);
    return values[0];
}

}  // namespace velnor::tests
