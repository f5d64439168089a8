#include <GL/glew.h>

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
