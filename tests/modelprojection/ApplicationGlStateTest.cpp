#include <velnor/detector/HandDetector.h>
#include <velnor/output/LossDetect.h>

#include "GpuOperations.h"
#include "common/Hand.h"
#include "support/Capture.h"

namespace velnor::tests {
namespace {

using namespace examples;
using core::cvdata::TextureGpu;
using gpu_operations::GpuOperations;
using gpu_operations::kHeight;
using gpu_operations::kRectangle;
using gpu_operations::kWidth;
using gpu_operations::Operation;

/// A piece of OpenGL state that an application sets for its own drawing, and how it takes it back.
struct ForeignState {
    std::string name;
    std::function<void()> set;
    std::function<void()> undo;
};

/// A texture of one texel per side, in which fixed-function texturing finds pure blue.
core::gl::Texture blueTexture(GLenum target) {
    core::gl::Texture texture = core::gl::Texture::create();
    const core::gl::AttribGuard binding(GL_TEXTURE_BIT);
    const GLubyte blue[] = {0, 0, 255};
    glBindTexture(target, texture.id());
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    if (target == GL_TEXTURE_1D) {
        glTexImage1D(target, 0, GL_RGB8, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, blue);
    } else if (target == GL_TEXTURE_3D) {
        glTexImage3D(target, 0, GL_RGB8, 1, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, blue);
    } else {
        for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face) {
            glTexImage2D(face, 0, GL_RGB8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, blue);
        }
    }
    return texture;
}

/// Enables `target` on a texture unit, with `texture` bound to it.
void enableOnUnit(GLint unit, GLenum target, GLuint texture, bool on) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, on ? texture : 0);
    on ? glEnable(target) : glDisable(target);
    glActiveTexture(GL_TEXTURE0);
}

void enableTextureGeneration(bool on) {
    constexpr GLdouble kPlanes[4][4] = {{0.5, 0, 0, 2}, {0, 0.5, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (GLint unit = 0; unit < glInteger(GL_MAX_TEXTURE_COORDS); ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (int c = 0; c < 4; ++c) {
            const GLenum coordinate = GL_S + c;
            glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
            glTexGendv(coordinate, GL_OBJECT_PLANE, kPlanes[c]);
            on ? glEnable(GL_TEXTURE_GEN_S + c) : glDisable(GL_TEXTURE_GEN_S + c);
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

/// Planes in the eye frame of the camera and of the flat views: x >= 0, and x <= 100 on the last plane.
void enableClipPlanes(bool on) {
    const GLenum last = GL_CLIP_PLANE0 + glInteger(GL_MAX_CLIP_PLANES) - 1;
    constexpr GLdouble kRight[] = {1, 0, 0, 0};
    constexpr GLdouble kLeft[] = {-1, 0, 0, 100};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClipPlane(GL_CLIP_PLANE0, kRight);
    glClipPlane(last, kLeft);
    glPopMatrix();
    for (const GLenum plane : {GLenum{GL_CLIP_PLANE0}, last}) {
        on ? glEnable(plane) : glDisable(plane);
    }
}

void setPixelTransfer(float scale, float bias) {
    for (const GLenum name : {GL_RED_SCALE, GL_BLUE_SCALE, GL_DEPTH_SCALE}) {
        glPixelTransferf(name, scale);
    }
    for (const GLenum name : {GL_GREEN_BIAS, GL_ALPHA_BIAS, GL_DEPTH_BIAS}) {
        glPixelTransferf(name, bias);
    }
}

void setPointParameters(float minimum, float maximum, float attenuation, float fade) {
    const GLfloat distance[] = {attenuation, 0.0f, 0.0f};
    glPointParameterf(GL_POINT_SIZE_MIN, minimum);
    glPointParameterf(GL_POINT_SIZE_MAX, maximum);
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, distance);
    glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, fade);
}

/// Lights 1 and the last, red and blue, from the camera's direction.
void enableOtherLights(bool on) {
    const GLenum last = GL_LIGHT0 + glInteger(GL_MAX_LIGHTS) - 1;
    constexpr GLfloat kRed[] = {1, 0, 0, 1};
    constexpr GLfloat kBlue[] = {0, 0, 1, 1};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, kRed);
    glLightfv(last, GL_AMBIENT, kBlue);
    for (const GLenum light : {GLenum{GL_LIGHT1}, last}) {
        on ? glEnable(light) : glDisable(light);
    }
}

/// A narrow cone, dimmed with the distance.
void setSpotLight0(float cutoffDeg, float constantAttenuation) {
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, cutoffDeg);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, constantAttenuation);
}

/// With green back faces.
void setTwoSidedLighting(bool on) {
    constexpr GLfloat kGreen[] = {0, 1, 0, 1};
    constexpr GLfloat kAmbient[] = {0.2f, 0.2f, 0.2f, 1};
    constexpr GLfloat kDiffuse[] = {0.8f, 0.8f, 0.8f, 1};
    glMaterialfv(GL_BACK, GL_AMBIENT, on ? kGreen : kAmbient);
    glMaterialfv(GL_BACK, GL_DIFFUSE, on ? kGreen : kDiffuse);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on);
}

/// The scene of GpuOperations and, on a camera of its own, a hand in front of a grey wall.
struct ApplicationState : GpuOperations {
    ApplicationState() {
        addScore();
        addUploadedFlip();
        addHandDetection();
    }

    void addScore() {
        models::TargetList targets;
        stateModels[1]->addNewTargets(1, targets);
        targets[0]->mEstimate = states[1];
        operations.push_back({"score", [this, target = targets[0]] {
                                  return cv::Mat(1, 1, CV_64F,
                                                 cv::Scalar(loss.computeNCC(target, camera, 0)));
                              }});
    }

    /// From client memory and back, through a filter.
    void addUploadedFlip() {
        operations.push_back({"uploaded flip", [this] {
                                  TextureGpu source(camera, GL_RGB8, kRectangle);
                                  TextureGpu result(source.width(), source.height(), GL_UNSIGNED_BYTE, GL_RGB,
                                                    GL_RGB8, kRectangle);
                                  flip.prepareExecution(source, result);
                                  flip.execute();
                                  Image image(kWidth, kHeight, Image::BGR, Image::DEPTH_8U);
                                  glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);
                                  result.download(image);
                                  return image.mat().clone();
                              }});
    }

    void addHandDetection() {
        const auto truth = posedState(*hand, handStage.warp, {30, 20, -40, 60, -6, -2, 1, 5, 8});
        handImage.mat() = cv::Scalar::all(70);
        paintSkin(handImage.mat(), *hand->mShapeAppearance, handStage.warp, *truth->pose(), 0);
        operations.push_back({"hand model", [this] {
                                  const detector::HandDetector modelOnly(&handStage.warp, 0, &handStage.scene,
                                                                         handStage.models, nullptr);
                                  return modelOnly.mModelMaskImage.mat().clone();
                              }});
        operations.push_back({"hand detection", [this] {
                                  models::TargetList found;
                                  detector.detect(handImage, {}, found);
                                  return detector.mMaskImage.mat().clone();
                              }});
    }

    /// What an operation gives, or nothing if it throws.
    static cv::Mat resultOf(const Operation& operation) {
        cv::Mat result;
        const auto run = [&] {
            try {
                result = operation.run();
            } catch (const std::exception&) {
                result = cv::Mat();
            }
        };
        outputOf([&] { errorsOf(run); });
        cvprocess::GlFbo::disable();
        return result;
    }

    std::vector<ForeignState> foreignStates() {
        const GLint lastUnit = glInteger(GL_MAX_TEXTURE_UNITS) - 1;
        GLfloat pointSizeMax = 0.0f;
        glGetFloatv(GL_POINT_SIZE_MAX, &pointSizeMax);
        return {
            {"depth range", [] { glDepthRange(0.75, 0.25); }, [] { glDepthRange(0.0, 1.0); }},
            {"clip planes", [] { enableClipPlanes(true); }, [] { enableClipPlanes(false); }},
            {"polygon stipple",
             [] {
                 GLubyte chequer[128];
                 for (std::size_t i = 0; i < sizeof chequer; ++i) {
                     chequer[i] = i / 4 % 2 ? 0x55 : 0xaa;  // rows of 4 bytes
                 }
                 glPolygonStipple(chequer);
                 glEnable(GL_POLYGON_STIPPLE);
             },
             [] { glDisable(GL_POLYGON_STIPPLE); }},
            {"rasterizer discard", [] { glEnable(GL_RASTERIZER_DISCARD); },
             [] { glDisable(GL_RASTERIZER_DISCARD); }},
            {"texture-coordinate generation", [] { enableTextureGeneration(true); },
             [] { enableTextureGeneration(false); }},
            {"pixel transfer", [] { setPixelTransfer(0.5f, 0.25f); }, [] { setPixelTransfer(1.0f, 0.0f); }},
            {"polygon offset of lines and points",
             [] {
                 glPolygonOffset(-8.0f, -8.0f);
                 glEnable(GL_POLYGON_OFFSET_LINE);
                 glEnable(GL_POLYGON_OFFSET_POINT);
             },
             [] {
                 glPolygonOffset(0.0f, 0.0f);
                 glDisable(GL_POLYGON_OFFSET_LINE);
                 glDisable(GL_POLYGON_OFFSET_POINT);
             }},
            {"point sprites",
             [] {
                 glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
                 glEnable(GL_POINT_SPRITE);
             },
             [] {
                 glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
                 glDisable(GL_POINT_SPRITE);
             }},
            {"point parameters", [] { setPointParameters(3.0f, 8.0f, 0.5f, 4.0f); },
             [pointSizeMax] { setPointParameters(0.0f, pointSizeMax, 1.0f, 1.0f); }},
            {"1-D texture", [this] { enableOnUnit(1, GL_TEXTURE_1D, line.id(), true); },
             [this] { enableOnUnit(1, GL_TEXTURE_1D, line.id(), false); }},
            {"3-D texture on the last unit",
             [this, lastUnit] { enableOnUnit(lastUnit, GL_TEXTURE_3D, volume.id(), true); },
             [this, lastUnit] { enableOnUnit(lastUnit, GL_TEXTURE_3D, volume.id(), false); }},
            {"cube map", [this] { enableOnUnit(0, GL_TEXTURE_CUBE_MAP, cube.id(), true); },
             [this] { enableOnUnit(0, GL_TEXTURE_CUBE_MAP, cube.id(), false); }},
            {"colour sum",
             [] {
                 glSecondaryColor3f(0.0f, 0.5f, 0.0f);
                 glEnable(GL_COLOR_SUM);
             },
             [] {
                 glSecondaryColor3f(0.0f, 0.0f, 0.0f);
                 glDisable(GL_COLOR_SUM);
             }},
            {"other lights", [] { enableOtherLights(true); }, [] { enableOtherLights(false); }},
            {"spot light 0", [] { setSpotLight0(10.0f, 3.0f); }, [] { setSpotLight0(180.0f, 1.0f); }},
            {"two-sided lighting", [] { setTwoSidedLighting(true); }, [] { setTwoSidedLighting(false); }},
            {"unclamped vertex colours", [] { glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE); },
             [] { glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_TRUE); }},
            {"first provoking vertex", [] { glProvokingVertex(GL_FIRST_VERTEX_CONVENTION); },
             [] { glProvokingVertex(GL_LAST_VERTEX_CONVENTION); }},
        };
    }

    RandomImage camera{kWidth, kHeight, Image::BGR, Image::DEPTH_8U, 2};
    output::LossDetect loss{&warp, &renderer};

    Stage handStage;
    models::ObjModel* hand = handStage.addModel(handMesh(), handPose());
    detector::HandDetector detector{&handStage.warp, 0, &handStage.scene, handStage.models, nullptr};
    FilledImage handImage{640, 480, Image::BGR};

    core::gl::Texture line = blueTexture(GL_TEXTURE_1D);
    core::gl::Texture volume = blueTexture(GL_TEXTURE_3D);
    core::gl::Texture cube = blueTexture(GL_TEXTURE_CUBE_MAP);
};

TEST_F(ApplicationState, ChangesNoGpuResult) {
    std::vector<cv::Mat> clean;
    for (const Operation& operation : operations) {
        clean.push_back(resultOf(operation));
        ASSERT_FALSE(clean.back().empty()) << operation.name;
    }

    for (const ForeignState& state : foreignStates()) {
        std::vector<std::string> changed;
        for (std::size_t i = 0; i < operations.size(); ++i) {
            state.set();
            const cv::Mat result = resultOf(operations[i]);
            state.undo();
            if (result.size() != clean[i].size() || maxDifference(result, clean[i]) != 0) {
                changed.push_back(operations[i].name);
            }
        }
        EXPECT_THAT(changed, ::testing::IsEmpty()) << "after setting the " << state.name;
        ASSERT_EQ(glGetError(), GLenum{GL_NO_ERROR}) << state.name;
    }
}

}  // namespace
}  // namespace velnor::tests
