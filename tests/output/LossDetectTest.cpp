/*
 * Tests the score that output::LossDetect gives a pose: the normalised correlation between a
 * rendering of the model and the camera image. film() draws the model into a picture at one pose,
 * and score() rates a pose, the same or another, against that picture. Both go through one
 * renderer and one Warp, so the size set in the renderer has to suit the camera in use. The tests
 * cover the value itself, leftovers of earlier calls, objects at the image border and refused
 * input.
 */
#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/output/LossDetect.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "common/Context.h"
#include "modelprojection/HingedPose.h"
#include "support/GlTest.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using modelprojection::GLRenderer;

/// At a depth of 400, one model unit is one pixel of camera 0.
class TrackQuality : public GlTest {
protected:
    TrackQuality() { useShape(examples::cube(100)); }

    void useShape(const examples::Mesh& mesh) {
        model = stage.addModel(examples::painted(mesh, examples::colourChart()), core::cvdata::RigidPose3d());
    }

    // Earlier targets are removed first, so the picture shows the model at this pose alone. The
    // states placed in the stage remain for a later drawing call.
    void film(const math::Vector& poseData, Image& picture, int cam = 0) {
        stage.removeTargets();
        stage.place(model, poseData);
        renderer.drawObjectsIntoImage(stage.states, stage.stateModels, cam, stage.links, picture,
                                      GLRenderer::DRAW_TEXTURED_LIT, GLRenderer::HIDDEN_SHOWN, nullptr,
                                      false);
    }

    // The target's state is made afresh for each call and does not touch the stage. Rating a pose
    // therefore leaves what film() has placed unchanged.
    double score(const math::Vector& poseData, Image& picture, int cam = 0) {
        models::TargetList targets;
        model->addNewTargets(1, targets);
        targets[0]->mEstimate = examples::posedState(*model, stage.warp, poseData);
        return lossDetect.computeNCC(targets[0], picture, cam);
    }

    // The renderer and the loss detector take pointers to the stage's Warp and to each other in
    // this order, so the members must be declared in it. Cameras 1 and 2 share a height and differ
    // in width.
    examples::Stage stage{{{320, 240, 400.0}, {401, 301, 500.0}, {320, 301, 500.0}}};
    GLRenderer renderer{&stage.warp, &stage.scene};
    output::LossDetect lossDetect{&stage.warp, &renderer};
    models::ObjModel* model = nullptr;
    RandomImage image{320, 240, Image::BGR};
    const math::Vector truth{5, -8, 400, 25, 35, 8};
};

TEST_F(TrackQuality, OwnRenderingScoresOneAndFallsWithTheOffset) {
    film(truth, image);
    double previous = score(truth, image);
    EXPECT_GT(previous, 0.999);
    EXPECT_LE(previous, 1.0);
    for (const double offset : {2, 10, 40, 80}) {
        math::Vector moved = truth;
        // Each offset counts from the true pose, not from the step before.
        moved[0] += offset;
        const double next = score(moved, image);
        EXPECT_LT(next, previous - 0.005) << offset;
        previous = next;
    }

    // The picture is filmed and rated with red first. Reading it as blue first would change its
    // grey levels and lower the score.
    FilledImage redFirst(320, 240, Image::RGB);
    film(truth, redFirst);
    EXPECT_GT(score(truth, redFirst), 0.999);
}

/// The correlation of the grey levels of two images over the pixels where `rendering` is not black.
double correlationWhereRendered(const Image& rendering, const Image& picture) {
    cv::Mat a, b;
    cv::cvtColor(rendering.mat(), a, cv::COLOR_BGR2GRAY);
    cv::cvtColor(picture.mat(), b, cv::COLOR_BGR2GRAY);
    // Clearing the picture where the rendering is black takes these pixels out of both the product
    // and the norms.
    b.setTo(0, a == 0);
    cv::Mat_<float> expected;
    // Two images of the same size give a single value, the sum of products over the root of both
    // sums of squares. No mean is subtracted.
    cv::matchTemplate(b, a, expected, cv::TM_CCORR_NORMED);
    return expected(0, 0);
}

TEST_F(TrackQuality, IsTheCorrelationOverTheRenderedPixels) {
    FilledImage rendering(320, 240, Image::BGR);
    film(truth, rendering);
    EXPECT_NEAR(score(truth, image), correlationWhereRendered(rendering, image), 1e-3);

    image.mat().setTo(0);
    // A black picture has a norm of zero; the score must then be 0 and not the result of a
    // division by it.
    EXPECT_EQ(score(truth, image), 0.0);
}

TEST_F(TrackQuality, RendersEveryPartOfTheModel) {
    // A second, smaller cube in front of the first, which the camera image leaves out.
    model = stage.addModel(
        examples::painted(examples::withPart(examples::cube(100), examples::cube(40), {0, 0, -80}),
                          examples::colourChart()),
        HingedPose());
    const math::Vector pose{0, 0, 400, 30};
    FilledImage whole(320, 240, Image::BGR), firstPart(320, 240, Image::BGR);
    film(pose, whole);
    std::vector<int> onlyPartZero = {0};
    // Uses the state that film() has just placed, but names only part 0, so the picture lacks the
    // small cube.
    renderer.drawObjectsIntoImage(stage.states, stage.stateModels, 0, onlyPartZero, firstPart,
                                  GLRenderer::DRAW_TEXTURED_LIT, GLRenderer::HIDDEN_SHOWN, nullptr, false);
    ASSERT_GT(maxDifference(whole.mat(), firstPart.mat()), 0.0);

    const double expected = correlationWhereRendered(whole, firstPart);
    // Makes sure the missing part matters: a score that rendered only part 0 would be close to 1
    // and fail the next check.
    EXPECT_LT(expected, 0.99);
    EXPECT_NEAR(score(pose, firstPart), expected, 1e-3);
}

TEST_F(TrackQuality, DoesNotDependOnEarlierCalls) {
    useShape(examples::sheet(20.5, 20.5));
    const math::Vector fractional{0.1, 0.1, 400, 0, 0, 0};  // from 149.85 to 170.35: 21 columns, 20 read back
    const double first = score(fractional, image);
    // At a depth of 100 the sheet is four times as large, 82 pixels wide, so this call leaves more
    // pixels behind than the next one fills.
    score({0, 0, 100, 0, 0, 0}, image);
    // The equality is exact on purpose, and the lower bound after it rules out two scores of 0.
    EXPECT_EQ(score(fractional, image), first);
    EXPECT_GT(first, 0.5);
}

TEST_F(TrackQuality, NeedsTenColumnsAndRowsInTheImage) {
    useShape(examples::sheet(100, 100));
    const struct {
        double x, y;
        // With x = -199.5 the sheet ends at column 160 - 199.5 + 50 = 10.5, so ten columns are
        // visible; at -200.5 it ends at 9.5. The rows work alike around 120. The last cases are no
        // usable pixel positions and must score 0 instead of failing.
        bool scored;
    } cases[] = {{-199.5, 0, true}, {-200.5, 0, false}, {199.5, 0, true},
                 {200.5, 0, false}, {0, -159.5, true},  {0, 160.5, false},
                 {-1000, 0, false}, {1e15, 0, false},   {NAN, 0, false}};
    for (const auto& [x, y, scored] : cases) {
        EXPECT_EQ(score({x, y, 400, 0, 0, 0}, image) > 0.0, scored) << x << ", " << y;
    }
    // At depth 0 the projection has no finite result.
    EXPECT_EQ(score({0, 0, 0, 0, 0, 0}, image), 0.0);
}

TEST_F(TrackQuality, FollowsCamerasOfOtherSizes) {
    score(truth, image);
    // Changing one dimension at a time shows that a new height and a new width are each noticed:
    // 320 x 240, then 320 x 301, then 401 x 301.
    for (const int cam : {2, 1}) {  // first only the height changes, then only the width
        int width = 0, height = 0;
        stage.warp.sensor(cam).projectionLayerSize(width, height);
        // The renderer does not take its size from the camera index, so size and framebuffer are
        // set before film() draws for this camera.
        renderer.setParameter<int>(GLRenderer::RENDER_WIDTH, width);
        renderer.setParameter<int>(GLRenderer::RENDER_HEIGHT, height);
        renderer.setupFBO();
        FilledImage picture(width, height, Image::BGR);
        film(truth, picture, cam);
        EXPECT_GT(score(truth, picture, cam), 0.999) << cam;
    }
}

TEST_F(TrackQuality, RefusesACameraOutsideTheSensorList) {
    // The stage has cameras 0 to 2, so these are the nearest indices on either side.
    for (const int cam : {3, -1}) {
        EXPECT_THROW(score(truth, image, cam), modelprojection::ModelProjectionException) << cam;
    }
}

TEST_F(TrackQuality, RefusesAnImageOfTheWrongSizeOrLayout) {
    // Each entry departs from a valid 320 x 240 BGR image in one respect: width, height, layout or
    // depth.
    FilledImage wrong[] = {{319, 240, Image::BGR},
                           {320, 241, Image::BGR},
                           {320, 240, Image::GREYSCALE},
                           {320, 240, Image::OTHER3},
                           {320, 240, Image::BGR, {}, Image::DEPTH_16U}};
    for (Image& picture : wrong) {
        EXPECT_THROW(score(truth, picture), modelprojection::ModelProjectionException);
    }
}

}  // namespace
}  // namespace velnor::tests
