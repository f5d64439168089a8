/*
 * Tests the drawing functions of output::Output pixel by pixel. Most tests draw into a black
 * image, repeat the expected result in a second one with plain OpenCV calls and require the two to
 * be equal. Poses are projected by camera 1 of a Warp, at a scale that makes pixel positions easy
 * to work out. Many cases concern input that gives no valid pixel, such as a depth of zero, NaN or
 * sums beyond the int range, where the image must stay as it was.
 */
#include <climits>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <velnor/core/cvdata/features/VisContourSamplePts.h>
#include <velnor/output/Output.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "common/Shapes.h"
#include "modelprojection/HingedPose.h"
#include "support/Capture.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using output::Output;

const cv::Scalar kColour(10, 20, 250);

/// At a depth of 100, one model unit is one pixel from the centre (100, 75).
class Drawing : public ::testing::Test {
protected:
    // The state is kept in the fixture because the returned pose belongs to it. The reference is
    // good only until the next call replaces the state.
    core::cvdata::Pose& poseAt(const math::Vector& data) {
        state = examples::posedState(*model, warp, data);
        return *state->pose();
    }

    void drawShape(const math::Vector& poseData, int thickness, bool edges) {
        models::Target target(model.get(), 0);
        target.mEstimate = examples::posedState(*model, warp, poseData);
        Output::drawPose(target, image, warp, thickness, cvScalar(kColour), false, edges, 1);
    }

    // Marks only exact matches, so the grey of non-feature edges is not counted.
    cv::Mat pixelsOf(const cv::Scalar& colour) const {
        cv::Mat found;
        cv::inRange(image.mat(), colour, colour, found);
        return found;
    }

    bool isAsExpected() const { return maxDifference(image.mat(), expected) == 0.0; }

    /// A rectangle of 40 x 20 from two triangles, whose shared edge is no feature.
    static examples::Mesh triangles() {
        examples::Mesh mesh = examples::sheet(40, 20);
        mesh.polygons = {{{0, 1, 2}}, {{0, 2, 3}}};
        return mesh;
    }

    // Camera 0 differs in size and focal length, so a function that ignored its camera index would
    // draw elsewhere.
    input::ImageSensor otherCamera{50, 50, 10.0};
    input::ImageSensor camera{200, 150, 100.0};
    std::vector<input::ImageSensor*> cameras{&otherCamera, &camera};
    modelprojection::Warp warp{cameras};
    std::unique_ptr<models::ObjModel> model =
        examples::makeModel(0, triangles(), core::cvdata::RigidPose3d());
    boost::shared_ptr<core::State> state;
    FilledImage image{200, 150, Image::BGR};
    // A deep copy, made after the image it is taken from; drawing into one does not change the
    // other.
    cv::Mat expected = image.mat().clone();
};

TEST_F(Drawing, ShapeEdgesAreLinesAndNonFeatureEdgesGrey) {
    drawShape({9.6, 0, 100, 0, 0, 0}, 1, true);
    // The rectangle spans 89.6 to 129.6, which rounds to columns 90 to 130. Cutting off the
    // fraction would start it at 89.
    EXPECT_EQ(cv::boundingRect(pixelsOf(kColour)), cv::Rect(90, 65, 41, 21));
    // The outline of 41 x 21 pixels has 2 * 41 + 2 * 19 = 120 of them; the diagonal is grey and
    // not included.
    EXPECT_NEAR(cv::countNonZero(pixelsOf(kColour)), 120, 4);
    EXPECT_EQ(image.mat().at<cv::Vec3b>(75, 110), cv::Vec3b(128, 128, 128));
}

TEST_F(Drawing, EachEdgeMovesWithItsOwnPart) {
    // A square of 10 beside the rectangle as a second part, which the pose turns half round its origin.
    model = examples::makeModel(0, examples::withPart(triangles(), examples::sheet(10, 10), {40, 0, 0}),
                                HingedPose());
    drawShape({0, 0, 100, 180}, 1, true);
    // The square lies at 35 to 45 from the origin and is turned to -45 to -35, so the drawing
    // starts at column 55. It ends at 120, the right side of the unturned rectangle.
    EXPECT_EQ(cv::boundingRect(pixelsOf(kColour)), cv::Rect(55, 65, 66, 21));
    // An edge moved with the first part's pose would still be at columns 135 to 145.
    EXPECT_EQ(cv::countNonZero(pixelsOf(kColour).colRange(121, 200)), 0);
}

TEST_F(Drawing, ShapeWithoutEdgesIsDots) {
    drawShape({0, 0, 100, 0, 0, 0}, 5, false);
    for (const cv::Point& corner : {cv::Point(80, 65), {120, 65}, {80, 85}, {120, 85}}) {
        // A thickness of 5 gives dots of radius 2, half of it rounded down.
        cv::circle(expected, corner, 2, kColour, cv::FILLED);
    }
    EXPECT_TRUE(isAsExpected());
}

TEST_F(Drawing, SamplesAreReachedThroughTheirEdgesAndOtherDataDrawNothing) {
    core::cvdata::VisContourSamplePts samples;
    samples.mPoints.resize(3);
    samples.mPoints[0].screenPoint = {30.6, 39.6};  // nearest to pixel (31, 40)
    // No edge refers to this point, so it must not appear.
    samples.mPoints[1].screenPoint = {90, 90};
    samples.mPoints[2].screenPoint = {NAN, 5};
    samples.mEdges.resize(2);
    // The edges hold pointers into mPoints, which must not be resized from here on. The other edge
    // has no points at all.
    samples.mEdges[1].points = {&samples.mPoints[0], &samples.mPoints[2]};
    samples.mEdges[1].normal = {0, 1};
    core::cvdata::Pose& pose = poseAt({0, 0, 100, 0, 0, 0});

    // The image itself is passed as the data here: it is neither a shape nor a set of samples.
    Output::drawPose(image, image, warp, pose, 3, cvScalar(kColour), true, true, 1);
    EXPECT_TRUE(isAsExpected());
    Output::drawPose(image, samples, warp, pose, 3, cvScalar(kColour), false, true, 1);
    // For samples the thickness is the radius itself, not twice it as for the dots of a shape. The
    // point with a NaN coordinate is left out.
    cv::circle(expected, {31, 40}, 3, kColour, cv::FILLED);
    EXPECT_TRUE(isAsExpected());
    Output::drawPose(image, samples, warp, pose, 3, cvScalar(kColour), true, true, 1);
    // The normal (0, 1) becomes a line of eight pixels to either side of row 40: rows 32 to 48, 17
    // in all.
    expected(cv::Rect(31, 32, 1, 17)).setTo(kColour);
    EXPECT_TRUE(isAsExpected());
}

TEST_F(Drawing, ACameraOutsideTheSensorListThrowsAndDrawsNothingWhereItIsUsed) {
    core::cvdata::Pose& pose = poseAt({0, 0, 100, 0, 0, 0});
    models::Target target(model.get(), 0);
    // poseAt() above has set the state that the target shares here.
    target.mEstimate = state;
    const std::function<void(int)> draws[] = {
        [&](int cam) {
            Output::drawPose(image, *model->mShapeAppearance, warp, pose, 1, cvScalar(kColour), true, true,
                             cam);
        },
        [&](int cam) { Output::drawPose(target, image, warp, 1, cvScalar(kColour), true, true, cam); },
        [&](int cam) { Output::drawCrossHair(image, warp, pose, 1, cvScalar(kColour), cam); }};
    for (const auto& draw : draws) {
        // The list has cameras 0 and 1, so 2 and -1 are just outside it.
        for (const int cam : {2, -1}) {
            EXPECT_THROW(draw(cam), modelprojection::ModelProjectionException) << cam;
        }
    }
    EXPECT_TRUE(isAsExpected());

    // Contour samples are drawn where they are stored, and other data not at all: no camera is used.
    core::cvdata::VisContourSamplePts samples;
    samples.mPoints.resize(1);
    samples.mPoints[0].screenPoint = {30, 40};
    samples.mEdges.resize(1);
    samples.mEdges[0].points = {&samples.mPoints[0]};
    for (const int cam : {2, -1}) {
        Output::drawPose(image, samples, warp, pose, 3, cvScalar(kColour), false, true, cam);
        Output::drawPose(image, image, warp, pose, 3, cvScalar(kColour), false, true, cam);
    }
    cv::circle(expected, {30, 40}, 3, kColour, cv::FILLED);
    EXPECT_TRUE(isAsExpected());
}

TEST_F(Drawing, CrossHairTruncatesTowardZero) {
    // The centre is at (10.7, 20.2) and is drawn at (10, 20), with arms of five pixels.
    Output::drawCrossHair(image, warp, poseAt({-89.3, -54.8, 100, 0, 0, 0}), 1, cvScalar(kColour), 1);
    // Here x is -0.9. Truncation gives column 0 and keeps the upright bar visible, while rounding
    // down would give -1 and lose it.
    Output::drawCrossHair(image, warp, poseAt({-100.9, 25, 100, 0, 0, 0}), 1, cvScalar(kColour), 1);
    for (const cv::Rect& bar : {cv::Rect(5, 20, 11, 1), {10, 15, 1, 11}, {0, 100, 6, 1}, {0, 95, 1, 11}}) {
        expected(bar).setTo(kColour);
    }
    EXPECT_TRUE(isAsExpected());
}

TEST_F(Drawing, FrameFollowsAPoseThatWasNeverUpdated) {
    state = model->newState();
    // No warpUpdate follows, so the frame has to be computed from the pose data and the given
    // sensor, not from cached matrices.
    state->setPoseData({1, 1, 200, 0, 0, 90});  // the model's x points down and its -y right
    math::Vector3 origin(20.3, -0.3, 0);
    Output::drawFrame3d(image, *state, origin, camera);
    // The turned and shifted origin is (1.3, 21.3) at depth 200, or pixel (100.65, 85.65), cut to
    // (100, 85). The axes are 100 units long and run along x, -y and -z. The last one ends at
    // depth 100, where the same offsets give (101.3, 96.3).
    for (const cv::Point& end : {cv::Point(100, 135), {150, 85}, {101, 96}}) {
        cv::line(expected, {100, 85}, end, {0, 255, 0}, 2);
        cv::circle(expected, end, 3, {255, 0, 255}, 2);
    }
    EXPECT_TRUE(isAsExpected());
}

TEST_F(Drawing, ProjectionsThatAreNoPixelDrawNothing) {
    math::Vector3 origin(0, 0, 0);
    // The depth of 0 has no projection, and 2^32 would wrap to a plausible value in 32 bits. The
    // last x lands at 2147483645, which still fits an int, but five more pixels for an arm of the
    // cross hair do not.
    for (const math::Vector& data : {math::Vector{0, 0, 0, 0, 0, 0},
                                     {NAN, 0, 100, 0, 0, 0},
                                     {4294967296.0, 0, 100, 0, 0, 0},
                                     {2147483545.0, 0, 100, 0, 0, 0}}) {
        drawShape(data, 3, true);
        drawShape(data, 3, false);
        Output::drawCrossHair(image, warp, poseAt(data), 3, cvScalar(kColour), 1);
    }
    poseAt({NAN, 0, 200, 0, 0, 0});
    Output::drawFrame3d(image, *state, origin, camera);
    EXPECT_TRUE(isAsExpected());
}

TEST_F(Drawing, EdgeBetweenDistantEndsCrossesTheImage) {
    // The left side has x = 0 and so stays in column 100, while its ends are 10 * 100 / 4e-6 =
    // 2.5e8 pixels above and below. The other sides are far outside the image. Skipping an edge
    // because both ends are outside would lose this one.
    drawShape({20, 0, 4e-6, 0, 0, 0}, 3, true);
    EXPECT_EQ(cv::countNonZero(pixelsOf(kColour).col(100)), 150);
    EXPECT_LE(cv::boundingRect(pixelsOf(kColour)).width, 5);
}

TEST_F(Drawing, TextStandsTenRowsBelowItsPoint) {
    Output::drawTextAt("HELL", &image, cvPoint(30, 40), cvScalar(kColour), 2.0f, 1);
    cv::putText(expected, "HELL", {30, 50}, cv::FONT_HERSHEY_PLAIN, 2.0, kColour);
    EXPECT_TRUE(isAsExpected());
}

TEST_F(Drawing, BoxedTextIsPaddedFilledAndOutlined) {
    const cv::Scalar fill(1, 2, 3), border(4, 5, 6);
    Output::drawBoxedTextAt("Jog", &image, cvPoint(30, 40), 1.5, 4, 2, cvScalar(fill), cvScalar(kColour),
                            cvScalar(border));
    int descent = 0;
    const cv::Size text = cv::getTextSize("Jog", cv::FONT_HERSHEY_PLAIN, 1.5, 2, &descent);
    // The box is the text plus the padding of 4 on both sides, with one extra column and three
    // extra rows.
    const cv::Rect box(30, 40, text.width + 9, text.height + descent + 11);
    expected(box).setTo(border);
    // The fill leaves a border of one pixel on each side.
    expected(box + cv::Point(1, 1) - cv::Size(2, 2)).setTo(fill);
    // The baseline is at 40 + 4 + 2 plus the height of the text.
    cv::putText(expected, "Jog", {34, 46 + text.height}, cv::FONT_HERSHEY_PLAIN, 1.5, kColour, 2);
    EXPECT_TRUE(isAsExpected());
}

TEST_F(Drawing, TextBeyondTheIntsOrWithoutAFiniteScaleDrawsNothing) {
    const std::pair<CvPoint, float> texts[] = {{cvPoint(30, INT_MAX - 5), 1.0f},  // baseline 10 rows below
                                               {cvPoint(30, 40), NAN},
                                               {cvPoint(30, 40), INFINITY},
                                               {cvPoint(30, 40), -INFINITY}};
    for (const auto& [p, scale] : texts) {
        Output::drawTextAt("Jog", &image, p, cvScalar(kColour), scale, 1);
        EXPECT_TRUE(isAsExpected()) << p.x << ", " << p.y << ", " << scale;
    }
    struct Box {
        CvPoint p;
        double scale;
        int pad;
    };
    // Each box has one value that breaks the arithmetic: a corner too close to the largest int, a
    // padding that cannot be doubled, or a scale that is not finite.
    const Box boxes[] = {{cvPoint(30, INT_MAX - 5), 1.0, 0}, {cvPoint(INT_MAX - 5, 40), 1.0, 0},
                         {cvPoint(30, 40), 1.0, INT_MAX},    {cvPoint(-30, 40), 1.0, INT_MIN},
                         {cvPoint(30, 40), NAN, 2},          {cvPoint(30, 40), INFINITY, 2},
                         {cvPoint(30, 40), -HUGE_VAL, 2}};
    for (const Box& box : boxes) {
        Output::drawBoxedTextAt("Jog", &image, box.p, box.scale, box.pad, 1, cvScalar(kColour),
                                cvScalar(kColour), cvScalar(kColour));
        EXPECT_TRUE(isAsExpected()) << box.p.x << ", " << box.p.y << ", " << box.scale << ", " << box.pad;
    }
}

TEST_F(Drawing, BoxFromFarAboveTheImageIsFilledDownToItsCorner) {
    const cv::Scalar fill(1, 2, 3), border(4, 5, 6);
    const int pad = 1000000000;
    // The top is at 50 - 2000000000, which an int can hold. The padding above and below the text
    // adds the same amount again, so the lower side comes back into the image.
    Output::drawBoxedTextAt("Jog", &image, cvPoint(30, 50 - 2 * pad), 1.0, pad, 1, cvScalar(fill),
                            cvScalar(kColour), cvScalar(border));
    int descent = 0;
    const cv::Size text = cv::getTextSize("Jog", cv::FONT_HERSHEY_PLAIN, 1.0, 1, &descent);
    // The text, the top side and the right side lie far outside the image.
    const int bottom = 50 + text.height + 2 + descent;
    expected(cv::Rect(30, 0, 170, bottom + 1)).setTo(border);
    // Only the left and bottom borders are visible, so the fill runs from row 0 and on to the
    // right edge of the image.
    expected(cv::Rect(31, 0, 169, bottom)).setTo(fill);
    EXPECT_TRUE(isAsExpected());
}

TEST_F(Drawing, NoImageIsAnError) {
    FilledImage mask(3, 2, Image::GREYSCALE, 255);
    const std::function<void()> calls[] = {
        [] { Output::drawTextAt("Jog", nullptr, cvPoint(0, 0), cvScalar(kColour), 1.0f, 1); },
        [] {
            Output::drawBoxedTextAt("Jog", nullptr, cvPoint(0, 0), 1.0, 1, 1, cvScalar(kColour),
                                    cvScalar(kColour), cvScalar(kColour));
        },
        [&] { Output::drawBoundingBox(nullptr, &mask); }, [&] { Output::drawBoundingBox(&image, nullptr); }};
    for (const auto& call : calls) {
        EXPECT_THROW_MESSAGE(call(), core::Exception, "ERROR: No image has been given to draw on!");
    }
    EXPECT_TRUE(isAsExpected());
}

TEST_F(Drawing, MaskIsPaintedWhereItIs255AndOverlapsTheImage) {
    // A mask value of 254 is not enough to paint; only the pixel raised to 255 is.
    FilledImage small(3, 2, Image::GREYSCALE, 254);
    small.mat().at<uchar>(1, 0) = 255;
    Output::drawBoundingBox(&image, &small);
    // Masks smaller than the image are laid on its top left corner without being stretched.
    expected.at<cv::Vec3b>(1, 0) = {125, 125, 0};
    EXPECT_TRUE(isAsExpected());

    FilledImage large(300, 300, Image::GREYSCALE, 255);
    large.mat().colRange(0, 190).setTo(0);
    Output::drawBoundingBox(&image, &large);
    // Of the larger mask only the part over the image counts: columns 190 to 199 in all 150 rows.
    // The pixel from the first call is still expected.
    expected.colRange(190, 200).setTo(cv::Scalar(125, 125, 0));
    EXPECT_TRUE(isAsExpected());
}

}  // namespace
}  // namespace velnor::tests
