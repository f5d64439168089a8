// Contour sampling against one bare pass over the same scene.

#include <GL/glew.h>

#include <velnor/modelprojection/VisibilityCheck.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "Comparison.h"
#include "common/Context.h"

namespace velnor::benchmarks {
namespace {

using core::cvdata::TextureGpu;
using modelprojection::GLScene;
using modelprojection::VisibilityCheck;

/// A cube, or a ball of `divisions` x `divisions` faces, that fills about half of the image's height.
struct Scene : examples::Stage {
    explicit Scene(int divisions) {
        // Zero stands for the cube; 100 divisions give a ball of 100 x 100 = 10,000 faces.
        const examples::Mesh mesh =
            divisions == 0 ? examples::cube(130) : examples::sphere(100, divisions, divisions);
        place(addModel(mesh, core::cvdata::RigidPose3d()), {10, -5, 500, 25, 35, 8});
    }
};

template <int Divisions>
void sampleContour(benchmark::State& run) {
    Scene scene(Divisions);
    VisibilityCheck check(scene.models, &scene.warp, &scene.scene, 0);
    check.init();
    // The first sampling runs before the timed loop, which keeps one-time set-up out of the
    // result.
    check.sampleVisContourPoints(scene.states, scene.stateModels);
    for ([[maybe_unused]] auto _ : run) {
        // Neither the pose nor the model changes between rounds, so the flag is cleared to keep
        // the list from counting as current.
        check.sampleLists()[0]->mUpToDate = false;
        check.sampleVisContourPoints(scene.states, scene.stateModels);
    }
}

template <int Divisions>
void clearAndFill(benchmark::State& run) {
    Scene scene(Divisions);
    // The colour target holds unsigned integers, so the fragment shader writes a uvec4 and the
    // clear colour is set through the integer call below.
    const TextureGpu colour(640, 480, GL_UNSIGNED_INT, GL_RGBA_INTEGER_EXT, GL_RGBA32UI_EXT, GL_TEXTURE_2D);
    const TextureGpu depth(640, 480, GL_FLOAT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT24, GL_TEXTURE_2D);
    cvprocess::GlFbo fbo;
    fbo.attachTexture(GL_TEXTURE_2D, colour.getTexId(), GL_COLOR_ATTACHMENT0_EXT, 0, 0);
    fbo.attachTexture(GL_TEXTURE_2D, depth.getTexId(), GL_DEPTH_ATTACHMENT_EXT, 0, 0);
    const cvprocess::GlFbo::Binding binding(fbo);

    core::gl::setDefaultDrawState();
    glUseProgram(scene.scene.gpuStdShaders().getGlShaderMgr()->buildProgram(
        "fill",
        {{GL_VERTEX_SHADER, "void main() { gl_Position = ftransform(); }"},
         {GL_FRAGMENT_SHADER,
          "#extension GL_EXT_gpu_shader4 : enable\n"
          "varying out uvec4 colour;\n"
          "void main() { colour = uvec4(0u); }"}},
        "colour"));
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColorIuiEXT(0, 0, 0, 1);
    scene.scene.setOpenGlProjection(scene.states, scene.stateModels, scene.cameras[0], 0, scene.links);

    const auto pass = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.scene.renderScene(scene.states, scene.stateModels, GLScene::RENDER_FACES, 0, scene.links,
                                nullptr);
        // Waits for the GPU to finish; otherwise the wall time would cover little more than
        // handing over the commands.
        glFinish();
    };
    pass();  // the driver compiles at the first draw
    for ([[maybe_unused]] auto _ : run) {
        pass();
    }
}

const Comparison kCube("contour_cube", 4.0, sampleContour<0>, clearAndFill<0>);
const Comparison k10k("contour_10k", 4.0, sampleContour<100>, clearAndFill<100>);
// Both sides sample contours here: 200 x 200 = 40,000 faces against 10,000. Work linear in the
// faces gives a ratio of 4, and the limit of 4.4 leaves a tenth on top.
const Comparison kGrowth("contour_growth", 4.4, sampleContour<200>, sampleContour<100>);

}  // namespace
}  // namespace velnor::benchmarks
