#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <opencv2/core.hpp>

#include <velnor/cvprocess/gpuStdShaders/FlipV.h>
#include <velnor/platform/corebase/gl/GlState.h>

#include "support/GlTest.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using core::cvdata::TextureGpu;
using core::gl::DrawStateGuard;
using cvprocess::FlipV;
using cvprocess::GlFbo;
using cvprocess::GpuStdShaders;

struct RgbTexture : TextureGpu {
    explicit RgbTexture(const Image& image) : TextureGpu(image, GL_RGB8, GL_TEXTURE_RECTANGLE_ARB) {}
    cv::Mat texels() const { return texelsOf(*this, CV_8UC3); }
};

/// A copy filter that throws during a run, in one of the ways that a filter's code may.
class ThrowingFilter : public GpuStdShaders {
public:
    enum Where {
        IN_THE_INIT_STAGE,            ///< from its geometry, through the base's run
        BETWEEN_THE_STAGES,           ///< from its uniforms, through runStages() as the library's filters do
        BETWEEN_STAGES_CALLED_BY_IT,  ///< from its uniforms, with the stages called one by one
    };

    explicit ThrowingFilter(Where where) : GpuStdShaders(false), mWhere(where) {
        buildProgram("test/ThrowingFilter",
                     "uniform sampler2DRect texUnit0;\n"
                     "void main() { gl_FragColor = texture2DRect(texUnit0, "
                     "gl_TexCoord[0].xy); }\n");
    }

    void execute() override {
        switch (mWhere) {
            case IN_THE_INIT_STAGE:
                GpuStdShaders::execute();
                break;
            case BETWEEN_THE_STAGES:
                runStages(fail);
                break;
            case BETWEEN_STAGES_CALLED_BY_IT:
                executeInitStage();
                fail();
                executeCleanUpStage();
                break;
        }
    }

    void prepareDisplayList() override {
        if (mWhere == IN_THE_INIT_STAGE) {
            fail();
        }
        GpuStdShaders::prepareDisplayList();
    }

private:
    static void fail() { throw std::runtime_error("a uniform that the filter needs is missing"); }

    const Where mWhere;
};

/// A program of the application's, current for the object's life, with blending on and a depth test of its
/// own: state that every filter run switches off.
class ApplicationsState {
public:
    ApplicationsState() : mProgram(glCreateProgram()), mShader(glCreateShader(GL_FRAGMENT_SHADER)) {
        const char* source = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";
        glShaderSource(mShader, 1, &source, nullptr);
        glCompileShader(mShader);
        glAttachShader(mProgram, mShader);
        glLinkProgram(mProgram);
        glUseProgram(mProgram);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
    }
    ApplicationsState(const ApplicationsState&) = delete;
    ApplicationsState& operator=(const ApplicationsState&) = delete;
    ~ApplicationsState() {
        glUseProgram(0);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDeleteShader(mShader);
        glDeleteProgram(mProgram);
    }

    /// The state as read now, with the depth of the attribute stack.
    static std::vector<GLint> read() {
        return {glIsEnabled(GL_BLEND),       glInteger(GL_BLEND_SRC_RGB),   glIsEnabled(GL_DEPTH_TEST),
                glInteger(GL_DEPTH_FUNC),    glInteger(GL_CURRENT_PROGRAM), glInteger(GL_ATTRIB_STACK_DEPTH),
                glInteger(GL_ACTIVE_TEXTURE)};
    }

private:
    GLuint mProgram;
    GLuint mShader;
};

using FilterGuard = GlTest;

TEST_F(FilterGuard, AThrowDuringARunGivesTheCallersStateBackAndKeepsTheLevelsOfAGuardAroundIt) {
    struct Case {
        ThrowingFilter::Where where;
        bool enclosed;  ///< in a guard of the caller's, as the renderer runs its flip
    };
    // A filter that calls the stages itself cannot end its guard when it throws; the guard around it does.
    const Case cases[] = {{ThrowingFilter::IN_THE_INIT_STAGE, false},
                          {ThrowingFilter::IN_THE_INIT_STAGE, true},
                          {ThrowingFilter::BETWEEN_THE_STAGES, false},
                          {ThrowingFilter::BETWEEN_THE_STAGES, true},
                          {ThrowingFilter::BETWEEN_STAGES_CALLED_BY_IT, true}};
    const RandomImage image(12, 8, Image::RGB);
    RgbTexture source(image);
    RgbTexture destination(FilledImage(12, 8, Image::RGB));
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << "throw " << test.where << ", enclosed " << test.enclosed);
        const ApplicationsState application;
        glActiveTexture(GL_TEXTURE2);
        const std::vector<GLint> asSet = ApplicationsState::read();
        ThrowingFilter filter(test.where);
        filter.prepareExecution(source, destination);
        if (test.enclosed) {
            const DrawStateGuard enclosing;
            EXPECT_THROW(filter.execute(), std::runtime_error);
        } else {
            EXPECT_THROW(filter.execute(), std::runtime_error);
        }
        EXPECT_EQ(ApplicationsState::read(), asSet);  // while the filter, and its guard, still exist
        glActiveTexture(GL_TEXTURE0);
    }
}

/// Runs a flip on the context of this process, which must lack glBindFramebuffer, with separate frame
/// buffers of the application's bound for drawing and for reading, and rasterizer discard on. Ends the
/// process with 0 if the picture is right and the application's bindings and state come back.
[[noreturn]] void flipWithTheFrameBufferExtensionAlone() {
    std::cerr << "OpenGL 3.0: " << (GLEW_VERSION_3_0 ? "yes" : "no")
              << ", GL_ARB_framebuffer_object: " << (GLEW_ARB_framebuffer_object ? "yes" : "no")
              << ", GL_EXT_framebuffer_object: "
              << (glewIsSupported("GL_EXT_framebuffer_object") ? "yes" : "no")
              << ", glBindFramebuffer: " << (glBindFramebuffer ? "there" : "null") << std::endl;
    const RandomImage image(21, 13, Image::RGB);
    RgbTexture source(image);
    RgbTexture destination(FilledImage(21, 13, Image::RGB));
    GLuint application[2] = {};
    glGenFramebuffersEXT(2, application);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, application[0]);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, application[1]);
    const auto applicationsBound = [&] {
        return glInteger(GL_DRAW_FRAMEBUFFER_BINDING_EXT) == static_cast<GLint>(application[0]) &&
               glInteger(GL_READ_FRAMEBUFFER_BINDING_EXT) == static_cast<GLint>(application[1]);
    };

    // State that came with extensions before OpenGL 3.0 and 3.2, and would leave the flip without a picture.
    glEnable(GL_RASTERIZER_DISCARD_EXT);
    glProvokingVertexEXT(GL_FIRST_VERTEX_CONVENTION_EXT);

    FlipV flip;
    flip.prepareExecution(source, destination);
    const bool keptByTheFrameBuffer = applicationsBound();
    {
        const DrawStateGuard guard;
        GlFbo::disable();
    }
    const bool keptByTheGuard = applicationsBound();
    flip.execute();
    cv::Mat flipped;
    cv::flip(image.mat(), flipped, 0);
    const bool right = maxDifference(destination.texels(), flipped) == 0;
    const bool stateKept = glIsEnabled(GL_RASTERIZER_DISCARD_EXT) &&
                           glInteger(GL_PROVOKING_VERTEX_EXT) == GL_FIRST_VERTEX_CONVENTION_EXT;
    const GLenum error = glGetError();
    std::cerr << "bindings kept by the frame buffer: " << keptByTheFrameBuffer
              << ", by the guard: " << keptByTheGuard << ", flipped: " << right
              << ", state kept: " << stateKept << ", error: " << error << std::endl;
    std::_Exit(keptByTheFrameBuffer && keptByTheGuard && right && stateKept && error == GL_NO_ERROR ? 0 : 1);
}

// Mesa computes OpenGL 2.1, with GLSL 1.20, for a context without GL_ARB_framebuffer_object. It keeps
// GL_EXT_framebuffer_blit, which it cannot switch off, so the separate bindings remain.
TEST_F(FilterGuard, AFilterRunsWhereOnlyTheFrameBufferExtensionBindsFrameBuffers) {
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_framebuffer_object",
           1);  // read when the child opens its context
    EXPECT_EXIT(flipWithTheFrameBufferExtensionAlone(), ::testing::ExitedWithCode(0),
                "OpenGL 3.0: no, GL_ARB_framebuffer_object: no, GL_EXT_framebuffer_object: yes, "
                "glBindFramebuffer: null");
    unsetenv("MESA_EXTENSION_OVERRIDE");
}

}  // namespace
}  // namespace velnor::tests
