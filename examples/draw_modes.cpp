// Renders a textured model in all eight draw modes, and goes back from a pixel to the model's surface.

#include <cmath>

#include <velnor/modelprojection/GLRenderer.h>
#include <velnor/modelprojection/WarpBack.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "common/Example.h"
#include "common/Shapes.h"

using namespace velnor;
using core::cvdata::Image;
using modelprojection::GLRenderer;
using modelprojection::GLScene;

// Renders one posed model into the same image again and again, once per tile of the sheet, and
// then tests the way back from image to model. For that, a known surface point is projected to a
// pixel, and the pixel is cast back onto the surface. The two directions share the warp, the pose
// and the scene, so the point must return to where it started.
int main(int argc, char** argv) {
    examples::Example example(argc, argv,
                              "A textured model in every draw mode, and a pixel traced back to it");

    const auto model = examples::makeModel(0, examples::painted(examples::step(100), examples::colourChart()),
                                           core::cvdata::RigidPose3d());
    models::ModelList models = {model.get()};
    GLScene scene(models, nullptr);
    // The window gets the size of the camera image below, 320 x 240, and gets it before init().
    scene.setParameter<int>(GLScene::WINDOW_WIDTH, 320);
    scene.setParameter<int>(GLScene::WINDOW_HEIGHT, 240);
    scene.init();

    input::ImageSensor camera(320, 240, 500.0);
    std::vector<input::ImageSensor*> cameras = {&camera};
    modelprojection::WarpBack warp(cameras, scene);
    const core::StateList states = {examples::posedState(*model, warp, {0, -8, 400, 25, 35, 8})};
    std::vector<int> allLinks = {-1};

    GLRenderer renderer(&warp, &scene);
    Image image(320, 240, Image::BGR, Image::DEPTH_8U);
    const auto draw = [&](GLRenderer::DrawMode mode,
                          GLRenderer::HiddenMode hidden = GLRenderer::HIDDEN_SHOWN) {
        renderer.drawObjectsIntoImage(states, models, 0, allLinks, image, mode, hidden, nullptr, false);
        // Without the copy, all tiles would share the pixels of `image` and show the last
        // rendering.
        return image.mat().clone();
    };
    // Nine tiles for eight modes, as the edges appear both with and without their hidden parts.
    example.save("draw_modes.png",
                 examples::contactSheet(
                     {{"nothing", draw(GLRenderer::DRAW_NOTHING)},
                      {"points", draw(GLRenderer::DRAW_POINTS)},
                      {"edges", draw(GLRenderer::DRAW_EDGES)},
                      {"edges, hidden removed", draw(GLRenderer::DRAW_EDGES, GLRenderer::HIDDEN_REMOVED)},
                      {"flat", draw(GLRenderer::DRAW_FACES_FLAT)},
                      {"lit", draw(GLRenderer::DRAW_FACES_LIT)},
                      {"textured, lit", draw(GLRenderer::DRAW_TEXTURED_LIT)},
                      {"textured", draw(GLRenderer::DRAW_TEXTURED)},
                      {"outline", draw(GLRenderer::DRAW_OUTLINE)}},
                     3));
    example.time("one textured rendering", [&] { draw(GLRenderer::DRAW_TEXTURED_LIT); });

    // The step is 100 wide and centred, so its front plane is z = -50, and x and y stay within 50
    // of the middle. The last 1 marks a position, to which the translation applies.
    const math::Vector4 onFrontFace(-20, 25, -50, 1);
    math::Vector2 pixel;
    warp.warpPoint(*states[0]->pose(), onFrontFace, pixel, nullptr, 0, 0);

    math::Vector4 hit;
    math::Vector4 normal;
    // These lists hold addresses: the results land in `hit` and `normal`, which must outlive the
    // call. Each list has one entry per pixel, so a second pixel needs a second entry in all five.
    std::vector<math::Vector2*> pixels = {&pixel};
    std::vector<math::Vector4*> hits = {&hit};
    std::vector<math::Vector4*> normals = {&normal};
    std::vector<int> targetIds = {-1};
    std::vector<int> linkIds = {-1};
    example.time("first back-projection, with its set-up", [&] {
        warp.backWarpPoints(states, models, {0}, pixels, hits, normals, targetIds, linkIds, 0);
    });
    // This holds only while no other face hides the chosen point, since a pixel leads back to the
    // surface seen there. Another pose or point must keep it in view.
    example.compare("surface point x (mm)", hit[0], onFrontFace[0], 1.0);
    example.compare("surface point y (mm)", hit[1], onFrontFace[1], 1.0);
    example.compare("surface point z (mm)", hit[2], onFrontFace[2], 1.0);
    return example.exitCode();
}
