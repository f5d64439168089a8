// Samples the visible contours of two models, one of which hides part of the other.

#include <string>

#include <velnor/modelprojection/GLRenderer.h>
#include <velnor/modelprojection/VisibilityCheck.h>
#include <velnor/output/Output.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "common/Example.h"
#include "common/Shapes.h"

using namespace velnor;
using core::cvdata::Image;
using modelprojection::GLRenderer;
using modelprojection::VisibilityCheck;

// Poses a step and a ball so that the ball covers part of the step, samples the visible contours
// of both, and draws the samples into a rendering of the same scene. Models, states and sample
// lists run in one order, step at 0 and ball at 1, so one index serves them all. The last part
// checks the ball's samples by geometry alone, without a reference picture.
int main(int argc, char** argv) {
    examples::Example example(argc, argv, "Contour samples and normals of a ball in front of a step");

    constexpr double kRadius = 55.0;
    constexpr int kSamplesAsked = 120;  // per model
    const core::cvdata::RigidPose3d rigid;
    const auto step = examples::makeModel(
        0, examples::painted(examples::step(150), examples::plainColour(0.25, 0.35, 0.55)), rigid);
    const auto ball = examples::makeModel(
        1, examples::painted(examples::sphere(kRadius, 48, 24), examples::plainColour(0.55, 0.3, 0.2)),
        rigid);
    models::ModelList models = {step.get(), ball.get()};
    modelprojection::GLScene scene(models, nullptr);
    scene.init();

    input::ImageSensor camera(640, 480, 800.0);
    std::vector<input::ImageSensor*> cameras = {&camera};
    modelprojection::Warp warp(cameras);
    // The first three numbers are the position in millimetres: the ball at depth 400 stands 160 in
    // front of the step at 560.
    const core::StateList states = {examples::posedState(*step, warp, {-45, -20, 560, 25, 35, 8}),
                                    examples::posedState(*ball, warp, {60, 35, 400, 60, 0, 20})};

    VisibilityCheck visibility(models, &warp, &scene, 0);
    visibility.setParameter<int>(VisibilityCheck::MAX_SAMPLE_POINTS, kSamplesAsked);
    visibility.init();
    visibility.sampleVisContourPoints(states, models);
    visibility.sampleLists()[0]->mUpToDate = false;  // asks for another sampling, as after a new pose
    example.time("one sampling", [&] { visibility.sampleVisContourPoints(states, models); });

    Image image(640, 480, Image::BGR, Image::DEPTH_8U);
    std::vector<int> allLinks = {-1, -1};
    GLRenderer(&warp, &scene)
        .drawObjectsIntoImage(states, models, 0, allLinks, image, GLRenderer::DRAW_FACES_LIT,
                              GLRenderer::HIDDEN_SHOWN, nullptr, false);
    const CvScalar colours[] = {cvScalar(120, 255, 120), cvScalar(80, 230, 255)};
    for (std::size_t i = 0; i < states.size(); ++i) {
        auto& samples = *visibility.sampleLists()[i];
        output::Output::drawPose(image, samples, warp, *states[i]->pose(), 2, colours[i], true, true, 0);
        const std::string model = i == 0 ? "step" : "ball";
        // Passes from 84 valid samples on, as 120 is what is asked for and not a promise.
        example.atLeast("samples on the " + model + ", of " + std::to_string(kSamplesAsked) + " asked for",
                        samples.mNofValidPoints, kSamplesAsked - 36);
    }
    example.save("contour_samples.png", image.mat());

    // On a ball's silhouette, the ray from the camera is at right angles to the radius.
    math::Transform cameraFromBall;
    // The transform leads from the ball's coordinates to the camera's, so its translation is the
    // ball's centre seen from the camera.
    warp.getPoseCameraT(*states[1]->pose(), cameraFromBall, 0, 0);
    const cv::Vec3d centre(cameraFromBall.translation().data());
    double worst = 0.0;
    for (const auto& edge : visibility.sampleLists()[1]->mEdges) {
        for (const auto* point : edge.points) {
            const cv::Vec3d ray = cv::normalize(cv::Vec3d((cameraFromBall * point->modelPoint).data()));
            // With a ray of length 1, the cross product's length is the distance from the centre
            // to the line of sight. The centre is about 406 away, so a ray 7.8 degrees off it
            // gives 406 * 0.1355 = 55, the radius, and a ray through the centre gives 0.
            worst = std::max(worst, std::abs(cv::norm(ray.cross(centre)) - kRadius));
        }
    }
    example.limit("ball's samples from its silhouette (mm)", worst, 0.5);
    return example.exitCode();
}
