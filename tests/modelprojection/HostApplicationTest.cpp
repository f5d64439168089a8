#include <functional>
#include <memory>

#include <velnor/cvprocess/gpuStdShaders/FlipV.h>

#include "GpuOperations.h"
#include "support/Capture.h"

namespace velnor::tests {
namespace {

using gpu_operations::EveryGpuOperation;
using gpu_operations::Operation;
using modelprojection::VisibilityCheck;

/// Runs a call of the libraries and gives the application back the state that the call leaves set, as
/// docs/opengl-context.md has it.
void keepingApplicationState(const std::function<void()>& call) {
    GLint drawFramebuffer, readFramebuffer, renderbuffer, program, activeUnit, viewport[4], textures[3][2];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures[unit][0]);
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &textures[unit][1]);
    }
    glActiveTexture(activeUnit);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (const GLenum stack : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(stack);
        glPushMatrix();
    }

    call();

    for (const GLenum stack : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(stack);
        glPopMatrix();
    }
    // The attribute stack holds the bindings and the active unit, but Mesa gives back only what it has seen
    // change outside the call's own levels.
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit][0]);
        glBindTexture(GL_TEXTURE_RECTANGLE, textures[unit][1]);
    }
    // The frame buffers before the pop, which gives the draw and read buffers to those that are bound then.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glUseProgram(program);
    glPopAttrib();
    // Likewise the viewport, which the call sets under levels of its own.
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

constexpr int kFrameWidth = 160;
constexpr int kFrameHeight = 120;

/// A fixed-function program that sets its state once and then renders frames into the window's back
/// buffer: three lit, fogged and textured quads, the middle one blended over the one behind it and partly
/// hiding the last. It draws without setting a colour, so the current colour is its material through
/// GL_COLOR_MATERIAL.
struct HostApplication : EveryGpuOperation {
    HostApplication() { addSetUpCalls(); }

    ~HostApplication() override {
        glDeleteTextures(1, &checker);
        glDisable(GL_LIGHT1);
    }

    /// Set-up calls that an application may make at any time, here between frames.
    void addSetUpCalls() {
        const auto done = [] { return cv::Mat(1, 1, CV_8U, cv::Scalar(1)); };
        operations.push_back({"display lists", [this, done] {
                                  scene.prepareDisplayLists(models);
                                  return done();
                              }});
        operations.push_back({"scene init", [this, done] {
                                  modelprojection::GLScene another(models, nullptr);
                                  another.setParameter<bool>(modelprojection::GLScene::CREATE_CONTEXT, false);
                                  another.init();
                                  another.prepareDisplayLists(models);
                                  return done();
                              }});
        operations.push_back({"filter constructor", [done] {
                                  const cvprocess::FlipV filter;
                                  return done();
                              }});
        operations.push_back({"visibility check init", [this, done] {
                                  VisibilityCheck check(models, &warp, &scene, 0);
                                  check.init();
                                  return done();
                              }});
    }

    void setUpOnce() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glViewport(0, 0, kFrameWidth, kFrameHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1.0, 1.0, -0.75, 0.75, 2.0, 20.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(0.0, 0.0, -6.0);
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);

        // Light 1 close to the upper left of the quads, in the eye frame; light 0 stays off.
        constexpr GLfloat kLightPosition[] = {-2.0f, 1.5f, -4.0f, 1.0f};
        constexpr GLfloat kLightColour[] = {1.0f, 0.9f, 0.8f, 1.0f};
        glPushMatrix();
        glLoadIdentity();
        glLightfv(GL_LIGHT1, GL_POSITION, kLightPosition);
        glPopMatrix();
        glLightfv(GL_LIGHT1, GL_DIFFUSE, kLightColour);
        glEnable(GL_LIGHT1);
        glEnable(GL_LIGHTING);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glColor4f(1.0f, 0.6f, 0.2f, 0.7f);

        constexpr GLfloat kFogColour[] = {0.5f, 0.5f, 0.7f, 1.0f};
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 5.0f);
        glFogf(GL_FOG_END, 9.0f);
        glFogfv(GL_FOG_COLOR, kFogColour);
        glEnable(GL_FOG);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        setUpTexture();
    }

    /// A chequer of 4 x 4 texels, repeated, with a blend of its own colour into the lit colour.
    void setUpTexture() {
        GLubyte texels[4][4][3];
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const GLubyte grey = (row + column) % 2 ? 230 : 40;
                texels[row][column][0] = texels[row][column][1] = texels[row][column][2] = grey;
            }
        }
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(1, &checker);
        glBindTexture(GL_TEXTURE_2D, checker);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        constexpr GLfloat kBlendColour[] = {1.0f, 1.0f, 0.9f, 1.0f};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, kBlendColour);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
        glEnable(GL_TEXTURE_2D);
    }

    /// Frame `k` turns the middle quad by k degrees.
    static cv::Mat renderFrame(int k) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawQuad(1.5, {1.0, 0.3, -1.0});
        glPushMatrix();
        glRotated(20.0 + k, 0.3, 1.0, 0.0);
        drawQuad(1.2, {0.0, 0.0, 0.0});
        glPopMatrix();
        drawQuad(0.6, {-1.4, -0.8, -0.5});

        cv::Mat frame(kFrameHeight, kFrameWidth, CV_8UC4);
        glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data);
        return frame;
    }

    /// A square of half side `size` about `centre`, facing the viewer, with the texture three times across.
    static void drawQuad(double size, const cv::Vec3d& centre) {
        glBegin(GL_QUADS);
        glNormal3d(0.0, 0.0, 1.0);
        for (const auto& [s, t] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
            glTexCoord2d(3.0 * s, 3.0 * t);
            glVertex3d(centre[0] + (2 * s - 1) * size, centre[1] + (2 * t - 1) * size, centre[2]);
        }
        glEnd();
    }

    /// The frames of the program alone, one more than there are operations.
    std::vector<cv::Mat> framesAlone() const {
        std::vector<cv::Mat> frames;
        for (std::size_t k = 0; k <= operations.size(); ++k) {
            frames.push_back(renderFrame(static_cast<int>(k)));
        }
        return frames;
    }

    /// The names of the operations after which the next frame is not that of the program alone.
    std::vector<std::string> framesChanged(const std::function<void(const Operation&)>& call) {
        const std::vector<cv::Mat> alone = framesAlone();
        std::vector<std::string> changed;
        EXPECT_EQ(maxDifference(renderFrame(0), alone[0]), 0);
        for (std::size_t k = 0; k < operations.size(); ++k) {
            errorsOf([&] { outputOf([&] { call(operations[k]); }); });
            if (maxDifference(renderFrame(static_cast<int>(k + 1)), alone[k + 1]) != 0) {
                changed.push_back(operations[k].name);
            }
        }
        EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
        return changed;
    }

    GLuint checker = 0;
};

TEST_F(HostApplication, FramesStayThoseOfTheProgramAloneWhenEveryCallKeepsItsState) {
    setUpOnce();
    const cv::Mat first = renderFrame(0);
    ASSERT_GT(cv::norm(first.reshape(1), cv::NORM_INF), 0);  // something is drawn
    EXPECT_THAT(framesChanged([](const Operation& operation) { keepingApplicationState(operation.run); }),
                ::testing::IsEmpty());
}

TEST_F(HostApplication, FramesChangeWhenTheCallsLeaveTheirStateSet) {
    setUpOnce();
    EXPECT_THAT(framesChanged([](const Operation& operation) { operation.run(); }),
                ::testing::Not(::testing::IsEmpty()));
}

}  // namespace
}  // namespace velnor::tests
