#include <array>
#include <functional>
#include <memory>

#include <velnor/cvprocess/gpuStdShaders/FlipV.h>
#include <velnor/platform/corebase/gl/ApplicationState.h>

#include "GpuOperations.h"
#include "support/Capture.h"

namespace velnor::tests {
namespace {

using core::gl::keepingApplicationState;
using gpu_operations::EveryGpuOperation;
using gpu_operations::Operation;
using modelprojection::GLRenderer;
using modelprojection::VisibilityCheck;

constexpr int kFrameWidth = 160;
constexpr int kFrameHeight = 120;

/// A program that hosts the libraries: it sets its OpenGL state once, and then renders frames into the
/// window's back buffer with it, each a picture of its own k.
struct HostProgram {
    const char* name;
    std::function<void()> setUpOnce;
    std::function<void(int k)> drawFrame;
    std::function<void()> tearDown = [] {};
};

/// What a host may have set that its frames do not show: the current vertex attributes, which each host sets
/// to values of its own, and the bindings, the viewport, the matrices and the matrix mode, which a test sets
/// where it compares them.
struct HostState {
    std::array<GLfloat, 4> colour{}, secondaryColour{}, normal{};
    std::array<std::array<GLfloat, 4>, 8> texCoords{};  // as many sets as Mesa has
    GLfloat fogCoord = 0.0f;
    GLboolean edgeFlag = GL_TRUE;
    std::array<GLint, 6>
        bindings{};  // draw and read frame buffer, render buffer, program, active unit, matrix mode
    std::array<std::array<GLint, 2>, 3> textures{};  // of units 0 to 2: 2-D, rectangle
    std::array<GLint, 4> viewport{};
    std::array<GLdouble, 16> projection{}, modelView{};

    static HostState read() {
        HostState current;
        glGetFloatv(GL_CURRENT_COLOR, current.colour.data());
        glGetFloatv(GL_CURRENT_SECONDARY_COLOR, current.secondaryColour.data());
        glGetFloatv(GL_CURRENT_NORMAL, current.normal.data());
        glGetFloatv(GL_CURRENT_FOG_COORD, &current.fogCoord);
        glGetBooleanv(GL_EDGE_FLAG, &current.edgeFlag);
        current.bindings = {glInteger(GL_DRAW_FRAMEBUFFER_BINDING), glInteger(GL_READ_FRAMEBUFFER_BINDING),
                            glInteger(GL_RENDERBUFFER_BINDING),     glInteger(GL_CURRENT_PROGRAM),
                            glInteger(GL_ACTIVE_TEXTURE),           glInteger(GL_MATRIX_MODE)};
        for (std::size_t set = 0; set < current.texCoords.size(); ++set) {
            glActiveTexture(GL_TEXTURE0 + set);
            glGetFloatv(GL_CURRENT_TEXTURE_COORDS, current.texCoords[set].data());
            if (set < current.textures.size()) {
                current.textures[set] = {glInteger(GL_TEXTURE_BINDING_2D),
                                         glInteger(GL_TEXTURE_BINDING_RECTANGLE)};
            }
        }
        glActiveTexture(current.bindings[4]);
        glGetIntegerv(GL_VIEWPORT, current.viewport.data());
        glGetDoublev(GL_PROJECTION_MATRIX, current.projection.data());
        glGetDoublev(GL_MODELVIEW_MATRIX, current.modelView.data());
        return current;
    }

    /// The names of what differs.
    std::vector<std::string> differences(const HostState& other) const {
        std::vector<std::string> names;
        const auto compare = [&](bool equal, std::string name) {
            if (!equal) {
                names.push_back(std::move(name));
            }
        };
        compare(colour == other.colour, "colour");
        compare(secondaryColour == other.secondaryColour, "secondary colour");
        compare(normal == other.normal, "normal");
        for (std::size_t set = 0; set < texCoords.size(); ++set) {
            compare(texCoords[set] == other.texCoords[set], "texture coordinates " + std::to_string(set));
        }
        compare(fogCoord == other.fogCoord, "fog coordinate");
        compare(edgeFlag == other.edgeFlag, "edge flag");
        compare(bindings == other.bindings, "bindings, active unit or matrix mode");
        for (std::size_t unit = 0; unit < textures.size(); ++unit) {
            compare(textures[unit] == other.textures[unit], "textures of unit " + std::to_string(unit));
        }
        compare(viewport == other.viewport, "viewport");
        compare(projection == other.projection && modelView == other.modelView, "matrices");
        return names;
    }
};

/// Objects of a host's own that its frames do not use, bound where calls of the libraries bind theirs: a
/// program in use, a render buffer, textures on units 0 to 2 and unit 2 active, with the projection as matrix
/// mode. Each host draws without a program, so a test binds them only where it renders no frame.
class HostObjects {
public:
    HostObjects() {
        // With every stage that the libraries' programs have: Mesa keeps a program that lacks a stage alive
        // after its deletion while it was the last to be made current after a program that has that stage.
        mProgram = glCreateProgram();
        for (const auto& [stage, source] : {std::pair{GL_VERTEX_SHADER, kVertexShader},
                                            {GL_GEOMETRY_SHADER, kGeometryShader},
                                            {GL_FRAGMENT_SHADER, kFragmentShader}}) {
            const GLuint shader = glCreateShader(stage);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(mProgram, shader);
            glDeleteShader(shader);  // goes with the program
        }
        glLinkProgram(mProgram);
        glGenRenderbuffers(1, &mRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, mRenderbuffer);
        glGenTextures(kTextures, mTextures.data());
        for (std::size_t unit = 0; unit < kTextures / 2; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, mTextures[2 * unit]);
            glBindTexture(GL_TEXTURE_RECTANGLE, mTextures[2 * unit + 1]);
        }
        glUseProgram(mProgram);
        glMatrixMode(GL_PROJECTION);
    }

    ~HostObjects() {
        glUseProgram(0);
        glDeleteProgram(mProgram);
        glDeleteRenderbuffers(1, &mRenderbuffer);
        glDeleteTextures(kTextures, mTextures.data());
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_MODELVIEW);
    }

    HostObjects(const HostObjects&) = delete;
    HostObjects& operator=(const HostObjects&) = delete;

private:
    static constexpr const char* kVertexShader =
        "#version 150 compatibility\n"
        "void main() { gl_Position = ftransform(); gl_FrontColor = gl_Color; }";
    static constexpr const char* kGeometryShader =
        "#version 150 compatibility\n"
        "layout(points) in;\n"
        "layout(points, max_vertices = 1) out;\n"
        "void main() { gl_Position = gl_in[0].gl_Position; gl_FrontColor = gl_in[0].gl_FrontColor; "
        "EmitVertex(); }";
    static constexpr const char* kFragmentShader =
        "#version 150 compatibility\n"
        "void main() { gl_FragColor = gl_Color; }";

    GLuint mProgram = 0;
    GLuint mRenderbuffer = 0;
    static constexpr int kTextures = 6;  ///< a 2-D and a rectangle texture for each of units 0 to 2
    std::array<GLuint, kTextures> mTextures{};
};

/// Vertex attributes that no call of the libraries has as its own, so that a change shows. The colour is the
/// host's own.
void setVertexAttributes(const std::array<GLfloat, 4>& colour) {
    glColor4fv(colour.data());
    glSecondaryColor3f(0.3f, 0.2f, 0.1f);
    glNormal3f(0.0f, 0.6f, 0.8f);
    for (int set = 0; set < 8; ++set) {
        const auto s = static_cast<float>(set);
        glMultiTexCoord4f(GL_TEXTURE0 + set, 0.1f * s, 0.5f, -0.25f * s, 2.0f);
    }
    glFogCoordf(2.5f);
}

/// A square of half side `size` about `centre`, facing the viewer, with the texture three times across.
void drawSquare(double size, const cv::Vec3d& centre) {
    glBegin(GL_QUADS);
    glNormal3d(0.0, 0.0, 1.0);
    for (const auto& [s, t] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        glTexCoord2d(3.0 * s, 3.0 * t);
        glVertex3d(centre[0] + (2 * s - 1) * size, centre[1] + (2 * t - 1) * size, centre[2]);
    }
    glEnd();
}

/// Binds the window's frame buffer with its back buffer, and a viewport over the frame.
void aimAtTheWindow() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, kFrameWidth, kFrameHeight);
}

/// A 4 x 4 chequer, repeated, with a blend of its own colour into the lit colour. Returns its name, which the
/// caller deletes.
GLuint setUpChequer() {
    GLubyte texels[4][4][3];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const GLubyte grey = (row + column) % 2 ? 230 : 40;
            texels[row][column][0] = texels[row][column][1] = texels[row][column][2] = grey;
        }
    }
    GLuint chequer = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &chequer);
    glBindTexture(GL_TEXTURE_2D, chequer);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    constexpr GLfloat kBlendColour[] = {1.0f, 1.0f, 0.9f, 1.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, kBlendColour);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    return chequer;
}

/// A fixed-function program with a viewport, a frustum, light 1 with light 0 off, linear fog, blending,
/// colour material and a chequer texture. It renders three lit, fogged and textured quads, the middle one
/// blended over the one behind it and partly hiding the last. It draws without setting a colour, so the
/// current colour is its material through GL_COLOR_MATERIAL.
HostProgram litAndTextured() {
    const auto chequer = std::make_shared<GLuint>(0);
    const auto setUpOnce = [chequer] {
        aimAtTheWindow();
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
        setVertexAttributes({1.0f, 0.6f, 0.2f, 0.7f});

        constexpr GLfloat kFogColour[] = {0.5f, 0.5f, 0.7f, 1.0f};
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 5.0f);
        glFogf(GL_FOG_END, 9.0f);
        glFogfv(GL_FOG_COLOR, kFogColour);
        glEnable(GL_FOG);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        *chequer = setUpChequer();
    };
    const auto drawFrame = [](int k) {  // k turns the middle quad by k degrees
        drawSquare(1.5, {1.0, 0.3, -1.0});
        glPushMatrix();
        glRotated(20.0 + k, 0.3, 1.0, 0.0);
        drawSquare(1.2, {0.0, 0.0, 0.0});
        glPopMatrix();
        drawSquare(0.6, {-1.4, -0.8, -0.5});
    };
    const auto tearDown = [chequer] {
        glDeleteTextures(1, chequer.get());
        glDisable(GL_LIGHT1);
    };
    return {"LitAndTextured", setUpOnce, drawFrame, tearDown};
}

/// A flat overlay, unlit and untextured, with colour material off: it sets its colour, line width and point
/// size once, and draws points, a line and a face with them in a view of one unit a pixel.
HostProgram flatOverlay() {
    const auto setUpOnce = [] {
        aimAtTheWindow();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, kFrameWidth, 0.0, kFrameHeight, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.05f, 0.05f, 0.05f, 1.0f);
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_TEXTURE_2D);
        glLineWidth(3.0f);
        glPointSize(5.0f);
        setVertexAttributes({0.2f, 0.6f, 0.4f, 1.0f});
    };
    const auto drawFrame = [](int k) {  // k moves the points along the frame
        glBegin(GL_POINTS);
        for (int point = 0; point < 6; ++point) {
            glVertex2i(10 + 20 * point + k % 20, 100);
        }
        glEnd();
        glBegin(GL_LINES);
        glVertex2i(10, 80);
        glVertex2i(150, 60 + k % 10);
        glEnd();
        glBegin(GL_TRIANGLES);
        glVertex2i(20, 10);
        glVertex2i(140, 20);
        glVertex2i(60 + k % 30, 50);
        glEnd();
    };
    return {"FlatOverlay", setUpOnce, drawFrame};
}

/// Runs a host program with every GPU operation of the libraries and the set-up calls that an application may
/// make at any time, here between frames.
struct Host : EveryGpuOperation {
    explicit Host(HostProgram hostProgram) : program(std::move(hostProgram)) { addSetUpCalls(); }
    ~Host() override { program.tearDown(); }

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

    cv::Mat renderFrame(int k) const {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        program.drawFrame(k);
        cv::Mat frame(kFrameHeight, kFrameWidth, CV_8UC4);
        const core::gl::PixelStoreGuard tightRows;  // whatever an earlier test in the process left
        glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data);
        return frame;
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

    HostProgram program;
};

struct EveryHost : Host, ::testing::WithParamInterface<HostProgram (*)()> {
    EveryHost() : Host(GetParam()()) {}
};

struct FlatOverlayHost : Host {
    FlatOverlayHost() : Host(flatOverlay()) {}
};

TEST_P(EveryHost, FramesStayThoseOfTheProgramAloneWhenEveryCallKeepsItsState) {
    program.setUpOnce();
    const cv::Mat first = renderFrame(0);
    ASSERT_GT(cv::norm(first.reshape(1), cv::NORM_INF), 0);  // something is drawn
    EXPECT_THAT(framesChanged([](const Operation& operation) { keepingApplicationState(operation.run); }),
                ::testing::IsEmpty());
}

TEST_P(EveryHost, FramesChangeWhenTheCallsLeaveTheirStateSet) {
    program.setUpOnce();
    EXPECT_THAT(framesChanged([](const Operation& operation) { operation.run(); }),
                ::testing::Not(::testing::IsEmpty()));
}

TEST_P(EveryHost, EveryCallThroughTheFunctionKeepsWhatTheHostSet) {
    program.setUpOnce();
    const HostObjects objects;
    for (const Operation& operation : operations) {
        const HostState before = HostState::read();
        errorsOf([&] { outputOf([&] { keepingApplicationState(operation.run); }); });
        EXPECT_THAT(HostState::read().differences(before), ::testing::IsEmpty()) << operation.name;
    }
}

// Mesa draws with the colour that a call sets after its own levels of the attribute stack have ended, also
// after the pop of the function's level, until the colour is set again: as if the function had no colour
// step. The host that draws with its current colour shows that.
TEST_F(FlatOverlayHost, FramesChangeWhenTheColourThatACallLeavesIsNotSetBack) {
    program.setUpOnce();
    const auto asWithoutTheColourStep = [](const Operation& operation) {
        std::array<GLfloat, 4> left{};
        keepingApplicationState([&] {
            operation.run();
            glGetFloatv(GL_CURRENT_COLOR, left.data());
        });
        glColor4fv(left.data());
    };
    EXPECT_THAT(framesChanged(asWithoutTheColourStep), ::testing::Contains("draw mode 3, hidden mode 0"));
}

// A call that throws after it has drawn, and so left its state set.
TEST_F(FlatOverlayHost, AFrameAfterACallThatThrowsIsThatOfTheProgramAlone) {
    program.setUpOnce();
    const cv::Mat alone = renderFrame(0);
    const auto drawThenThrow = [this] {
        Image image(gpu_operations::kWidth, gpu_operations::kHeight, Image::BGR, Image::DEPTH_8U);
        renderer.drawObjectsIntoImage(states, stateModels, 0, links, image, GLRenderer::DRAW_OUTLINE,
                                      GLRenderer::HIDDEN_REMOVED, &photo, false);
        throw std::runtime_error("after the draw");
    };
    EXPECT_THROW_MESSAGE(keepingApplicationState(drawThenThrow), std::runtime_error, "after the draw");
    EXPECT_EQ(maxDifference(renderFrame(0), alone), 0);
    EXPECT_EQ(glInteger(GL_ATTRIB_STACK_DEPTH), 0);
}

TEST_F(FlatOverlayHost, ARefusalForAFullAttributeStackComesBeforeTheCall) {
    program.setUpOnce();
    const cv::Mat alone = renderFrame(0);
    const GLint levels = glInteger(GL_MAX_ATTRIB_STACK_DEPTH);
    for (GLint level = 0; level < levels; ++level) {
        glPushAttrib(GL_CURRENT_BIT);
    }
    bool called = false;
    EXPECT_THROW_MESSAGE(
        keepingApplicationState([&] { called = true; }), core::Exception,
        "ERROR: the OpenGL attribute stack is full, so the application's state cannot be kept!");
    EXPECT_FALSE(called);
    for (GLint level = 0; level < levels; ++level) {
        glPopAttrib();
    }
    EXPECT_EQ(maxDifference(renderFrame(0), alone), 0);
}

INSTANTIATE_TEST_SUITE_P(Hosts, EveryHost, ::testing::Values(&litAndTextured, &flatOverlay),
                         [](const auto& info) { return std::string(info.param().name); });

}  // namespace
}  // namespace velnor::tests
