// The renderer and the back-projection against the same drawing in bare OpenGL.

#include <GL/glew.h>

#include <cmath>

#include <velnor/math/Units.h>
#include <velnor/modelprojection/WarpBack.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "Comparison.h"
#include "common/Context.h"

namespace velnor::benchmarks {
namespace {

using core::cvdata::Image;
using core::cvdata::TextureGpu;
using modelprojection::GLRenderer;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kFocalLength = 600.0;
// The ball's outline has a radius of 600 * 100 / sqrt(350^2 - 100^2), about 179 pixels, so it
// covers some 358 of the 480 rows. backProject depends on this, so check its pixel range when the
// radius, distance or focal length changes.
constexpr double kRadius = 100.0;
constexpr double kDistance = 350.0;
constexpr double kTiltDeg = 30.0;

/// A sphere of 10,000 faces that fills most of the image's height.
examples::Mesh ball() {
    return examples::sphere(kRadius, 100, 100);
}

/// Built once: compiling its lists takes far longer than a run.
examples::Stage& ballStage() {
    static examples::Stage* const stage = [] {  // never destroyed, because the context goes first
        auto* made = new examples::Stage({{kWidth, kHeight, kFocalLength}});
        made->place(made->addModel(ball(), core::cvdata::RigidPose3d()), {0, 0, kDistance, kTiltDeg, 0, 0});
        return made;
    }();
    return *stage;
}

template <Image::ColorChannels Channels>
void renderIntoImage(benchmark::State& run) {
    examples::Stage& stage = ballStage();
    GLRenderer renderer(&stage.warp, &stage.scene);
    Image image(kWidth, kHeight, Channels, Image::DEPTH_8U);
    const auto draw = [&] {
        renderer.drawObjectsIntoImage(stage.states, stage.stateModels, 0, stage.links, image,
                                      GLRenderer::DRAW_FACES_FLAT, GLRenderer::HIDDEN_SHOWN, nullptr, false);
    };
    // An untimed first draw, so that work done only once stays out of the result.
    draw();
    for ([[maybe_unused]] auto _ : run) {
        draw();
    }
}

void backProject(benchmark::State& run) {
    constexpr int kPoints = 1000;
    examples::Stage& stage = ballStage();
    // Sized up front because the lists below keep pointers to the elements; growing a vector later
    // would leave those pointers dangling.
    std::vector<math::Vector2> pixels(kPoints);
    std::vector<math::Vector4> points(kPoints), normals(kPoints);
    std::vector<math::Vector2*> pixelList;
    std::vector<math::Vector4*> pointList, normalList;
    cv::RNG random(1);
    for (int k = 0; k < kPoints; ++k) {  // all of them hits
        // The offsets reach at most 120 pixels in each direction, so the farthest pixel is 120 *
        // sqrt(2), about 170, from the centre and still inside the outline of about 179.
        pixels[k] = {kWidth / 2.0 + random.uniform(-120, 120), kHeight / 2.0 + random.uniform(-120, 120)};
        pixelList.push_back(&pixels[k]);
        pointList.push_back(&points[k]);
        normalList.push_back(&normals[k]);
    }
    std::vector<int> targetIds(kPoints, -1), linkIds(kPoints);
    modelprojection::WarpBack warp(stage.sensors, stage.scene);
    const auto pick = [&] {
        warp.backWarpPoints(stage.states, stage.stateModels, {0}, pixelList, pointList, normalList, targetIds,
                            linkIds, 0);
    };
    pick();
    for ([[maybe_unused]] auto _ : run) {
        pick();
    }
}

/// Draws the ball from a display list, flips it with a textured quad and reads it back in colour.
class BareRenderer {
public:
    // The textures, the depth buffer and the compiled ball are members and exist before this body
    // runs, so the OpenGL context has to be open by then.
    BareRenderer() {
        mFbo.bind();
        mFbo.attachTexture(kTarget, mDrawn.getTexId(), GL_COLOR_ATTACHMENT0_EXT, 0, 0);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mDepth.id());
        // The same size as the colour texture, as the framebuffer extension demands equal
        // dimensions of its attachments.
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, kWidth, kHeight);
        mFbo.attachRenderBuffer(mDepth.id(), GL_DEPTH_ATTACHMENT_EXT);
        mFlipFbo.attachTexture(kTarget, mFlipped.getTexId(), GL_COLOR_ATTACHMENT0_EXT, 0, 0);
        core::gl::setDefaultDrawState();
    }

    void render() {
        mFbo.bind();
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The vertical angle that matches the focal length: 2 * atan(240 / 600) is about 43.6
        // degrees. The ball spans depths from 250 to 450, and the margin of 0.1 keeps the near and
        // far planes from cutting it.
        gluPerspective(math::Units::toDeg(2 * std::atan2(kHeight / 2.0, kFocalLength)),
                       1.0 * kWidth / kHeight, kDistance - kRadius - 0.1, kDistance + kRadius + 0.1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Vertices are turned first and then moved away, since the last matrix call applies first.
        // OpenGL looks along negative z with y upwards; the half turn about x converts from a
        // camera that looks along positive z with y downwards, and the tilt is added to it.
        glTranslated(0, 0, -kDistance);
        glRotated(180 + kTiltDeg, 1, 0, 0);
        glEnable(GL_DEPTH_TEST);
        glCallList(mFaces.id());
        glDisable(GL_DEPTH_TEST);

        mFlipFbo.bind();
        core::gl::setFlatView(kWidth, kHeight, 0, kWidth, 0, kHeight);
        glBindTexture(kTarget, mDrawn.getTexId());
        glEnable(kTarget);
        // One rectangle runs from 0 to the height and the other from the height to 0, which
        // mirrors the picture vertically. glReadPixels delivers the bottom row first, while a
        // cv::Mat starts at the top.
        core::gl::drawQuad({0, 0, kWidth, kHeight}, {0, kHeight, kWidth, 0});
        glDisable(kTarget);
        // Blocks until both draws are complete, so the measured time includes the GPU's work.
        glReadPixels(0, 0, kWidth, kHeight, GL_BGR, GL_UNSIGNED_BYTE, mImage.data);
    }

private:
    static constexpr GLenum kTarget = GL_TEXTURE_RECTANGLE_ARB;

    // Runs only while the display list is compiled, so building the mesh and sending it vertex by
    // vertex cost nothing in render().
    static void drawFaces() {
        const examples::Mesh mesh = ball();
        for (const examples::Mesh::Polygon& polygon : mesh.polygons) {
            glBegin(GL_POLYGON);
            for (const int index : polygon.vertices) {
                glVertex3d(mesh.vertices[index].x, mesh.vertices[index].y, mesh.vertices[index].z);
            }
            glEnd();
        }
    }

    TextureGpu mDrawn{kWidth, kHeight, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, kTarget};
    TextureGpu mFlipped{kWidth, kHeight, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, kTarget};
    core::gl::RenderBuffer mDepth = core::gl::RenderBuffer::create();
    // Initialised after the textures and the depth buffer, in the order of declaration.
    core::gl::DisplayList mFaces = core::gl::compileList(drawFaces);
    cvprocess::GlFbo mFbo;
    cvprocess::GlFbo mFlipFbo;
    cv::Mat mImage = cv::Mat(kHeight, kWidth, CV_8UC3);
};

void bareRendering(benchmark::State& run) {
    // Must come before the renderer, whose member initialisers already call OpenGL.
    examples::openContextOnce();
    BareRenderer renderer;
    renderer.render();
    for ([[maybe_unused]] auto _ : run) {
        renderer.render();
    }
}

const Comparison kRenderImage("render_image", 1.25, renderIntoImage<Image::BGR>, bareRendering);
// The baseline still reads back three channels here, although the mask has only one.
const Comparison kRenderMask("render_mask", 1.25, renderIntoImage<Image::GREYSCALE>, bareRendering);
// Finding 1,000 surface points may take twice as long as one bare rendering with its read-back.
const Comparison kBackProject("back_project", 2.0, backProject, bareRendering);

}  // namespace
}  // namespace velnor::benchmarks
