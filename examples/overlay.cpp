// Marks a camera image up with a target's edges, frame, crosshair and score, and adds the band.

#include <velnor/output/Branding.h>
#include <velnor/output/LossDetect.h>
#include <velnor/output/Output.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "common/Example.h"
#include "common/Shapes.h"

using namespace velnor;
using core::cvdata::Image;
using modelprojection::GLRenderer;
using modelprojection::GLScene;
using output::Branding;
using output::Output;

// Renders a textured cube in a known pose to stand in for a camera image, scores that pose and a
// shifted one against it, and then marks the image up. Both targets belong to the same model and
// differ in their estimates. The order matters: the scores must be taken before anything is drawn,
// because all the marks go into the very image that is scored.
int main(int argc, char** argv) {
    examples::Example example(argc, argv, "A posed model with its frame, crosshair, score and band");

    input::ImageSensor camera(640, 480, 700.0);
    std::vector<input::ImageSensor*> cameras = {&camera};
    modelprojection::Warp warp(cameras);
    const auto model = examples::makeModel(0, examples::painted(examples::cube(110), examples::colourChart()),
                                           core::cvdata::RigidPose3d());
    models::ModelList models = {model.get()};
    GLScene scene(models, nullptr);
    scene.init();
    GLRenderer renderer(&warp, &scene);

    // The camera image: the model in its true pose, before a grey wall.
    const auto truth = examples::posedState(*model, warp, {0, -10, 450, 25, 35, 8});
    Image image(640, 480, Image::BGR, Image::DEPTH_8U);
    std::vector<int> allLinks = {-1};
    // A renderer of its own keeps the wall's colour apart from `renderer`, which the scoring uses.
    GLRenderer filming(&warp, &scene);
    filming.setParameter<std::vector<float>>(GLRenderer::BACKGROUND_COLOUR, {0.3f, 0.32f, 0.36f, 1.0f});
    filming.drawObjectsIntoImage({truth}, models, 0, allLinks, image, GLRenderer::DRAW_TEXTURED_LIT,
                                 GLRenderer::HIDDEN_SHOWN, nullptr, false);

    models::TargetList targets;
    model->addNewTargets(2, targets);
    targets[0]->mEstimate = truth;
    // Shifted by 45 in x and 20 in y at the same depth and rotation, which makes sqrt(45 * 45 + 20
    // * 20) = 49 mm.
    targets[1]->mEstimate = examples::posedState(*model, warp, {45, 10, 450, 25, 35, 8});
    output::LossDetect lossDetect(&warp, &renderer);
    const double score = lossDetect.computeNCC(targets[0], image, 0);
    // The image was rendered from this same model and state, so the score may miss 1 by no more
    // than 0.001.
    example.compare("score of the true pose", score, 1.0, 0.001);
    example.limit("score of a pose 5 cm away", lossDetect.computeNCC(targets[1], image, 0), 0.9);
    example.time("one score", [&] { lossDetect.computeNCC(targets[0], image, 0); });

    const CvScalar white = cvScalar(255, 255, 255);
    math::Vector3 origin(0, 0, 0);
    // From here on the image changes, and a score computed later would measure the marks as well.
    Output::drawPose(*targets[0], image, warp, 1, white, false, true, 0);
    Output::drawFrame3d(image, *truth, origin, camera);
    Output::drawCrossHair(image, warp, *truth->pose(), 2, white, 0);
    Output::drawBoxedTextAt(cv::format("score %.3f", score), &image, cvPoint(12, 12), 1.3, 5, 1,
                            cvScalar(30, 30, 30), white, cvScalar(0, 255, 0));
    Output::drawTextAt("camera 0", &image, cvPoint(14, 56), white, 1.0f, 1);
    // Comes last, so the band lies over the marks wherever they meet.
    Branding::superImpose(image, 0.5, "velnor", "model-based visual tracking", 0.6, Branding::LOGO_NARROW_A,
                          Branding::LOGO_WIDE, Branding::LOGO_NONE, Branding::LOGO_NARROW_B);
    example.save("overlay.png", image.mat());
    return example.exitCode();
}
