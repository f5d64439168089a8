/*
 * Builds a list of named, repeatable calls that render, filter, count, sample or detect, and that
 * hand back their findings as a cv::Mat for a test to compare. The constructors place the models
 * and append closures to the list; nothing in it runs until a test calls `run`. The closures
 * capture `this` and share the scene, textures, renderer and filters, so the fixture must stay in
 * place while they are in use. An entry also names the state that the call may leave changed,
 * which a draw derives from its modes through leftAsDrawn(). The derived fixture adds its own
 * entries after those of the base.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velnor/core/cvdata/features/ColourHist2d.h>
#include <velnor/cvprocess/gpuStdShaders/ColorHistShader.h>
#include <velnor/cvprocess/gpuStdShaders/GRAY2Sobel.h>
#include <velnor/cvprocess/gpuStdShaders/PixelCount.h>
#include <velnor/cvprocess/gpuStdShaders/Xor.h>
#include <velnor/detector/HandDetector.h>
#include <velnor/modelprojection/VisibilityCheck.h>
#include <velnor/output/LossDetect.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "Picking.h"
#include "common/Hand.h"
#include "support/GlTest.h"
#include "support/Images.h"
#include "support/Matrices.h"

namespace velnor::tests {

/// Every kind of GPU operation of the libraries on one small scene, each returning what it found.
namespace gpu_operations {

using namespace examples;
using core::cvdata::RigidPose3d;
using core::cvdata::TextureGpu;
using modelprojection::GLRenderer;
using modelprojection::VisibilityCheck;

// A packed row of 222 three-byte pixels takes 666 bytes, which is not a multiple of 4, the default
// row alignment of OpenGL pixel transfers.
constexpr int kWidth = 222;
constexpr int kHeight = 150;
// Rectangle textures are addressed in texels rather than from 0 to 1, so a texture and the shader
// that samples it must agree on this target.
constexpr GLenum kRectangle = GL_TEXTURE_RECTANGLE_ARB;

// An aggregate, filled by position in the calls to push_back, so the order of the fields matters
// and a new one belongs at the end with a default.
struct Operation {
    std::string name;
    std::function<cv::Mat()> run;
    /// What the operation promises to leave as it set it, by the names of the application's state.
    std::vector<std::string> leaves = {};
    /// Whether it counts samples with occlusion queries of its own.
    bool queriesSamples = false;
    cv::Mat alone = {};
};

/// The application's state that the renderer leaves as a draw set it, by its table of draw modes: the
/// background quad sets colour and front faces, the hidden-surface pass colour and both sides, and the modes
/// what their set-up names.
inline std::vector<std::string> leftAsDrawn(int mode, int hidden, bool background) {
    // With HIDDEN_SHOWN and no background, mode 5 gives the back polygon mode alone, mode 3 adds
    // the current colour, mode 7 gives all three names, and mode 6 none. A background adds the
    // colour to any mode, and HIDDEN_REMOVED adds both the colour and the back polygon mode.
    const bool removed = hidden == GLRenderer::HIDDEN_REMOVED;
    const bool colour = background || removed || mode == 1 || mode == 2 || mode == 3 || mode == 7;
    const bool backFaces = removed || (mode >= 1 && mode <= 5) || mode == 7;
    const bool width = mode == 2 || mode == 7;
    std::vector<std::string> kept;
    // The first pair fixes the element type for the braced ones after it, and the names come out
    // in this order.
    for (const auto& [isKept, name] :
         {std::pair{colour, "current colour"}, {backFaces, "back polygon mode"}, {width, "line width"}}) {
        if (isKept) {
            kept.emplace_back(name);
        }
    }
    return kept;
}

// GlTest comes first among the bases, so it is constructed before the stage and the textures, and
// destroyed after them.
struct GpuOperations : GlTest, Stage {
    GpuOperations() : Stage({{kWidth, kHeight, 300.0}}) {
        // The first has no material, and would show that of whatever was drawn last.
        place(addModel(cube(60), RigidPose3d()), {50, 20, 450, -30, 20, 0});
        place(addModel(painted(step(90), colourChart()), RigidPose3d()), {-20, -8, 400, 25, 35, 8});
        place(addModel(painted(sheet(40, 40), plainColour(1, 0, 0)), RigidPose3d()),
              {-90, 40, 380, 0, 160, 0});
        addRenderings();
        addFilters();
        addSampling(false);
        addSampling(true);
        operations.push_back({"back-projection", [this] {
                                  // Made anew in each run, so that points of an earlier run do not
                                  // add up.
                                  Picking picking(pixelGrid(kWidth, kHeight, 61));
                                  picking.run(warpBack, *this, 0);
                                  cv::Mat points;
                                  for (const math::Vector4& point : picking.points) {
                                      // Appends below the rows already there; with no points the
                                      // result stays an empty matrix.
                                      points.push_back(matOf(point));
                                  }
                                  return points;
                              }});
    }

    void addRenderings() {
        // Counts in int because an enumeration has no increment, and includes the last mode.
        for (int mode = GLRenderer::DRAW_NOTHING; mode <= GLRenderer::DRAW_OUTLINE; ++mode) {
            for (const auto hidden : {GLRenderer::HIDDEN_SHOWN, GLRenderer::HIDDEN_REMOVED}) {
                // Mode and hidden mode are captured by value, as the closure outlives the loop.
                const auto draw = [this, mode, hidden] {
                    Image image(kWidth, kHeight, Image::BGR, Image::DEPTH_8U);
                    // The background alternates with the parity of the mode: where `hidden` is 0,
                    // mode 2 gets the photo and mode 3 does not, and where it is 1 the reverse.
                    renderer.drawObjectsIntoImage(states, stateModels, 0, links, image,
                                                  GLRenderer::DrawMode(mode), hidden,
                                                  mode % 2 == hidden ? &photo : nullptr, false);
                    // Copying a cv::Mat shares its pixels, so the clone gives the result its own
                    // before `image` ends.
                    return image.mat().clone();
                };
                // The last argument of leftAsDrawn() repeats the condition under which the draw
                // gets a background; the two must change together.
                operations.push_back({cv::format("draw mode %d, hidden mode %d", mode, hidden), draw,
                                      leftAsDrawn(mode, hidden, mode % 2 == hidden)});
            }
        }
    }

    void addFilters() {
        // Takes any number of sources, one for the flip and two for the xor, and passes the result
        // texture last. It captures nothing, so the operations can hold copies of it.
        const auto filtered = [](cvprocess::GpuStdShaders& filter, auto&... sources) {
            TextureGpu result(FilledImage(kWidth, kHeight, Image::RGB), GL_RGB8, kRectangle);
            filter.prepareExecution(sources..., result);
            filter.execute();
            return texelsOf(result, CV_8UC3);
        };
        operations.push_back({"flip", [this, filtered] { return filtered(flip, photo); }});
        operations.push_back({"xor", [this, filtered] { return filtered(exclusiveOr, photo, black); }});
        operations.push_back({"sobel", [this] {  // signed gradients, drawn into floats and read back
                                  // A normalised 8-bit texture holds values from 0 to 1 and would
                                  // clamp the negative gradients.
                                  TextureGpu gradients(kWidth, kHeight, GL_FLOAT, GL_RGBA, GL_RGBA32F_ARB,
                                                       kRectangle);
                                  return downloaded(sobel, photo, gradients,
                                                    Image(kWidth, kHeight, Image::RGBA, Image::DEPTH_32F));
                              }});
        operations.push_back({"count", [this] {
                                  counter.prepareExecution(photo, integers);
                                  counter.execute();
                                  // A double holds the count exactly, as it cannot exceed the 222
                                  // x 150 = 33300 pixels of the photo by enough to matter.
                                  return cv::Mat(1, 1, CV_64F, cv::Scalar(counter.getCount()));
                              }});
        operations.push_back({"histogram", [this] {
                                  core::cvdata::ColourHist2d cells(8, 8, 8);
                                  histogram.prepareExecution(photo, black, floats);
                                  histogram.execute();
                                  // The histogram has to be fetched after the execution, into
                                  // cells that are local to the run; hence the clone below.
                                  histogram.copyHistoFromGPU(cells);
                                  return matOf(cells.data()).clone();
                              }});
    }

    /// Runs a filter from `source` into `result`, and reads the result from the filter's frame buffer into
    /// `image`, in the layout that `image` has.
    static cv::Mat downloaded(cvprocess::GpuStdShaders& filter, TextureGpu& source, TextureGpu& result,
                              Image image) {
        filter.prepareExecution(source, result);
        filter.execute();
        // Applies to the frame buffer bound for reading, so it relies on execute() leaving the
        // filter's bound, and must come before the download.
        glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);
        result.download(image);
        return image.mat().clone();
    }

    void addSampling(bool silhouetteOnly) {
        // Shared because std::function needs a closure that can be copied. The check is set up
        // once here and lives as long as its operation.
        const auto check = std::make_shared<VisibilityCheck>(models, &warp, &scene, 0);
        check->setParameter<bool>(VisibilityCheck::SILHOUETTE_EDGES_ONLY, silhouetteOnly);
        check->init();
        const auto sample = [this, check] {
            check->sampleVisContourPoints(states, stateModels);
            cv::Mat pixels;
            for (const auto& list : check->sampleLists()) {
                // Clears the flag so that a repeated run does not find the list marked as current
                // from this one.
                list->mUpToDate = false;
                for (const auto& edge : list->mEdges) {
                    for (const auto* point : edge.points) {
                        pixels.push_back(matOf(point->screenPoint));
                    }
                }
            }
            return pixels;
        };
        // The empty list is written out because `queriesSamples` follows `leaves` in the
        // aggregate.
        operations.push_back({silhouetteOnly ? "silhouettes" : "contours", sample, {}, true});
    }

    // Drawn at random once per fixture and used just as an input, so repeated runs start from the
    // same pixels.
    TextureGpu photo{RandomImage(kWidth, kHeight, Image::RGB), GL_RGB8, kRectangle};
    TextureGpu black{FilledImage(kWidth, kHeight, Image::RGB), GL_RGB8, kRectangle};
    TextureGpu integers{kWidth, kHeight, GL_UNSIGNED_INT, GL_RGBA, GL_RGBA32UI_EXT, kRectangle};
    TextureGpu floats{kWidth, kHeight, GL_FLOAT, GL_RGBA, GL_RGBA32F_ARB, kRectangle};
    // Shared by the plain and the uploaded flip, which is why each run prepares it again with its
    // own textures.
    cvprocess::FlipV flip;
    cvprocess::Xor exclusiveOr;
    cvprocess::GRAY2Sobel sobel;
    cvprocess::PixelCount counter;
    cvprocess::ColorHistShader histogram{nullptr, nullptr};
    GLRenderer renderer{&warp, &scene};
    modelprojection::WarpBack warpBack{sensors, scene};
    // Declared last, so the closures and the visibility checks they own are destroyed before the
    // other members here.
    std::vector<Operation> operations;
};

/// GpuOperations and those of the output and detector libraries: the score, a flip from client memory and
/// back, the hand detector's constructor, which renders its model, and a hand detection on a camera of its
/// own, of a hand in front of a grey wall.
struct EveryGpuOperation : GpuOperations {
    EveryGpuOperation() {
        addScore();
        addUploadedFlip();
        addHandDetection();
    }

    void addScore() {
        models::TargetList targets;
        stateModels[1]->addNewTargets(1, targets);
        // Model and state are taken at the same index, so the score is for the model at its own
        // pose.
        targets[0]->mEstimate = states[1];
        // The closure copies the element, since the list ends with this method.
        operations.push_back({"score",
                              [this, target = targets[0]] {
                                  return cv::Mat(1, 1, CV_64F,
                                                 cv::Scalar(loss.computeNCC(target, camera, 0)));
                              },
                              leftAsDrawn(5, 0, false)});
    }

    /// From client memory and back, through a filter.
    void addUploadedFlip() {
        operations.push_back({"uploaded flip", [this] {
                                  // The texture is created inside the run, so that the upload is
                                  // part of the operation.
                                  TextureGpu source(camera, GL_RGB8, kRectangle);
                                  TextureGpu result(source.width(), source.height(), GL_UNSIGNED_BYTE, GL_RGB,
                                                    GL_RGB8, kRectangle);
                                  return downloaded(flip, source, result,
                                                    Image(kWidth, kHeight, Image::BGR, Image::DEPTH_8U));
                              }});
    }

    void addHandDetection() {
        const auto truth = posedState(*hand, handStage.warp, {30, 20, -40, 60, -6, -2, 1, 5, 8});
        // Must come before the hand is painted, as it overwrites the whole image.
        handImage.mat() = cv::Scalar::all(70);
        paintSkin(handImage.mat(), *hand->mShapeAppearance, handStage.warp, *truth->pose(), 0);
        operations.push_back({"hand model",
                              [this] {
                                  // Constructed in each run, because the constructor is the
                                  // operation; the mask is cloned before the detector ends.
                                  const detector::HandDetector modelOnly(&handStage.warp, 0, &handStage.scene,
                                                                         handStage.models, nullptr);
                                  return modelOnly.mModelMaskImage.mat().clone();
                              },
                              leftAsDrawn(3, 0, false)});
        operations.push_back({"hand detection", [this] {
                                  models::TargetList found;
                                  detector.detect(handImage, {}, found);
                                  // Cloned because the detector is a member that later runs use
                                  // again; the targets found are dropped.
                                  return detector.mMaskImage.mat().clone();
                              }});
    }

    RandomImage camera{kWidth, kHeight, Image::BGR, Image::DEPTH_8U, 2};
    output::LossDetect loss{&warp, &renderer};

    Stage handStage;
    // The initialiser adds the model to the stage, so this has to stay after `handStage` and
    // before `detector`, whose constructor is given the stage's models.
    models::ObjModel* hand = handStage.addModel(handMesh(), handPose());
    detector::HandDetector detector{&handStage.warp, 0, &handStage.scene, handStage.models, nullptr};
    FilledImage handImage{640, 480, Image::BGR};
};

}  // namespace gpu_operations
}  // namespace velnor::tests
