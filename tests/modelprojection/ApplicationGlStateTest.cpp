/*
 * Checks that the library's GPU operations get along with OpenGL state that an application has set
 * for its own drawing. Each operation first runs in a clean context. It then runs again under one
 * foreign state at a time, and must give the same picture and leave that state as it was, unless
 * the operation is listed as changing it. Further tests cover an open occlusion query, the frame
 * buffers left bound, attribute stacks with little room, and a current program that is flagged for
 * deletion. All share one context, so each step must undo its own state before the next begins.
 */
#include <boost/make_shared.hpp>

#include "GpuOperations.h"
#include "support/Capture.h"

namespace velnor::tests {
namespace {

using namespace examples;
using gpu_operations::kHeight;
using gpu_operations::kWidth;
using gpu_operations::Operation;
using modelprojection::VisibilityCheck;

/// A piece of OpenGL state that an application sets for its own drawing, how it takes it back, and what it
/// reads of it.
struct ForeignState {
    // Also the key by which an operation's `leaves` names a state that it may change, so the two
    // spellings must match.
    std::string name;
    std::function<void()> set;
    // Must bring drawing back to the defaults, because the next operation starts from there.
    // Settings that a disabled feature ignores may stay, such as the equations of disabled clip
    // planes.
    std::function<void()> undo;
    // Must not change any state itself, since it runs between the setting and the operation.
    std::function<std::vector<double>()> read;
};

std::vector<double> doubles(GLenum name, int count) {
    // glGetDoublev writes as many values as the name has, whatever `count` says. Sixteen hold a
    // matrix, the largest that is read here, and the rest is cut off afterwards.
    std::vector<double> values(16);
    glGetDoublev(name, values.data());
    values.resize(count);
    return values;
}

std::vector<double> enabled(std::initializer_list<GLenum> capabilities) {
    std::vector<double> values;
    for (const GLenum capability : capabilities) {
        // GL_TRUE and GL_FALSE become 1 and 0, so flags can stand in one list with other values.
        values.push_back(glIsEnabled(capability));
    }
    return values;
}

/// Reads, on each of the texture units, what `read` reads there.
std::vector<double> onUnits(std::initializer_list<GLint> units,
                            const std::function<std::vector<double>()>& read) {
    // The active unit is itself state of the application, so it is noted here and set again after
    // the loop.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    std::vector<double> values;
    for (const GLint unit : units) {
        glActiveTexture(GL_TEXTURE0 + unit);
        const std::vector<double> more = read();
        // The values of the units follow each other in the order given, so a loss on any one of
        // them makes the whole list differ.
        values.insert(values.end(), more.begin(), more.end());
    }
    glActiveTexture(active);
    return values;
}

/// A texture of one texel per side, in which fixed-function texturing finds pure blue.
core::gl::Texture blueTexture(GLenum target) {
    core::gl::Texture texture = core::gl::Texture::create();
    // Restores the application's texture binding on return, so that making the texture leaves
    // nothing bound.
    const core::gl::AttribGuard binding(GL_TEXTURE_BIT);
    const GLubyte blue[] = {0, 0, 255};
    glBindTexture(target, texture.id());
    // The default filter wants mipmaps. With level 0 alone the texture would be incomplete, and
    // fixed-function texturing would ignore it.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    if (target == GL_TEXTURE_1D) {
        glTexImage1D(target, 0, GL_RGB8, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, blue);
    } else if (target == GL_TEXTURE_3D) {
        glTexImage3D(target, 0, GL_RGB8, 1, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, blue);
    } else {
        // The six face names are consecutive numbers. A cube map is complete only with all six
        // faces of the same size and format.
        for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face) {
            glTexImage2D(face, 0, GL_RGB8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, blue);
        }
    }
    return texture;
}

/// Enables `target` on a texture unit, with `texture` bound to it.
void enableOnUnit(GLint unit, GLenum target, GLuint texture, bool on) {
    // Leaves unit 0 active, whichever unit was changed, as the default is. Switching off also
    // unbinds the texture.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, on ? texture : 0);
    on ? glEnable(target) : glDisable(target);
    glActiveTexture(GL_TEXTURE0);
}

std::vector<double> readOnUnit(GLint unit, GLenum target, GLenum binding) {
    return onUnits({unit}, [&] {
        // Gives the enable flag and then the name of the bound texture, so an operation that keeps
        // the one but drops the other is noticed.
        std::vector<double> values = enabled({target});
        values.push_back(glInteger(binding));
        return values;
    });
}

// Makes fixed-function texturing compute its coordinates from the vertex and ignore those that the
// drawing code passes.
void enableTextureGeneration(bool on) {
    // One plane for each of s, t, r and q: s = 0.5x + 2, t = 0.5y + 1, r = z and q = w. A vertex
    // at x = 4, y = 2 gets s = 4 and t = 2.
    constexpr GLdouble kPlanes[4][4] = {{0.5, 0, 0, 2}, {0, 0.5, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (GLint unit = 0; unit < glInteger(GL_MAX_TEXTURE_COORDS); ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (int c = 0; c < 4; ++c) {
            // The names of the four coordinates are consecutive, and so are those of their enable
            // flags, so one offset serves both.
            const GLenum coordinate = GL_S + c;
            glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
            glTexGendv(coordinate, GL_OBJECT_PLANE, kPlanes[c]);
            on ? glEnable(GL_TEXTURE_GEN_S + c) : glDisable(GL_TEXTURE_GEN_S + c);
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

std::vector<double> readTextureGeneration() {
    std::vector<double> values;
    // Four flags for each unit. An operation that cleans up only the units it uses itself still
    // has to leave the others as they were.
    for (GLint unit = 0; unit < glInteger(GL_MAX_TEXTURE_COORDS); ++unit) {
        const std::vector<double> more = onUnits({unit}, [] {
            return enabled({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q});
        });
        values.insert(values.end(), more.begin(), more.end());
    }
    return values;
}

/// Planes in the eye frame of the camera and of the flat views: x >= 0, and x <= 100 on the last plane.
void enableClipPlanes(bool on) {
    // The number of planes depends on the driver. Taking the first and the last catches code that
    // handles only a fixed few.
    const GLenum last = GL_CLIP_PLANE0 + glInteger(GL_MAX_CLIP_PLANES) - 1;
    constexpr GLdouble kRight[] = {1, 0, 0, 0};
    // A plane keeps the points where its equation is not negative: -x + 100 >= 0 means x <= 100.
    constexpr GLdouble kLeft[] = {-1, 0, 0, 100};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // glClipPlane transforms the equation by the model-view matrix of that moment. The identity
    // keeps the planes in the eye frame, and the push and pop give the caller's matrix back.
    glLoadIdentity();
    glClipPlane(GL_CLIP_PLANE0, kRight);
    glClipPlane(last, kLeft);
    glPopMatrix();
    for (const GLenum plane : {GLenum{GL_CLIP_PLANE0}, last}) {
        on ? glEnable(plane) : glDisable(plane);
    }
}

std::vector<double> readClipPlanes() {
    const GLenum last = GL_CLIP_PLANE0 + glInteger(GL_MAX_CLIP_PLANES) - 1;
    std::vector<double> values = enabled({GL_CLIP_PLANE0, last});
    for (const GLenum plane : {GLenum{GL_CLIP_PLANE0}, last}) {
        GLdouble equation[4];
        // Returns the equation in eye coordinates as stored, so two readings agree even if the
        // model-view matrix changed in between.
        glGetClipPlane(plane, equation);
        values.insert(values.end(), equation, equation + 4);
    }
    return values;
}

// Setting and reading go through these same lists. Depth is in both, and the colour channels are
// shared out between them.
constexpr GLenum kScales[] = {GL_RED_SCALE, GL_BLUE_SCALE, GL_DEPTH_SCALE};
constexpr GLenum kBiases[] = {GL_GREEN_BIAS, GL_ALPHA_BIAS, GL_DEPTH_BIAS};

// With 0.5 and 0.25, a red of 1 is transferred as 0.5, a green of 0.5 as 0.75 and a depth of 1 as
// 0.5 + 0.25 = 0.75. The defaults are a scale of 1 and a bias of 0.
void setPixelTransfer(float scale, float bias) {
    for (const GLenum name : kScales) {
        glPixelTransferf(name, scale);
    }
    for (const GLenum name : kBiases) {
        glPixelTransferf(name, bias);
    }
}

std::vector<double> readPixelTransfer() {
    std::vector<double> values;
    for (const GLenum name : kScales) {
        values.push_back(doubles(name, 1)[0]);
    }
    for (const GLenum name : kBiases) {
        values.push_back(doubles(name, 1)[0]);
    }
    return values;
}

void setPointParameters(float minimum, float maximum, float attenuation, float fade) {
    // Only the constant coefficient is set, so the size is multiplied by sqrt(1 / attenuation) at
    // any distance. With 0.5, a point of 2 pixels becomes 2.83, which the minimum of 3 then raises
    // to 3.
    const GLfloat distance[] = {attenuation, 0.0f, 0.0f};
    glPointParameterf(GL_POINT_SIZE_MIN, minimum);
    glPointParameterf(GL_POINT_SIZE_MAX, maximum);
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, distance);
    glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, fade);
}

// The three attenuation coefficients come first, then the limits and the fade threshold.
std::vector<double> readPointParameters() {
    std::vector<double> values = doubles(GL_POINT_DISTANCE_ATTENUATION, 3);
    for (const GLenum name : {GL_POINT_SIZE_MIN, GL_POINT_SIZE_MAX, GL_POINT_FADE_THRESHOLD_SIZE}) {
        values.push_back(doubles(name, 1)[0]);
    }
    return values;
}

/// Lights 1 and the last, red and blue, from the camera's direction.
void enableOtherLights(bool on) {
    // The last light shows whether code that sets up lighting for itself deals with more lights
    // than the first few.
    const GLenum last = GL_LIGHT0 + glInteger(GL_MAX_LIGHTS) - 1;
    constexpr GLfloat kRed[] = {1, 0, 0, 1};
    constexpr GLfloat kBlue[] = {0, 0, 1, 1};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, kRed);
    glLightfv(last, GL_AMBIENT, kBlue);
    for (const GLenum light : {GLenum{GL_LIGHT1}, last}) {
        // Only the flag is taken back. A disabled light adds nothing, so its colour may stay.
        on ? glEnable(light) : glDisable(light);
    }
}

// The values in setSpotLight0 follow this order and are matched to it by index.
constexpr GLenum kSpotSettings[] = {GL_SPOT_CUTOFF, GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION,
                                    GL_QUADRATIC_ATTENUATION};

/// A narrow cone, dimmed with the distance.
void setSpotLight0(bool on) {
    // Lit from a distance of 100, the brightness falls to 1 / (3 + 0.01*100 + 0.0001*100*100) =
    // 0.2. The other values are the defaults: 180 means no cone, and 1, 0, 0 mean no dimming.
    const GLfloat values[] = {on ? 10.0f : 180.0f, on ? 3.0f : 1.0f, on ? 0.01f : 0.0f, on ? 1e-4f : 0.0f};
    for (std::size_t i = 0; i < std::size(kSpotSettings); ++i) {
        glLightf(GL_LIGHT0, kSpotSettings[i], values[i]);
    }
}

std::vector<double> readSpotLight0() {
    std::vector<double> values;
    for (const GLenum setting : kSpotSettings) {
        GLfloat value = 0;
        glGetLightfv(GL_LIGHT0, setting, &value);
        values.push_back(value);
    }
    return values;
}

/// With green back faces.
void setTwoSidedLighting(bool on) {
    constexpr GLfloat kGreen[] = {0, 1, 0, 1};
    // These two are OpenGL's default material colours, to which switching off returns.
    constexpr GLfloat kAmbient[] = {0.2f, 0.2f, 0.2f, 1};
    constexpr GLfloat kDiffuse[] = {0.8f, 0.8f, 0.8f, 1};
    glMaterialfv(GL_BACK, GL_AMBIENT, on ? kGreen : kAmbient);
    glMaterialfv(GL_BACK, GL_DIFFUSE, on ? kGreen : kDiffuse);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on);
}

std::vector<double> readTwoSidedLighting() {
    GLfloat diffuse[4];
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    std::vector<double> values(diffuse, diffuse + 4);
    // Without this flag the back material has no effect, so both are read.
    values.push_back(glInteger(GL_LIGHT_MODEL_TWO_SIDE));
    return values;
}

/// Linear filtering and repeating edges, which integer and rectangle textures cannot have.
struct LinearSampler {
    // A sampler bound to a unit replaces the filter and wrap settings of the texture there. An
    // operation that relies on its textures' own settings therefore has to unbind it. The context
    // must be current here and in the destructor.
    LinearSampler() {
        glGenSamplers(1, &id);
        glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(id, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(id, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    LinearSampler(const LinearSampler&) = delete;
    LinearSampler& operator=(const LinearSampler&) = delete;
    ~LinearSampler() { glDeleteSamplers(1, &id); }

    GLuint id = 0;
};

/// Fragment stages that paint everything magenta while no program is in use: in a pipeline, and as an
/// assembly program.
struct MagentaStages {
    // glUseProgram takes precedence over a bound pipeline, so these stages show only where an
    // operation draws with no program in use, through the fixed-function path.
    MagentaStages() {
        const char* source = "void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }";
        // Compiles and links in one call and marks the program separable, as a pipeline's stage
        // must be.
        program = glCreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &source);
        glGenProgramPipelines(1, &pipeline);
        glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, program);

        const std::string text = "!!ARBfp1.0\nMOV result.color, {1.0, 0.0, 1.0, 1.0};\nEND\n";
        glGenProgramsARB(1, &assembly);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, assembly);
        // The length is passed explicitly and leaves out the terminating zero.
        glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                           static_cast<GLsizei>(text.size()), text.data());
        // Making the stages must leave nothing bound, as the clean results are taken while this
        // object exists.
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    }
    MagentaStages(const MagentaStages&) = delete;
    MagentaStages& operator=(const MagentaStages&) = delete;
    ~MagentaStages() {
        glDeleteProgramsARB(1, &assembly);
        glDeleteProgramPipelines(1, &pipeline);
        glDeleteProgram(program);
    }

    GLuint program = 0;
    GLuint pipeline = 0;
    GLuint assembly = 0;
};

/// Every GPU operation, and the textures, sampler and stages of the foreign states.
struct ApplicationState : gpu_operations::EveryGpuOperation {
    /// What an operation gives, or nothing if it throws.
    static cv::Mat resultOf(const Operation& operation) {
        // Stays empty if the operation throws. The exception is caught inside `run`, so it does
        // not pass through errorsOf and outputOf, and the caller can go on to undo the foreign
        // state.
        cv::Mat result;
        const auto run = [&] {
            try {
                result = operation.run();
            } catch (const std::exception&) {
                result = cv::Mat();
            }
        };
        outputOf([&] { errorsOf(run); });
        // Runs after a failure too, so the next operation does not start in a frame buffer that
        // this one left enabled.
        cvprocess::GlFbo::disable();
        return result;
    }

    // Builds the list in the fixture's context, as some limits have to be asked of the driver.
    // Several entries capture `this` and use its textures, sampler and stages, so the list must
    // not outlive the fixture.
    std::vector<ForeignState> foreignStates() {
        const GLint lastUnit = glInteger(GL_MAX_TEXTURE_UNITS) - 1;
        const GLenum lastLight = GL_LIGHT0 + glInteger(GL_MAX_LIGHTS) - 1;
        GLfloat pointSizeMax = 0.0f;
        // The default maximum differs between drivers. It is read here, before any state is set,
        // so that the undo can restore it.
        glGetFloatv(GL_POINT_SIZE_MAX, &pointSizeMax);
        std::vector<ForeignState> states = {
            {"depth range", [] { glDepthRange(0.75, 0.25); }, [] { glDepthRange(0.0, 1.0); },
             [] { return doubles(GL_DEPTH_RANGE, 2); }},
            {"clip planes", [] { enableClipPlanes(true); }, [] { enableClipPlanes(false); }, readClipPlanes},
            {"polygon stipple",
             [] {
                 GLubyte chequer[128];
                 for (std::size_t i = 0; i < sizeof chequer; ++i) {
                     // i / 4 is the row, so byte 5 lies in row 1 and gets 0x55, while row 0 gets
                     // 0xaa. The bits of neighbouring rows are opposite, which drops every other
                     // pixel. The 128 bytes are 32 rows of 32 bits.
                     chequer[i] = i / 4 % 2 ? 0x55 : 0xaa;  // rows of 4 bytes
                 }
                 glPolygonStipple(chequer);
                 glEnable(GL_POLYGON_STIPPLE);
             },
             [] { glDisable(GL_POLYGON_STIPPLE); }, [] { return enabled({GL_POLYGON_STIPPLE}); }},
            {"rasterizer discard", [] { glEnable(GL_RASTERIZER_DISCARD); },
             [] { glDisable(GL_RASTERIZER_DISCARD); }, [] { return enabled({GL_RASTERIZER_DISCARD}); }},
            {"texture-coordinate generation", [] { enableTextureGeneration(true); },
             [] { enableTextureGeneration(false); }, readTextureGeneration},
            {"pixel transfer", [] { setPixelTransfer(0.5f, 0.25f); }, [] { setPixelTransfer(1.0f, 0.0f); },
             readPixelTransfer},
            {"polygon offset of lines and points",
             [] {
                 // The factor and units are shared with filled polygons, whose own flag is left
                 // alone. An operation that enables that flag has to set its own values.
                 glPolygonOffset(-8.0f, -8.0f);
                 glEnable(GL_POLYGON_OFFSET_LINE);
                 glEnable(GL_POLYGON_OFFSET_POINT);
             },
             [] {
                 glPolygonOffset(0.0f, 0.0f);
                 glDisable(GL_POLYGON_OFFSET_LINE);
                 glDisable(GL_POLYGON_OFFSET_POINT);
             },
             [] {
                 // The two flags are followed by factor and units, since an operation can
                 // overwrite either pair without the other.
                 std::vector<double> values = enabled({GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT});
                 values.push_back(doubles(GL_POLYGON_OFFSET_FACTOR, 1)[0]);
                 values.push_back(doubles(GL_POLYGON_OFFSET_UNITS, 1)[0]);
                 return values;
             }},
            {"point sprites",
             [] {
                 // Belongs to the texture unit that is active at the call, unlike the enable flag
                 // below, which holds for the whole context.
                 glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
                 glEnable(GL_POINT_SPRITE);
             },
             [] {
                 glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
                 glDisable(GL_POINT_SPRITE);
             },
             [] {
                 std::vector<double> values = enabled({GL_POINT_SPRITE});
                 // onUnits selects unit 0 for the reading, so it finds the right flag even if the
                 // operation left another unit active.
                 const std::vector<double> replaced = onUnits({0}, [] {  // set where unit 0 was active
                     GLint replace = 0;
                     glGetTexEnviv(GL_POINT_SPRITE, GL_COORD_REPLACE, &replace);
                     return std::vector<double>{double(replace)};
                 });
                 values.insert(values.end(), replaced.begin(), replaced.end());
                 return values;
             }},
            {"point parameters", [] { setPointParameters(3.0f, 8.0f, 0.5f, 4.0f); },
             [pointSizeMax] { setPointParameters(0.0f, pointSizeMax, 1.0f, 1.0f); }, readPointParameters},
            {"point size", [] { glPointSize(5.0f); }, [] { glPointSize(1.0f); },
             [] { return doubles(GL_POINT_SIZE, 1); }},
            {"1-D texture", [this] { enableOnUnit(1, GL_TEXTURE_1D, line.id(), true); },
             [this] { enableOnUnit(1, GL_TEXTURE_1D, line.id(), false); },
             [] { return readOnUnit(1, GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D); }},
            {"3-D texture on the last unit",
             [this, lastUnit] { enableOnUnit(lastUnit, GL_TEXTURE_3D, volume.id(), true); },
             [this, lastUnit] { enableOnUnit(lastUnit, GL_TEXTURE_3D, volume.id(), false); },
             [lastUnit] { return readOnUnit(lastUnit, GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D); }},
            {"cube map", [this] { enableOnUnit(0, GL_TEXTURE_CUBE_MAP, cube.id(), true); },
             [this] { enableOnUnit(0, GL_TEXTURE_CUBE_MAP, cube.id(), false); },
             [] { return readOnUnit(0, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP); }},
            {"texture matrix of unit 0",
             [] {
                 glActiveTexture(GL_TEXTURE0);
                 // There is one texture matrix per unit, and this mode addresses that of the
                 // active one, hence the order of the two calls. The last call returns to the
                 // default mode, as other code may expect it.
                 glMatrixMode(GL_TEXTURE);
                 // The scale applies first: s becomes 2s + 0.5 and t becomes 3t + 0.25. So s =
                 // 0.25 lands at 1, the far edge of the texture.
                 glTranslated(0.5, 0.25, 0.0);
                 glScaled(2.0, 3.0, 1.0);
                 glMatrixMode(GL_MODELVIEW);
             },
             [] {
                 glActiveTexture(GL_TEXTURE0);
                 glMatrixMode(GL_TEXTURE);
                 // The identity is the default, so the undo does not depend on what the operation
                 // left in the matrix.
                 glLoadIdentity();
                 glMatrixMode(GL_MODELVIEW);
             },
             [] { return onUnits({0}, [] { return doubles(GL_TEXTURE_MATRIX, 16); }); }},
            {"colour sum",
             [] {
                 // This colour is added after texturing, so it would tint green whatever the
                 // fixed-function path draws.
                 glSecondaryColor3f(0.0f, 0.5f, 0.0f);
                 glEnable(GL_COLOR_SUM);
             },
             [] {
                 glSecondaryColor3f(0.0f, 0.0f, 0.0f);
                 glDisable(GL_COLOR_SUM);
             },
             [] {
                 std::vector<double> values = enabled({GL_COLOR_SUM});
                 // The three colour components are read as well as the flag, since the colour can
                 // be lost while the sum stays enabled.
                 const std::vector<double> secondary = doubles(GL_CURRENT_SECONDARY_COLOR, 3);
                 values.insert(values.end(), secondary.begin(), secondary.end());
                 return values;
             }},
            {"current colour", [] { glColor4f(0.25f, 0.5f, 0.75f, 0.5f); }, [] { glColor4f(1, 1, 1, 1); },
             [] { return doubles(GL_CURRENT_COLOR, 4); }},
            {"line width", [] { glLineWidth(4.0f); }, [] { glLineWidth(1.0f); },
             [] { return doubles(GL_LINE_WIDTH, 1); }},
            {"back polygon mode", [] { glPolygonMode(GL_BACK, GL_LINE); },
             [] { glPolygonMode(GL_BACK, GL_FILL); }, [] { return doubles(GL_POLYGON_MODE, 2); }},
            {"edge flag", [] { glEdgeFlag(GL_FALSE); }, [] { glEdgeFlag(GL_TRUE); },
             [] { return std::vector<double>{static_cast<double>(glInteger(GL_EDGE_FLAG))}; }},
            {"other lights", [] { enableOtherLights(true); }, [] { enableOtherLights(false); },
             [lastLight] {
                 // Tells only whether the lights are on. Their colours are not compared.
                 return enabled({GL_LIGHT1, lastLight});
             }},
            {"spot light 0", [] { setSpotLight0(true); }, [] { setSpotLight0(false); }, readSpotLight0},
            {"separate specular colour",
             [] { glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR); },
             [] { glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR); },
             [] { return std::vector<double>{double(glInteger(GL_LIGHT_MODEL_COLOR_CONTROL))}; }},
            {"two-sided lighting", [] { setTwoSidedLighting(true); }, [] { setTwoSidedLighting(false); },
             readTwoSidedLighting},
            {"unclamped vertex colours", [] { glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE); },
             [] { glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_TRUE); },
             [] { return std::vector<double>{static_cast<double>(glInteger(GL_CLAMP_VERTEX_COLOR_ARB))}; }},
            {"clamped fragment colours", [] { glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_TRUE); },
             [] { glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FIXED_ONLY_ARB); },
             [] { return std::vector<double>{static_cast<double>(glInteger(GL_CLAMP_FRAGMENT_COLOR_ARB))}; }},
            {"clamped read colours", [] { glClampColorARB(GL_CLAMP_READ_COLOR_ARB, GL_TRUE); },
             [] { glClampColorARB(GL_CLAMP_READ_COLOR_ARB, GL_FIXED_ONLY_ARB); },
             [] { return std::vector<double>{static_cast<double>(glInteger(GL_CLAMP_READ_COLOR_ARB))}; }},
            {"first provoking vertex", [] { glProvokingVertex(GL_FIRST_VERTEX_CONVENTION); },
             [] { glProvokingVertex(GL_LAST_VERTEX_CONVENTION); },
             [] { return std::vector<double>{static_cast<double>(glInteger(GL_PROVOKING_VERTEX))}; }},
            {"sampler objects",
             [this] {
                 // Covers three units, so an operation that samples several textures meets the
                 // sampler on each of them.
                 for (const GLuint unit : {0, 1, 2}) {
                     glBindSampler(unit, sampler.id);
                 }
             },
             [] {
                 for (const GLuint unit : {0, 1, 2}) {
                     glBindSampler(unit, 0);
                 }
             },
             [] {
                 // The sampler binding is read for the active unit, hence the walk over the units.
                 return onUnits({0, 1, 2},
                                [] { return std::vector<double>{double(glInteger(GL_SAMPLER_BINDING))}; });
             }},
            {"assembly fragment program",
             [this] {
                 // Acts only while no program object is in use, which would take precedence over
                 // it.
                 glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, magenta.assembly);
                 glEnable(GL_FRAGMENT_PROGRAM_ARB);
             },
             [] {
                 // Disabled first and then unbound, so the default program is never enabled.
                 glDisable(GL_FRAGMENT_PROGRAM_ARB);
                 glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
             },
             [] { return enabled({GL_FRAGMENT_PROGRAM_ARB}); }},
            {"program pipeline", [this] { glBindProgramPipeline(magenta.pipeline); },
             [] { glBindProgramPipeline(0); },
             [] { return std::vector<double>{static_cast<double>(glInteger(GL_PROGRAM_PIPELINE_BINDING))}; }},
            {"upper-left clip origin", [] { glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE); },
             [] { glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE); },
             [] {
                 // One call sets both origin and depth mode, so both are read. The next entry does
                 // the same and changes the other of the two.
                 return std::vector<double>{double(glInteger(GL_CLIP_ORIGIN)),
                                            double(glInteger(GL_CLIP_DEPTH_MODE))};
             }},
            {"zero-to-one clip depth", [] { glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE); },
             [] { glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE); },
             [] {
                 return std::vector<double>{double(glInteger(GL_CLIP_ORIGIN)),
                                            double(glInteger(GL_CLIP_DEPTH_MODE))};
             }},
        };
        // The enum exists only with this extension. Without the test, other drivers would raise a
        // GL error, and the check at the end of the loop over the states would fail.
        if (GLEW_MESA_pack_invert) {
            states.push_back({"inverted packing", [] { glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE); },
                              [] { glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE); },
                              [] { return std::vector<double>{double(glInteger(GL_PACK_INVERT_MESA))}; }});
        }
        return states;
    }

    // Members are made after the base class and destroyed before it, so the base is complete
    // whenever they call OpenGL.
    core::gl::Texture line = blueTexture(GL_TEXTURE_1D);
    core::gl::Texture volume = blueTexture(GL_TEXTURE_3D);
    core::gl::Texture cube = blueTexture(GL_TEXTURE_CUBE_MAP);
    LinearSampler sampler;
    MagentaStages magenta;
};

// Reference pictures in the order of the operations, so index i matches operations[i]. To be
// called before any foreign state is set.
std::vector<cv::Mat> cleanResults(const std::vector<Operation>& operations) {
    std::vector<cv::Mat> clean(operations.size());
    std::transform(operations.begin(), operations.end(), clean.begin(), ApplicationState::resultOf);
    return clean;
}

bool same(const cv::Mat& a, const cv::Mat& b) {
    // The size comes first, so pictures of different size are never subtracted. No tolerance is
    // allowed: a foreign state must not change a single value. An empty picture from a failed
    // operation differs from a clean one in size.
    return a.size() == b.size() && maxDifference(a, b) == 0;
}

TEST_F(ApplicationState, NeitherChangesAGpuResultNorKeepsTheApplicationsState) {
    const std::vector<cv::Mat> clean = cleanResults(operations);
    for (std::size_t i = 0; i < operations.size(); ++i) {
        // Two empty pictures would compare as the same, so an operation that fails even in a clean
        // context has to stop the test here.
        ASSERT_FALSE(clean[i].empty()) << operations[i].name;
    }

    for (const ForeignState& state : foreignStates()) {
        std::vector<std::string> changed;
        std::vector<std::string> overwritten;
        for (std::size_t i = 0; i < operations.size(); ++i) {
            const Operation& operation = operations[i];
            // Set anew for each operation, because the one before may have changed it and the undo
            // has taken it back.
            state.set();
            // The reference is what the driver reports after the setting, not the numbers passed
            // in, which it may round.
            const std::vector<double> asSet = state.read();
            const cv::Mat result = resultOf(operation);
            const std::vector<double> after = state.read();
            // Comes before the comparisons, so the context is back to its defaults whatever they
            // find.
            state.undo();
            if (!same(result, clean[i])) {
                changed.push_back(operation.name);
            }
            const auto& leaves = operation.leaves;
            // A change counts as a loss only if the operation does not list this state among those
            // that it leaves changed.
            if (after != asSet && std::find(leaves.begin(), leaves.end(), state.name) == leaves.end()) {
                overwritten.push_back(operation.name);
            }
        }
        // The names are gathered first and checked once, so one message shows all the operations
        // that a state disturbs.
        EXPECT_THAT(changed, ::testing::IsEmpty()) << "results changed by the " << state.name;
        EXPECT_THAT(overwritten, ::testing::IsEmpty()) << "the " << state.name << " was lost";
        // Errors stay recorded until they are read. Checking here ties an error to the state that
        // caused it, and stops before it is blamed on the next.
        ASSERT_EQ(glGetError(), GLenum{GL_NO_ERROR}) << state.name;
    }
}

// OpenGL allows one active query per target. An operation that counts samples itself cannot begin
// its own while the application's is open, and must say so by throwing.
TEST_F(ApplicationState, AnOpenOcclusionQueryStopsOnlyWhatCountsSamples) {
    const std::vector<cv::Mat> clean = cleanResults(operations);
    const core::gl::Query query = core::gl::Query::create();
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const Operation& operation = operations[i];
        SCOPED_TRACE(operation.name);
        glBeginQuery(GL_SAMPLES_PASSED, query.id());
        if (operation.queriesSamples) {
            // Calls run() directly, as resultOf would swallow the exception that is expected here.
            EXPECT_THAT([&] { operation.run(); },
                        ::testing::ThrowsMessage<modelprojection::ModelProjectionException>(
                            ::testing::HasSubstr("occlusion query")));
        } else {
            EXPECT_TRUE(same(resultOf(operation), clean[i]));
        }
        GLint current = 0;
        // Asked before glEndQuery, while the application's query must still be the active one. An
        // operation that ended it, or began another, would show here.
        glGetQueryiv(GL_SAMPLES_PASSED, GL_CURRENT_QUERY, &current);
        EXPECT_EQ(current, static_cast<GLint>(query.id()));
        glEndQuery(GL_SAMPLES_PASSED);
        cvprocess::GlFbo::disable();
        ASSERT_EQ(glGetError(), GLenum{GL_NO_ERROR});
    }
}

/// Frame buffers and a render buffer of the application's own, the frame buffers bound one for drawing and
/// the other for reading.
struct ApplicationsBuffers {
    // Generates names only. A frame buffer comes into being when bind() first binds it.
    ApplicationsBuffers() { glGenFramebuffers(2, framebuffers); }
    ApplicationsBuffers(const ApplicationsBuffers&) = delete;
    ApplicationsBuffers& operator=(const ApplicationsBuffers&) = delete;
    ~ApplicationsBuffers() { glDeleteFramebuffers(2, framebuffers); }

    // Two different frame buffers, so code that saves one binding and restores it to both targets
    // is noticed.
    void bind() const {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
        glBindRenderbuffer(GL_RENDERBUFFER, renderBuffer.id());
    }

    GLuint framebuffers[2] = {};
    core::gl::RenderBuffer renderBuffer = core::gl::RenderBuffer::create();
};

// Flattens lists, edges and points into one row in their stored order. The pixels are copied, so
// the result outlives a new sampling and can be compared with it.
std::vector<cv::Vec2d> sampledPixels(const VisibilityCheck::SampleLists& lists) {
    std::vector<cv::Vec2d> pixels;
    for (const auto& list : lists) {
        for (const auto& edge : list->mEdges) {
            for (const auto* point : edge.points) {
                pixels.emplace_back(point->screenPoint.data());
            }
        }
    }
    return pixels;
}

// The visibility check's calls bind frame buffers as their steps do: the sampling ends on the window's, the
// debug output draws into the window and stays there, and the read-back alone binds none that the caller
// sees.
TEST_F(ApplicationState, TheVisibilityChecksCallsLeaveTheFrameBuffersThatTheirStepsBind) {
    VisibilityCheck check(models, &warp, &scene, 0);
    check.init();
    // This first sampling gives the reference for the two comparisons at the end.
    check.sampleVisContourPoints(states, stateModels);
    const std::vector<cv::Vec2d> sampled = sampledPixels(check.sampleLists());
    // With no points, those comparisons would hold without showing anything.
    ASSERT_FALSE(sampled.empty());

    VisibilityCheck::SampleLists readBack;
    for (std::size_t i = 0; i < states.size(); ++i) {
        // One empty list for each state, separate from the check's own lists, so the read-back has
        // to fill them itself.
        readBack.push_back(boost::make_shared<core::cvdata::VisContourSamplePts>());
    }
    struct Call {
        const char* name;
        std::function<void()> run;
        bool bindsWindow;          ///< for drawing and reading; else the application's stay bound
        bool bindsNoRenderBuffer;  ///< else the application's stays bound
    };
    const Call calls[] = {
        {"the sampling",
         [&] {
             // The lists were sampled above. Marking the first as out of date asks the next call
             // to sample again.
             check.sampleLists()[0]->mUpToDate = false;
             check.sampleVisContourPoints(states, stateModels);
         },
         true, false},
        {"the read-back alone", [&] { check.copyContourPointDataToCpu(states, stateModels, readBack); },
         false, false},
        {"the debug output", [&] { check.sampleContourDebugOutput(); }, true, true}};
    const ApplicationsBuffers application;
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        // Repeated for each call, since the previous one and the disable() after it may have
        // changed the bindings.
        application.bind();
        call.run();
        // 0 is the window's frame buffer. Drawing and reading are checked apart, as each has its
        // own binding.
        EXPECT_EQ(glInteger(GL_DRAW_FRAMEBUFFER_BINDING),
                  call.bindsWindow ? 0 : static_cast<GLint>(application.framebuffers[0]));
        EXPECT_EQ(glInteger(GL_READ_FRAMEBUFFER_BINDING),
                  call.bindsWindow ? 0 : static_cast<GLint>(application.framebuffers[1]));
        EXPECT_EQ(glInteger(GL_RENDERBUFFER_BINDING),
                  call.bindsNoRenderBuffer ? 0 : static_cast<GLint>(application.renderBuffer.id()));
        cvprocess::GlFbo::disable();
        ASSERT_EQ(glGetError(), GLenum{GL_NO_ERROR});
    }
    // Sampling again and reading back must both give exactly the first pixels, in the same order.
    EXPECT_EQ(sampledPixels(check.sampleLists()), sampled);
    EXPECT_EQ(sampledPixels(readBack), sampled);
}

/// What an operation that is refused must not have changed: the bindings, the program, the viewport, the
/// matrices and the picture of the window.
std::vector<double> readBeforeAnythingChanges() {
    std::vector<double> values;
    for (const GLenum name : {GL_DRAW_FRAMEBUFFER_BINDING, GL_READ_FRAMEBUFFER_BINDING, GL_CURRENT_PROGRAM,
                              GL_ACTIVE_TEXTURE, GL_MATRIX_MODE, GL_DRAW_BUFFER, GL_READ_BUFFER}) {
        values.push_back(glInteger(name));
    }
    // Each count must be the number of values that OpenGL returns for the name, at most the 16
    // that doubles() holds.
    for (const auto& [name, count] : {std::pair{GL_VIEWPORT, 4},
                                      {GL_PROJECTION_MATRIX, 16},
                                      {GL_MODELVIEW_MATRIX, 16},
                                      {GL_CURRENT_COLOR, 4}}) {
        const std::vector<double> more = doubles(name, count);
        values.insert(values.end(), more.begin(), more.end());
    }
    cv::Mat window(kHeight, kWidth, CV_8UC4);  // whole rows of four bytes a pixel, whatever the alignment
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, window.data);
    // The bytes are appended as doubles, which hold them exactly, so a single == compares settings
    // and picture together.
    values.insert(values.end(), window.datastart, window.dataend);
    return values;
}

/// A picture and a view of the application's in the window, which a refused operation must leave as they are.
void drawApplicationsPicture() {
    // The values set here differ from the defaults, so an operation that resets them before it
    // refuses is noticed as well as one that sets its own.
    glViewport(10, 5, 100, 80);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30, 0, 0, 1);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    // Clearing ignores the viewport and fills the whole window. The rectangle below stays within
    // the viewport, so the picture has two colours.
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 0.0f, 0.0f);
    glRectd(-0.5, -0.5, 0.5, 0.5);
    // Differs from the colour of the rectangle and stays current, as the reading includes the
    // current colour.
    glColor3f(0.0f, 1.0f, 0.5f);
}

// The outermost guard of an operation asks for the room of the deepest nesting: the renderer's off-screen
// draw runs its flip, with a guard of its own, inside its guard.
TEST_F(ApplicationState, AnOperationRunsWithTheStackRoomItNeedsAndIsRefusedWithLessBeforeAnythingChanges) {
    const std::vector<cv::Mat> clean = cleanResults(operations);
    // One of the two attribute stacks. `needed` is the number of free levels with which each
    // operation must run.
    struct Stack {
        GLenum depth, maximum;
        GLint needed;  ///< free levels
        std::function<void()> push, pop;
    };
    // Two levels on the server's stack for the two nested guards, and one on the client's. The
    // pushes save a small group, as only the number of levels matters.
    const Stack stacks[] = {{GL_ATTRIB_STACK_DEPTH, GL_MAX_ATTRIB_STACK_DEPTH, 2,
                             [] { glPushAttrib(GL_CURRENT_BIT); }, glPopAttrib},
                            {GL_CLIENT_ATTRIB_STACK_DEPTH, GL_MAX_CLIENT_ATTRIB_STACK_DEPTH, 1,
                             [] { glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT); }, glPopClientAttrib}};
    for (const Stack& stack : stacks) {
        // For the first stack this means 0 and 1 free levels, where operations are refused, and
        // then 2, where they must succeed.
        for (GLint free = 0; free <= stack.needed; ++free) {
            // Counts from an empty stack. With a maximum of 16 and one level to stay free, 15 are
            // pushed.
            const GLint levels = glInteger(stack.maximum) - free;
            for (GLint level = 0; level < levels; ++level) {
                stack.push();
            }
            for (std::size_t i = 0; i < operations.size(); ++i) {
                const Operation& operation = operations[i];
                SCOPED_TRACE(::testing::Message() << operation.name << " with " << free << " free");
                if (free < stack.needed) {
                    // Drawn anew for each operation, so a change made by one does not carry over
                    // into the reading of the next.
                    drawApplicationsPicture();
                    const std::vector<double> before = readBeforeAnythingChanges();
                    EXPECT_THAT([&] { operation.run(); }, ::testing::ThrowsMessage<core::Exception>(
                                                              ::testing::HasSubstr("stack is full")));
                    EXPECT_TRUE(before == readBeforeAnythingChanges())
                        << "the refused operation changed state";
                } else {
                    // With exactly the room needed, the picture must match the clean one.
                    EXPECT_TRUE(same(resultOf(operation), clean[i]));
                }
                // An operation that ran must have popped what it pushed, and a refused one must
                // have pushed nothing.
                EXPECT_EQ(glInteger(stack.depth), levels);
                cvprocess::GlFbo::disable();
            }
            // Empties the stack again, as the next number of free levels is counted from there.
            for (GLint level = 0; level < levels; ++level) {
                stack.pop();
            }
            ASSERT_EQ(glGetError(), GLenum{GL_NO_ERROR});
        }
    }
}

// The application may delete the program it uses, which lives on until it is no longer current.
TEST_F(ApplicationState, ACurrentProgramFlaggedForDeletionIsRefusedAndStaysCurrent) {
    const char* source = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        // A new program for each operation, since it is gone at the end of the round.
        const GLuint program = glCreateShaderProgramv(GL_FRAGMENT_SHADER, 1, &source);
        glUseProgram(program);
        // Deleting the current program only flags it. It goes once it is no longer current, so an
        // operation that switched to a program of its own could not switch back.
        glDeleteProgram(program);
        // Noted before the run, to show that the refusal leaves no level pushed.
        const GLint levels = glInteger(GL_ATTRIB_STACK_DEPTH);
        EXPECT_THAT(
            [&] { operation.run(); },
            ::testing::ThrowsMessage<core::Exception>(::testing::StrEq(
                "ERROR: the application's current program is flagged for deletion, and switching away "
                "from it would delete it!")));
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(program));
        GLint flagged = GL_FALSE;
        // The query works because the program still exists. The flag must remain, so that the
        // deletion is only put off.
        glGetProgramiv(program, GL_DELETE_STATUS, &flagged);
        EXPECT_TRUE(flagged);
        EXPECT_EQ(glInteger(GL_ATTRIB_STACK_DEPTH), levels);
        EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
        // Releasing the program completes the deletion. That its name is then unknown shows that
        // the operation kept no hold on it.
        glUseProgram(0);
        EXPECT_FALSE(glIsProgram(program));
        cvprocess::GlFbo::disable();
    }
}

}  // namespace
}  // namespace velnor::tests
