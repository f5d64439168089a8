/*
 * Hands camera indices that lie outside a two-camera sensor list to functions that take one, and
 * checks that they throw instead of reading past the list. A table pairs each function with a
 * lambda, and one loop runs the table with indices too high and too low. Around each call the loop
 * arms the pose with a pending increment, then checks that the pose data, its camera cache and the
 * GL bindings are as before. A second test covers functions that get only a pose and can therefore
 * judge an index only by the cameras cached in it.
 */
#include <functional>

#include <velnor/modelprojection/PoseEstimation.h>
#include <velnor/modelprojection/VisibilityCheck.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "Picking.h"
#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using namespace examples;
using core::cvdata::Image;
using core::cvdata::Pose;
using core::cvdata::TextureGpu;
using math::Vector2;
using math::Vector4;
using modelprojection::GLRenderer;
using modelprojection::GLScene;
using modelprojection::ModelProjectionException;

/// Two cameras and one cube in front of both.
struct CameraIndex : GlTest, Stage {
    // Indices 0 and 1 are valid here, so 2 is the first one past the end.
    CameraIndex() : Stage({{64, 48, 60.0}, {80, 60, 70.0}}) {
        place(addModel(cube(20), core::cvdata::RigidPose3d()), {0, 0, 300, 10, 20, 0});
        // The target is given the same state as the stage, so the overloads that take targets work
        // on the very pose that the test watches.
        models[0]->addNewTargets(1, targets);
        targets[0]->mCurrentStates = {states[0]};
    }

    Pose& pose() { return *states[0]->pose(); }

    models::TargetList targets;
    // These members take pointers and references to parts of Stage. That works because a base
    // class is constructed before the members and destroyed after them.
    GLRenderer renderer{&warp, &scene};
    modelprojection::WarpBack warpBack{sensors, scene};
    modelprojection::PoseEstimation estimation{&warp};
};

TEST_F(CameraIndex, OutsideTheSensorListIsRefusedBeforeAnythingChanges) {
    std::vector<double> u(1), v(1);
    std::vector<std::vector<double>> du(1), dv(1);
    double a, b, c, d, e;
    math::Transform T;
    Vector2 pixel;
    const math::Matrix X3(3, 4), x2(2, 4);
    Image image(64, 48, Image::RGB, Image::DEPTH_8U);
    TextureGpu output(64, 48, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, GL_TEXTURE_RECTANGLE_ARB);
    const core::gl::Query query = core::gl::Query::create();
    // A named variable is needed because renderScene() takes the address of the id.
    GLuint queryId = query.id();

    // Each case takes the camera index; some read every negative index as every camera.
    struct Case {
        const char* name;
        std::function<void(int)> call;
        bool negativeIsEveryCamera;
    };
    // The lambdas capture by reference and run in table order on the same fixture, so whatever one
    // case changes is still changed for the cases after it.
    const std::vector<Case> cases = {
        {"sensor", [&](int cam) { warp.sensor(cam); }, false},
        {"warpUpdate", [&](int cam) { warp.warpUpdate(*states[0], cam); }, true},
        {"warpUpdate of a list", [&](int cam) { warp.warpUpdate(core::StateList{}, cam); }, true},
        {"updateScreenJacobians", [&](int cam) { warp.updateScreenJacobians(pose(), cam); }, false},
        {"getPoseCameraT", [&](int cam) { warp.getPoseCameraT(pose(), T, cam, 0); }, false},
        {"warpPoint", [&](int cam) { warp.warpPoint(pose(), Vector4(1, 2, 3, 1), pixel, nullptr, cam, 0); },
         false},
        {"warpPoint with derivatives",
         [&](int cam) { warp.warpPoint(pose(), u.data(), pixel.data(), &u, &v, cam, 0); }, false},
        {"warpPoints", [&](int cam) { warp.warpPoints(pose(), 1, u, u, u, u, v, &du, &dv, cam, 0); }, false},
        {"getScreenBoundingLimits",
         [&](int cam) { warp.getScreenBoundingLimits(states[0], *stateModels[0], a, b, c, d, cam, 0); },
         false},
        {"getScreenRotatedBoundingLimits",
         [&](int cam) {
             warp.getScreenRotatedBoundingLimits(states[0], *stateModels[0], a, b, c, d, e, cam, 0);
         },
         false},
        {"getScreenBoundingCircle",
         [&](int cam) { warp.getScreenBoundingCircle(states[0], *stateModels[0], a, b, c, cam, 0); }, false},
        {"getScreenBoundingLimitsOfFace",
         [&](int cam) {
             // With no point to project, the refusal has to come from the function's own check and
             // not from projecting a point. The list stays empty for the later cases, and clearing
             // it again on the next index does no harm.
             stateModels[0]->mShapeAppearance->mFaces[0]->mFaceEdges.clear();  // projects no point
             warp.getScreenBoundingLimitsOfFace(states[0], *stateModels[0], 0, a, b, c, d, cam, 0);
         },
         false},
        {"setOpenGlProjection",
         [&](int cam) { scene.setOpenGlProjection(states, stateModels, cameras[0], cam, links); }, false},
        {"setOpenGlProjection of targets",
         [&](int cam) { scene.setOpenGlProjection(targets, 0, cameras[0], cam, links); }, false},
        {"renderScene with queries",
         [&](int cam) {
             scene.renderScene(states, stateModels, GLScene::RENDER_FACES, cam, links, &queryId);
         },
         false},
        {"renderScene of targets",
         [&](int cam) { scene.renderScene(targets, 0, GLScene::RENDER_FACES, cam, links, nullptr); }, false},
        {"renderSingleObject",
         [&](int cam) {
             scene.renderSingleObject(states[0].get(), stateModels[0], GLScene::RENDER_FACES, 0, cam, 0);
         },
         false},
        {"modelViewMatrix", [&](int cam) { GLScene::modelViewMatrix(pose(), cam, 0); }, false},
        {"drawObjects",
         [&](int cam) {
             renderer.drawObjects(states, stateModels, cam, links, GLRenderer::DRAW_FACES_FLAT,
                                  GLRenderer::HIDDEN_REMOVED, GLRenderer::DRAW_TO_FBO, nullptr, &output);
         },
         false},
        {"drawObjectsIntoImage",
         [&](int cam) {
             renderer.drawObjectsIntoImage(states, stateModels, cam, links, image,
                                           GLRenderer::DRAW_FACES_FLAT, GLRenderer::HIDDEN_SHOWN, nullptr,
                                           true);
         },
         false},
        {"initBackProjBuffers", [&](int cam) { warpBack.initBackProjBuffers(cam); }, false},
        {"backWarpPoints",
         [&](int cam) {
             Picking({{30, 20}}).run(warpBack, *this, cam);
         },
         false},
        {"VisibilityCheck", [&](int cam) { modelprojection::VisibilityCheck(models, &warp, &scene, cam); },
         false},
        {"poseFromPoints",
         [&](int cam) { estimation.poseFromPoints(*states[0], X3, x2, cam, nullptr, true, 1); }, false},
        {"cachedIntrinsics", [&](int cam) { modelprojection::cachedIntrinsics(pose(), cam); }, false},
    };

    // Both snapshots are copies taken once, before the first call, so a change made by any case
    // shows up in the comparisons below.
    const auto cacheBefore = *pose().mCamT;
    const std::vector<double> dataBefore = valuesOf(pose().mData);
    for (const Case& each : cases) {
        // 2 is just past the end and 7 well past it; -1 and -8 make sure that more than one
        // negative value is refused.
        for (const int cam : {2, 7, -1, -8}) {
            if (cam < 0 && each.negativeIsEveryCamera) {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << each.name << ", camera " << cam);
            // The increment is set anew for each call. A function that applied it before checking
            // the index would alter the pose data or the cache, and the comparisons after the call
            // would fail.
            pose().setIncData(
                math::Vector(std::vector<double>(pose().dof(), 0.5)));  // that warpUpdate() would apply
            EXPECT_THROW_MESSAGE(each.call(cam), ModelProjectionException,
                                 "ERROR: Camera index outside the sensor list!");
            EXPECT_EQ(*pose().mCamT, cacheBefore);
            EXPECT_EQ(valuesOf(pose().mData), dataBefore);
            // Neither binding can be negative, so the sum is 0 only if no framebuffer and no
            // program is left bound.
            EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT) + glInteger(GL_CURRENT_PROGRAM), 0);
        }
    }
}

// Functions without access to the sensor list must go by the pose's cache, which holds what the
// last warpUpdate() put there.
TEST_F(CameraIndex, WhatSeesOnlyPosesChecksTheCamerasOfTheirCache) {
    sensors.pop_back();
    // The flag goes before the update, so that the cache is rebuilt for the single camera that is
    // left. Index 1, valid in the fixture until now, must then be refused.
    pose().mRebuildCamData = true;
    warp.warpUpdate(*states[0], -1);
    EXPECT_THROW(GLScene::modelViewMatrix(pose(), 1, 0), ModelProjectionException);

    // This state has never been through warpUpdate(), so its cache has no camera yet and even
    // index 0 is refused.
    const core::State fresh(core::cvdata::RigidPose3d(), 1);
    EXPECT_THROW(GLScene::modelViewMatrix(*fresh.pose(), 0, 0), ModelProjectionException);
    EXPECT_THROW(modelprojection::cachedIntrinsics(*fresh.pose(), 0), ModelProjectionException);
}

}  // namespace
}  // namespace velnor::tests
