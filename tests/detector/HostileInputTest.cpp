// Input that no camera gives, through the whole chain: every case ends in a defined result or a clear
// exception.

#include <cmath>

#include <opencv2/imgcodecs.hpp>

#include <velnor/detector/BlobDetector.h>
#include <velnor/modelprojection/VisibilityCheck.h>
#include <velnor/modelprojection/WarpBack.h>
#include <velnor/output/Branding.h>
#include <velnor/output/LossDetect.h>
#include <velnor/output/Output.h>
#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "common/Context.h"
#include "support/Capture.h"
#include "support/GlTest.h"
#include "support/Images.h"
#include "support/TempDir.h"

namespace velnor::tests {
namespace {

using modelprojection::GLRenderer;
using modelprojection::VisibilityCheck;
using output::Output;

/// What the chain saw of one target.
struct Seen {
    // Pixels of the face mask that are not zero, counted after the pass over the whole image.
    int pixels = 0;
    int samples = 0;
    // True when the pixel at the image centre warps back onto the target.
    bool hit = false;
    double score = 0.0;
};

// Returns the number of valid contour points and draws them into the canvas. On the way it checks
// that the normals and model points are finite, because a bad pose could pass NaN on to whatever
// uses the samples.
int sampleContour(examples::Stage& stage, cv::Size size, Image& canvas) {
    VisibilityCheck visibility(stage.models, &stage.warp, &stage.scene, 0);
    visibility.setParameter<int>(VisibilityCheck::MAX_SAMPLE_POINTS, size.width);
    visibility.setParameter<unsigned int>(VisibilityCheck::EDGE_SEARCH_INTERVAL, 3);
    visibility.init();
    // Of the sizes tested only 1 x 1 comes here. The function returns before the sample lists are
    // read, so nothing is drawn and the target counts as having no samples.
    if (size.height == 1) {  // no room for the counts
        EXPECT_THROW(visibility.sampleVisContourPoints(stage.states, stage.stateModels),
                     modelprojection::ModelProjectionException);
        return 0;
    }
    visibility.sampleVisContourPoints(stage.states, stage.stateModels);
    auto& list = *visibility.sampleLists().at(0);
    for (const auto& edge : list.mEdges) {
        EXPECT_TRUE(edge.normal.isFinite());
        for (const auto* point : edge.points) {
            EXPECT_TRUE(point->modelPoint.isFinite());
        }
    }
    Output::drawPose(canvas, list, stage.warp, *stage.states[0]->pose(), 1, cvScalar(255), true, true, 0);
    return list.mNofValidPoints;
}

bool hitsCentre(examples::Stage& stage, cv::Size size) {
    // Pixel centres have whole coordinates, so the middle is (size - 1) / 2: (80, 61) for 161 x
    // 123 and (0, 0) for a single pixel.
    math::Vector2 pixel((size.width - 1) / 2.0, (size.height - 1) / 2.0);
    math::Vector4 point, normal;
    std::vector<math::Vector2*> pixels = {&pixel};
    std::vector<math::Vector4*> points = {&point}, normals = {&normal};
    // The id starts at -1, so a pixel that hits nothing cannot be taken for a hit on the state,
    // which is labelled 7 in the call below.
    std::vector<int> ids = {-1}, links = {-1};
    modelprojection::WarpBack(stage.sensors, stage.scene)
        .backWarpPoints(stage.states, stage.stateModels, {7}, pixels, points, normals, ids, links, 0);
    // This must hold for a miss too, when no surface lies behind the pixel.
    EXPECT_TRUE(point.isFinite());
    return ids[0] == 7;
}

// Checks no pixels: the drawing functions only have to return, even when the pose is not finite or
// the canvas is a single pixel.
void drawEverything(examples::Stage& stage, const models::Target& target, Image& canvas) {
    math::Vector3 origin;
    for (const bool edges : {true, false}) {
        Output::drawPose(target, canvas, stage.warp, 2, cvScalar(255), true, edges, 0);
    }
    Output::drawCrossHair(canvas, stage.warp, *target.mEstimate->pose(), 1, cvScalar(255), 0);
    Output::drawFrame3d(canvas, *target.mEstimate, origin, stage.cameras[0]);
    using output::Branding;
    Branding::superImpose(canvas, 0.5, "one", "two", 0.5, Branding::LOGO_WIDE, Branding::LOGO_NARROW_A,
                          Branding::LOGO_NARROW_B, Branding::LOGO_WIDE);
}

// Each call builds its own stage, so no state of one hostile case reaches the next. The third
// camera value grows with the width, so that a given pose fills a similar share of the image at
// every size.
Seen runChain(cv::Size size, const core::cvdata::Pose& poseClass, const math::Vector& poseData) {
    examples::Stage stage({{size.width, size.height, 1.5 * size.width}});
    models::ObjModel* model =
        stage.addModel(examples::painted(examples::cube(100), examples::colourChart()), poseClass);
    models::TargetList targets;
    model->addNewTargets(1, targets);
    targets[0]->mEstimate = stage.place(model, poseData);

    Seen seen;
    GLRenderer renderer(&stage.warp, &stage.scene);
    FilledImage mask(size.width, size.height, Image::GREYSCALE);
    FilledImage canvas(size.width, size.height, Image::BGR, {90, 90, 90});
    // Both ways of drawing are exercised on one mask. The pass over the whole image comes last, so
    // it decides the pixel count below.
    for (const bool roiOnly : {true, false}) {
        renderer.drawObjectsIntoImage(stage.states, stage.stateModels, 0, stage.links, mask,
                                      GLRenderer::DRAW_FACES_FLAT, GLRenderer::HIDDEN_REMOVED, nullptr,
                                      roiOnly);
    }
    seen.pixels = cv::countNonZero(mask.mat());
    // The canvas is still one plain grey here, because the drawing comes later. A plain area has
    // no variance, which is the case where a normalised correlation could divide by zero.
    seen.score = output::LossDetect(&stage.warp, &renderer).computeNCC(targets[0], canvas, 0);
    // NaN fails both comparisons, so this also rejects a score that is not a number.
    EXPECT_TRUE(seen.score >= 0.0 && seen.score <= 1.0) << seen.score;
    seen.samples = sampleContour(stage, size, canvas);
    seen.hit = hitsCentre(stage, size);
    drawEverything(stage, *targets[0], canvas);

    double x, y, width, height, angle;
    stage.warp.getScreenRotatedBoundingLimits(stage.states[0], *model, x, y, height, width, angle, 0, 0);
    // One NaN or infinity among the five makes the sum NaN or infinite, so a single check covers
    // them all.
    EXPECT_TRUE(std::isfinite(x + y + width + height + angle));

    models::ModelList sheets = {stage.addModel(examples::sheet(10, 10), core::cvdata::Pose2d())};
    models::TargetList found;
    // The mask may be empty, partly filled or full. How many blobs are found is left open; only
    // poses that are not finite are wrong.
    detector::BlobDetector(&stage.warp, 0, sheets).detect(mask, targets, found, &canvas, nullptr);
    for (const auto& target : found) {
        EXPECT_TRUE(target->mEstimate->pose()->mData.isFinite());
    }
    return seen;
}

using HostileInput = GlTest;
// Both sides are odd, so the centre is a whole pixel. A grey row of 161 bytes is also no multiple
// of four, which is OpenGL's default row alignment, so a wrong stride would show.
const cv::Size kOddSize(161, 123);

TEST_F(HostileInput, PosesThatShowNothingGiveNothing) {
    // These lie behind the camera, very far ahead or aside, beyond the range of a float (about
    // 3.4e38), or are not finite. Six values make a rigid pose and five a 2D pose, which is how
    // the loop picks the pose class.
    const std::vector<math::Vector> poses = {
        {0, 0, -400, 20, 30, 0},        {0, 0, 1e12, 20, 30, 0}, {1e15, 0, 400, 20, 30, 0},
        {1e300, 1e300, 1e300, 0, 0, 0}, {0, 0, NAN, 20, 30, 0},  {0, 0, 400, NAN, 30, 0},
        {INFINITY, 0, 400, 0, 0, 0},    {NAN, 0, 0, 0, 0},       {0, 0, -1e5, 0, NAN}};
    for (const math::Vector& pose : poses) {
        SCOPED_TRACE(testing::Message() << pose);
        const Seen seen = pose.dimension() == 6 ? runChain(kOddSize, core::cvdata::RigidPose3d(), pose)
                                                : runChain(kOddSize, core::cvdata::Pose2d(), pose);
        EXPECT_EQ(seen.pixels, 0);
        EXPECT_EQ(seen.samples, 0);
        EXPECT_FALSE(seen.hit);
        // The score must be exactly zero: a target that shows nothing has to look lost, not merely
        // poor.
        EXPECT_EQ(seen.score, 0.0);
    }
}

TEST_F(HostileInput, ATargetAroundOrTouchingTheCameraFillsTheImage) {
    // At depth 0 the camera is inside the cube. At depth 50, half its edge of 100, the near face
    // passes through the camera. Either way all 161 * 123 = 19803 pixels must be covered.
    for (const math::Vector& pose : {math::Vector{0, 0, 0, 20, 30, 0}, math::Vector{0, 0, 50, 0, 0, 0}}) {
        const Seen seen = runChain(kOddSize, core::cvdata::RigidPose3d(), pose);
        EXPECT_EQ(seen.pixels, kOddSize.area());
        EXPECT_TRUE(seen.hit);
    }
}

TEST_F(HostileInput, TinyAndOddImagesStillShowTheTarget) {
    // The single pixel also takes the branch of sampleContour() that expects an exception.
    for (const cv::Size size : {cv::Size(1, 1), cv::Size(7, 5), cv::Size(13, 61), kOddSize}) {
        SCOPED_TRACE(size);
        const Seen seen = runChain(size, core::cvdata::RigidPose3d(), {0, 0, 400, 20, 30, 0});
        EXPECT_GT(seen.pixels, 0);
        EXPECT_TRUE(seen.hit);
    }
}

TEST_F(HostileInput, EmptyListsGiveEmptyResults) {
    examples::Stage stage({{kOddSize.width, kOddSize.height, 200.0}});
    FilledImage image(kOddSize.width, kOddSize.height, Image::BGR, {9, 9, 9});
    GLRenderer(&stage.warp, &stage.scene)
        .drawObjectsIntoImage({}, {}, 0, stage.links, image, GLRenderer::DRAW_OUTLINE,
                              GLRenderer::HIDDEN_REMOVED, nullptr, false);
    // The image began with the value 9 everywhere, so a norm of zero shows that drawing no objects
    // still clears it.
    EXPECT_EQ(cv::norm(image.mat()), 0.0);

    VisibilityCheck visibility({}, &stage.warp, &stage.scene, 0);
    visibility.init();
    visibility.sampleVisContourPoints({}, {});
    EXPECT_TRUE(visibility.sampleLists().empty());

    // With no pixels there is nothing to write, so the same empty lists can serve as points and
    // normals, and as ids and links. The call passes if it returns.
    std::vector<math::Vector2*> pixels;
    std::vector<math::Vector4*> points;
    std::vector<int> ids;
    modelprojection::WarpBack(stage.sensors, stage.scene)
        .backWarpPoints({}, {}, {}, pixels, points, points, ids, ids, 0);
}

TEST_F(HostileInput, ATruncatedImageFileGivesAnEmptyOrAWholeImage) {
    const TempDir folder;
    for (const std::string name : {"image.png", "image.jpg", "image.bmp", "image.ppm"}) {
        cv::imwrite(name, RandomImage(33, 21, Image::BGR).mat());
        // The complete file is kept in memory, so each cut is made from the full bytes and not
        // from the file shortened before.
        const std::string whole = readFile(name);
        // The cuts leave an empty file, one that ends within the header of a PNG, and one that
        // breaks off halfway.
        for (const std::size_t length : {std::size_t{0}, std::size_t{12}, whole.size() / 2}) {
            writeFile(name, whole.substr(0, length));
            const Image image(name);
            // A decoder may refuse a broken file or fill in the rest, so both sizes are accepted
            // and the pixels are not compared. A size in between would be wrong.
            EXPECT_THAT(image.mat().size(), testing::AnyOf(cv::Size(), cv::Size(33, 21))) << name;
        }
    }
}

TEST_F(HostileInput, ATruncatedShaderFileEndsTheProcessWithItsName) {
    const auto initWithHalfAShader = [] {
        const std::string whole = readFile(VELNOR_SHADER_DIR "/featureEdgesStage1.vert");
        // It is static because exit() destroys static objects but does not unwind the stack, so a
        // plain local folder would be left on the disk.
        static const TempDir folder;  // removed when the process exits
        writeFile("featureEdgesStage1.vert", whole.substr(0, whole.size() - 10));
        examples::Stage stage;
        VisibilityCheck visibility({}, &stage.warp, &stage.scene, 0);
        // This has to come before init(), where the shaders are loaded and the process is expected
        // to end.
        visibility.setParameter<bool>(VisibilityCheck::SHADERS_FROM_FILES, true);
        visibility.init();
    };
    // The statement runs in a child process, so its exit does not end the test program. A parent
    // sees exit(-1) as status 255, because only eight bits are kept.
    EXPECT_EXIT(initWithHalfAShader(), testing::ExitedWithCode(255),
                "ERROR: Unable to compile featureEdgesStage1.vert.");
}

}  // namespace
}  // namespace velnor::tests
