#include <GL/glew.h>

#include <array>
#include <optional>

#include <velnor/platform/corebase/gl/ApplicationState.h>
#include <velnor/platform/corebase/gl/GlState.h>

namespace velnor::core::gl {

namespace {

/// What the application had before the call, saved as the constructor finds it and given back by the
/// destructor, also when the call throws.
///
/// glPushAttrib(GL_ALL_ATTRIB_BITS) keeps the capabilities, the depth function, polygon modes, line width,
/// lights, materials and the draw and read buffers. It holds no binding of a frame buffer, render buffer or
/// program, and no matrix. It holds the viewport, the matrix mode, the active texture unit, the texture
/// bindings and the current colour too, but Mesa's glPopAttrib gives back only the groups that it has seen
/// change at its own level. It misses the viewport, the matrix mode, the active unit and the bindings when
/// they change inside a level that the call pushed without their groups, as its state guard does, and the
/// colour when it changes after a level pushed and popped inside the call, as the renderer's does, or after
/// a change of the viewport, the active unit or a texture binding at the function's own level. Mesa may then
/// even report the application's colour while it draws with the call's. So all of these are saved and set
/// again by hand. No call leaves any other current vertex attribute set, and those come back through the
/// stack.
class KeptState {
public:
    KeptState() {
        mFramebuffers = boundFramebuffers();
        mRenderbuffer = getInteger(GL_RENDERBUFFER_BINDING_EXT);
        mProgram = getInteger(GL_CURRENT_PROGRAM);
        mActiveUnit = getInteger(GL_ACTIVE_TEXTURE);
        for (int unit = 0; unit < kSampledUnits; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            mTextures[unit] = {getInteger(GL_TEXTURE_BINDING_2D),
                               getInteger(GL_TEXTURE_BINDING_RECTANGLE_ARB)};
        }
        glActiveTexture(mActiveUnit);
        glGetFloatv(GL_CURRENT_COLOR, mColour.data());
        glGetIntegerv(GL_VIEWPORT, mViewport.data());
        mMatrixMode = getInteger(GL_MATRIX_MODE);
        glGetDoublev(GL_PROJECTION_MATRIX, mProjection.data());
        glGetDoublev(GL_MODELVIEW_MATRIX, mModelView.data());
        mAttributes.emplace(GL_ALL_ATTRIB_BITS);  // throws, with everything as it was, if the stack is full
    }

    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

    ~KeptState() {
        // The matrices by value, so that no matrix stack needs room.
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(mProjection.data());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(mModelView.data());
        glMatrixMode(mMatrixMode);
        for (int unit = 0; unit < kSampledUnits; ++unit) {  // the only units on which a call binds
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, mTextures[unit][0]);
            glBindTexture(GL_TEXTURE_RECTANGLE_ARB, mTextures[unit][1]);
        }
        glActiveTexture(mActiveUnit);
        // The frame buffers before the pop, which gives the draw and read buffers to those bound then.
        bindFramebuffers(mFramebuffers);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mRenderbuffer);
        glUseProgram(mProgram);
        mAttributes.reset();
        // After the pop, which may have left them as the call set them.
        glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
        glColor4fv(mColour.data());
    }

private:
    std::optional<AttribGuard> mAttributes;
    FramebufferBindings mFramebuffers;
    GLint mRenderbuffer = 0;
    GLint mProgram = 0;
    GLint mActiveUnit = GL_TEXTURE0;
    std::array<std::array<GLint, 2>, kSampledUnits> mTextures{};  ///< GL_TEXTURE_2D, rectangle
    std::array<GLfloat, 4> mColour{};
    std::array<GLint, 4> mViewport{};
    GLint mMatrixMode = GL_MODELVIEW;
    std::array<GLdouble, 16> mProjection{};  ///< column by column
    std::array<GLdouble, 16> mModelView{};
};

}  // namespace

void keepingApplicationState(const std::function<void()>& call) {
    const KeptState kept;
    call();
}

}  // namespace velnor::core::gl
