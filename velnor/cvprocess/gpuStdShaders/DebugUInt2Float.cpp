#include <GL/glew.h>

#include <array>
#include <cassert>

#include <velnor/core/Exception.h>
#include <velnor/cvprocess/gpuStdShaders/DebugUInt2Float.h>

#include "EmbeddedShaders.h"

// Last, because X11 defines macros with everyday names.
#include <GL/glut.h>
#include <GL/glx.h>

namespace velnor::cvprocess {

namespace {

void showWindow(int width, int height) {
    const bool resizes = glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height;
    glutReshapeWindow(width, height);
    glutShowWindow();
    // GLUT only queues these for its main loop, which a tracking application need not run.
    if (Display* display = glXGetCurrentDisplay()) {
        XResizeWindow(display, glXGetCurrentDrawable(), width, height);
        XMapWindow(display, glXGetCurrentDrawable());
        XSync(display, False);
    }
    if (resizes) {
        glutSwapBuffers();  // a driver may keep the old back buffer until the next swap
    }
}

/// Gives back, at the end of its scope, what the screen mode sets on its way and the state guard leaves to
/// the operation: the viewport, the matrix mode, the projection and model-view matrices, and the texture
/// bound to `target` on unit 0. Nothing of it is pushed, so no stack can be too full for it.
class ScreenModeView {
public:
    explicit ScreenModeView(GLenum target) : mUnitZero(target) {
        glGetIntegerv(GL_VIEWPORT, mViewport.data());
        mMatrixMode = core::gl::getInteger(GL_MATRIX_MODE);
        glGetDoublev(GL_PROJECTION_MATRIX, mProjection.data());
        glGetDoublev(GL_MODELVIEW_MATRIX, mModelView.data());
    }
    ScreenModeView(const ScreenModeView&) = delete;
    ScreenModeView& operator=(const ScreenModeView&) = delete;
    ~ScreenModeView() {
        glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(mProjection.data());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(mModelView.data());
        glMatrixMode(mMatrixMode);
    }

private:
    core::gl::UnitZeroTextureGuard mUnitZero;
    std::array<GLint, 4> mViewport{};
    GLint mMatrixMode = GL_MODELVIEW;
    std::array<GLdouble, 16> mProjection{};  ///< column by column
    std::array<GLdouble, 16> mModelView{};
};

}  // namespace

DebugUInt2Float::DebugUInt2Float() : GpuStdShaders(false) {
    mAttachesEveryTime = true;
    buildProgram("cvprocess/gpuStdShaders/DebugUInt2Float", shaders::kDebugUInt2FloatFrag);
}

void DebugUInt2Float::prepareExecution(TextureGpu& src, TextureGpu& dst) {
    outputToScreenEnabled = false;
    GpuStdShaders::prepareExecution(src, dst);
}

void DebugUInt2Float::prepareExecution(TextureGpu& src) {
    outputToScreenEnabled = true;
    mSrcTex1 = &src;
    takeSize(src, mXresSrcTex1, mYresSrcTex1);
    showWindow(src.width(), src.height());
}

void DebugUInt2Float::execute() {
    assert(!outputToScreenEnabled);
    GpuStdShaders::execute();
}

void DebugUInt2Float::outputToScreen() {
    if (!mSrcTex1) {
        throw core::Exception("ERROR: There is no source to show: prepareExecution() has not been called!");
    }
    {
        const ScreenModeView callersView(mSrcTex1->getTexTargetType());  // before the guard resets the mode
        const core::gl::DrawStateGuard callersState;
        GlFbo::disable();
        glDrawBuffer(GL_BACK);
        glBindTexture(mSrcTex1->getTexTargetType(), mSrcTex1->getTexId());
        glEnable(mSrcTex1->getTexTargetType());
        GlShaderMgr::useProgObj(mProgObj);

        core::gl::setFlatView(mXresSrcTex1, mYresSrcTex1, -1.0, 1.0, -1.0, 1.0);
        core::gl::drawQuad({-1, -1, 1, 1}, {0, 0, mXresSrcTex1, mYresSrcTex1}, -0.5);
        glFinish();
        glutSwapBuffers();
    }  // the source's target is off again, as the caller had it
    // What the screen mode leaves set.
    GlFbo::disable();
    GlShaderMgr::resetProgObj();
}

}  // namespace velnor::cvprocess
