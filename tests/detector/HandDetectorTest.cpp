/*
 * Paints a hand in a known pose, detects it and measures how far the finger tips of the found pose
 * lie from the true ones, in palm radii. Other tests enter the detector halfway: they write its
 * HSV or mask image and call a single stage, such as segmentation, contour search, line search,
 * finger fit or the search for the best assignment. The stages pass their results on through the
 * detector's members, so tests of the fit first run a whole detection and then take the features
 * from it. The fits write their pose into the state of the detector's own model target, which the
 * tests read back.
 */
#include <cmath>
#include <sstream>

#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/imgproc_c.h>

#include <velnor/math/Units.h>
#include <velnor/platform/corebase/Pose2d.h>

#include "HandTest.h"

namespace velnor::tests {
namespace {

using detector::DetectorException;
using examples::kSkinColour;

constexpr double kTipTolerance = 0.25;  // palm radii

/// How far the model's finger tips lie, at most, from where the camera sees the tips of the model pose.
double modelTipOffset(const HandDetector& detector, const modelprojection::Warp& warp, int cam) {
    const auto tips =
        examples::fingerTips(warp, *detector.mModelTargets.at(0)->mStateVec->front()->pose(), cam);
    double offset = 0.0;
    // Tips and model fingers are compared index by index, so both must list the fingers in the
    // same order. With fewer fingers than tips, at() throws.
    for (std::size_t k = 0; k < tips.size(); ++k) {
        const math::Vector3& tip = detector.mModelFingers.at(k).tip;
        offset = std::max(offset, cv::norm(tips[k] - cv::Point2d(tip[0], tip[1])));
    }
    return offset;
}

class HandAtScale : public HandTest, public ::testing::WithParamInterface<int> {};

TEST_P(HandAtScale, IsRecoveredAtEveryRotation) {
    // The fixed seed makes the poses repeatable, and the braces around the pose below guarantee
    // that its random entries are drawn from left to right.
    cv::RNG random(7);
    for (int angleDeg = 0; angleDeg < 360; angleDeg += 15) {
        const auto vary = [&](double limit) { return random.uniform(-limit, limit); };
        const auto truth = paint({1.0 * GetParam(), 1.0 * angleDeg, vary(80), vary(10), vary(8) - 4, vary(4),
                                  vary(4), vary(6) + 2, vary(10) + 4});
        const std::string output = detect();
        ASSERT_EQ(found.size(), 1U) << angleDeg << " degrees: " << output;
        EXPECT_LT(tipError(*found[0]->mEstimate, *truth), kTipTolerance) << angleDeg << " degrees";
    }
}

INSTANTIATE_TEST_SUITE_P(Exponent, HandAtScale, ::testing::Values(-20, 10, 40));

TEST_F(HandTest, AppendsOneTargetWhoseEstimateAndParticleCarryThePose) {
    model->addNewTargets(1, found);
    const auto truth = paint(kTypicalPose);
    spoilGlState();
    // The same list serves as the tracked targets and as the output, so the detector has to cope
    // with appending to the list it was given to read. The target put there before must stay first
    // and unchanged.
    const std::string output = outputOf([&] { detector.detect(image, found, found); });

    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(found[0]->mEstimate->pose()->mData[0], 0.0);
    EXPECT_EQ(found[0]->mStateVec->front()->pose()->mData[0], 0.0);
    EXPECT_LT(tipError(*found[1]->mEstimate, *truth), kTipTolerance);
    // Estimate and particle have to agree exactly, not just within the tolerance.
    EXPECT_EQ(tipError(*found[1]->mStateVec->front(), *found[1]->mEstimate), 0.0);
    std::ostringstream expected;
    expected << "Computed Pose = \n" << found[1]->mEstimate->pose()->mData << "\n";
    EXPECT_EQ(output, expected.str());
    // Detection has to leave the default frame buffer bound.
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
}

TEST_F(HandTest, DetectionSmoothsTheImageAndFitsToLinesAsWellAsPoints) {
    paint(kTypicalPose);
    image.mat().at<cv::Vec3b>(10, 10) = cv::Vec3b::all(230);
    detect();
    ASSERT_EQ(found.size(), 1U);
    // The bright pixel exceeds the grey of 70 around it by 160. A 3 x 3 Gaussian gives the centre
    // a weight of 1/4, so 110 remains.
    EXPECT_EQ(detector.mSmoothedImage.mat().at<cv::Vec3b>(10, 10), cv::Vec3b::all(70 + 160 / 4));

    const core::State& modelState = *detector.mModelTargets[0]->mStateVec->front();
    Features features(detector);
    // The fit overwrites modelState. Repeating it with the detected features must reproduce the
    // pose found, which shows that detection used the same points and lines.
    ASSERT_TRUE(detector.computePoseFromFingerCorrespondences(features.fingers, features.lines));
    EXPECT_LT(tipError(modelState, *found[0]->mEstimate), 1e-9);

    for (HandDetector::Finger& finger : features.fingers) {
        // An index of -1 takes the line out of the fit. The pose must then change, or the
        // agreement above would say nothing about lines.
        finger.lineA = finger.lineB = -1;
    }
    ASSERT_TRUE(detector.computePoseFromFingerCorrespondences(features.fingers, features.lines));
    EXPECT_GT(tipError(modelState, *found[0]->mEstimate), 1e-3);
}

TEST_F(HandTest, TheLabelSaysWhereRedIs) {
    paint(kTypicalPose);
    image.setChannels(Image::RGB);  // which makes the hand blue
    EXPECT_EQ(detect(), "");
    // Swaps the bytes to suit the new label, so that the hand is skin coloured again.
    cv::cvtColor(image.mat(), image.mat(), cv::COLOR_BGR2RGB);
    detect();
    EXPECT_EQ(found.size(), 1U);
}

TEST_F(HandTest, AnythingButFiveFingersAppendsNothing) {
    const cv::Mat picture = image.mat();
    const auto paintFingers = [&](int count) {
        const cv::Point palm(320, 300);
        cv::circle(picture, palm, 60, kSkinColour, cv::FILLED);
        for (int i = 0; i < count; ++i) {
            // Fingers stand 30 degrees apart, measured from straight up: four of them reach from
            // -70 to 20 degrees, six to 80.
            const double angleRad = math::Units::toRad(30.0 * i - 70.0);
            cv::line(picture, palm,
                     palm + cv::Point(180 * cv::Point2d(std::sin(angleRad), -std::cos(angleRad))),
                     kSkinColour, 16);
        }
    };
    const struct {
        const char* name;
        std::function<void()> paint;
        const char* output;
    } cases[] = {{"empty", [] {}, ""},
                 {"all skin", [&] { image.mat() = kSkinColour; }, ""},
                 {"fist", [&] { paintFingers(0); }, "less than 5 fingers detected\n"},
                 {"four fingers", [&] { paintFingers(4); }, "less than 5 fingers detected\n"},
                 {"six fingers", [&] { paintFingers(6); }, "more than 5 fingers detected\n"}};
    for (const auto& [name, paintCase, output] : cases) {
        image.mat() = kBackground;
        paintCase();
        EXPECT_EQ(detect(), output) << name;
        EXPECT_TRUE(found.empty()) << name;
    }
}

TEST_F(HandTest, NoiseAppendsNothing) {
    for (int seed = 1; seed <= 5; ++seed) {
        RandomImage(640, 480, Image::BGR, Image::DEPTH_8U, seed).mat().copyTo(image.mat());
        detect();
        EXPECT_TRUE(found.empty()) << seed;
    }
}

// Now and then a blotch has five corners and passes for a hand.
TEST_F(HandTest, BlotchesOfRandomColourGiveNoPoseOrAFiniteOne) {
    for (int seed = 0; seed < 40; ++seed) {
        // The remainder is taken before the shift, so the grain runs through 8, 16, 32 and 64
        // pixels. Seed 6 gives 32, a random image of 20 x 15 enlarged to full size.
        const int grain = 8 << seed % 4;
        cv::resize(RandomImage(640 / grain, 480 / grain, Image::BGR, Image::DEPTH_8U, seed).mat(),
                   image.mat(), {640, 480});
        // A message shows that the contour was reached and judged; a silent run would not have
        // tested the later stages.
        EXPECT_NE(detect(), "") << "no contour in image " << seed;
        for (const auto& target : found) {
            EXPECT_TRUE(target->mEstimate->pose()->mData.isFinite()) << seed;
        }
    }
}

TEST_F(HandTest, RefusesImagesOfAnotherSizeOrLayout) {
    // Each of the first five images differs from the expected one in a single property: height,
    // width, number of channels twice, and depth. The last is empty.
    for (const Image& wrong :
         {Image(640, 479, Image::BGR, Image::DEPTH_8U), Image(639, 480, Image::BGR, Image::DEPTH_8U),
          Image(640, 480, Image::GREYSCALE, Image::DEPTH_8U), Image(640, 480, Image::BGRA, Image::DEPTH_8U),
          Image(640, 480, Image::BGR, Image::DEPTH_16U), Image()}) {
        EXPECT_THROW(detector.detect(wrong, {}, found), DetectorException);
    }
    EXPECT_TRUE(found.empty());
}

TEST_F(HandTest, RefusesAModelWithoutFiveFingers) {
    examples::Mesh outOfSight = examples::sheet(10, 10);
    for (auto& vertex : outOfSight.vertices) {
        // Moves the whole sheet out of the camera's view, so that there is nothing to take fingers
        // from.
        vertex.x += 1000;
    }
    for (const examples::Mesh& mesh : {examples::sheet(100, 100), examples::step(100), outOfSight}) {
        models::ModelList models = {stage.addModel(mesh, core::cvdata::Pose2d())};
        EXPECT_THROW(HandDetector(&stage.warp, 0, &stage.scene, models, nullptr), DetectorException);
    }
    models::ModelList none;
    EXPECT_THROW(HandDetector(&stage.warp, 0, &stage.scene, none, nullptr), DetectorException);
}

TEST_F(HandTest, RefusesACameraOutsideTheSensorList) {
    for (const int cam : {1, -1}) {
        EXPECT_THROW(HandDetector(&stage.warp, cam, &stage.scene, stage.models, nullptr),
                     modelprojection::ModelProjectionException);
    }
}

TEST_F(HandTest, WorksOnASecondCameraWithPaddedRowsAndFurtherModels) {
    examples::Stage wide({{640, 480, 600.0}, {502, 400, 300.0}});
    models::ObjModel* hand = wide.addModel(examples::handMesh(), examples::handPose());
    // A second model behind the hand in the list; the target must still belong to the hand.
    wide.addModel(examples::cube(500), core::cvdata::Pose2d());
    HandDetector::Param param;
    // A row of 502 pixels takes 1506 bytes, which is not a multiple of four, so rows are padded
    // and code that assumes packed rows would drift.
    param.width = 502;
    param.height = 400;
    HandDetector second(&wide.warp, 1, &wide.scene, wide.models, &param);
    // From here on, a detector that still read the caller's Param would work with a width of 0.
    param.width = 0;
    EXPECT_LT(modelTipOffset(second, wide.warp, 1), 10.0);

    const auto truth = wide.place(hand, kTypicalPose);
    const FilledImage frame(502, 400, Image::BGR, kBackground);
    examples::paintSkin(frame.mat(), *hand->mShapeAppearance, wide.warp, *truth->pose(), 1);
    second.detect(frame, {}, found);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]->mObjModel, hand);
    EXPECT_LT(examples::fingerTipError(wide.warp, *found[0]->mEstimate->pose(), *truth->pose(), 1),
              kTipTolerance);

    // Stripes of colours on and just beyond each bound of the HSV box.
    const std::vector<cv::Vec3b> colours = {{90, 82, 54},    {89, 100, 100}, {144, 186, 255}, {145, 100, 100},
                                            {100, 187, 100}, {100, 81, 100}, {100, 100, 53}};
    cv::Mat expected = cv::Mat::zeros(400, 502, CV_8U);
    for (int x = 0; x < 502; ++x) {
        // Each stripe is 72 columns wide, so x / 72 runs from 0 to 6. Stripes 0 and 2 hold the
        // lowest and the highest colour accepted; the others miss one bound by 1. No stripe
        // exceeds the value's upper bound, as 255 is the largest byte.
        second.mHsvImage.mat().col(x) = colours[x / 72];
        expected.col(x) = x / 72 == 0 || x / 72 == 2 ? 255 : 0;
    }
    second.mHsvImage.mat().at<cv::Vec3b>(200, 30) = {};  // a hole, to be closed
    second.segmentImageByHSVBoxes();
    EXPECT_EQ(maxDifference(second.mMaskImage.mat(), expected), 0.0);
}

TEST_F(HandTest, SkinIsWhereTheMixtureExceedsItsThreshold) {
    const auto density = [](const cv::Vec2d& colour) {
        const auto gaussian = [&](const cv::Vec2d& mean, const cv::Matx22d& cov, double det) {
            const cv::Vec2d d = colour - mean;
            return std::exp(-0.5 * d.dot(cov.inv() * d)) / (2 * math::kPi * std::sqrt(det));
        };
        return 0.5027 * gaussian({111.3253, 114.8166}, {7.0789, -4.2718, -4.2718, 95.2812}, 281.14) +
               0.4973 * gaussian({116.5767, 111.7613}, {140.4821, -6.7907, -6.7907, 6.2867}, 309.34);
    };
    cv::Mat_<cv::Vec3b> hsv = detector.mHsvImage.mat();
    hsv = cv::Vec3b();
    for (int i = 0; i < 256 * 256; ++i) {
        // The square at the top left holds every pair of hue, by column, and saturation, by row.
        // The value is the same throughout, as the mixture depends on the other two only.
        hsv(i / 256, i % 256) = cv::Vec3b(i % 256, i / 256, 200);
    }
    const cv::Vec3b skin(111, 115, 200);
    // These patches lie to the right of the square, so they do not disturb the sweep. The first is
    // smaller than the 5 x 5 element and must go; the second is large, with a hole that must be
    // filled.
    hsv(cv::Rect(400, 300, 4, 4)) = skin;
    hsv(cv::Rect(500, 300, 40, 40)) = skin;
    hsv(cv::Rect(520, 320, 4, 4)) = cv::Vec3b();
    detector.segmentImageByGMM();

    for (int i = 0; i < 256 * 256; ++i) {
        const double ratio = density(cv::Vec2i(i % 256, i / 256)) / 1e-9;
        // The segmentation writes its decision for each pixel over the HSV image, before the mask
        // is tidied up, so single pixels can be checked here. Those within 0.1 percent of the
        // threshold are left out, as rounding may decide them.
        if (std::abs(ratio - 1.0) > 1e-3) {
            ASSERT_EQ(hsv(i / 256, i % 256), cv::Vec3b::all(ratio > 1.0 ? 255 : 0))
                << i % 256 << ", " << i / 256;
        }
    }
    const cv::Mat_<uchar> mask = detector.mMaskImage.mat();
    EXPECT_EQ(mask(301, 401), 0) << "a speck";
    EXPECT_EQ(mask(321, 521), 255) << "a hole";
}

TEST_F(HandTest, TheSkinMaskIsOpenedBeforeItIsClosed) {
    cv::Mat1b skin = cv::Mat1b::zeros(480, 640);
    skin(cv::Rect(200, 100, 150, 200)) = 255;  // the hand
    skin(cv::Rect(200, 302, 40, 3)) = 255;     // a streak, two pixels below it
    cv::Mat speckles = skin(cv::Rect(380, 100, 80, 80));
    // The header shares its pixels with skin and already has the size and type of the result, so
    // the comparison writes straight into skin.
    cv::compare(RandomImage(80, 80, Image::GREYSCALE).mat(), 128, speckles, cv::CMP_GT);
    detector.mHsvImage.mat().setTo(cv::Vec3b());
    detector.mHsvImage.mat().setTo(cv::Vec3b(111, 115, 200), skin);
    detector.segmentImageByGMM();

    const auto clean = [&](cv::MorphTypes first, cv::MorphTypes second) {
        const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5});
        cv::Mat result;
        cv::morphologyEx(skin, result, first, element);
        cv::morphologyEx(result, result, second, element);
        return result;
    };
    // Proves that the picture can tell the two orders apart: closing first fills the gap at rows
    // 300 and 301, and the opening then keeps the streak. Opening first removes the streak, which
    // is only three rows high.
    ASSERT_EQ(clean(cv::MORPH_CLOSE, cv::MORPH_OPEN).at<uchar>(301, 220), 255) << "the other order joins";
    const cv::Mat1b mask = detector.mMaskImage.mat();
    EXPECT_EQ(cv::countNonZero(mask.rowRange(300, 310)), 0) << "the streak joined the hand";
    EXPECT_EQ(maxDifference(mask, clean(cv::MORPH_OPEN, cv::MORPH_CLOSE)), 0.0);
}

TEST_F(HandTest, ThePalmIsTheWidestPlaceOfTheLargestContour) {
    cv::Mat mask = detector.mMaskImage.mat();
    mask = 0;
    EXPECT_EQ(detector.findBestContour(detector.mMaskImage), nullptr);

    cv::circle(mask, {100, 100}, 40, 255, cv::FILLED);
    cv::circle(mask, {100, 400}, 40, 255, cv::FILLED);
    Image twins = detector.mMaskImage;
    EXPECT_EQ(detector.findBestContour(twins)->h_prev, nullptr) << "the first of equal contours";

    // The ring has the largest outline, 2 * 63 + 1 = 127 pixels across, but it is hollow. Its
    // widest place is therefore the disc of radius 25 inside it; if the contour were taken as
    // filled, the palm would be the ring's centre with a radius of about 63.
    cv::circle(mask, {400, 250}, 60, 255, 6);
    cv::circle(mask, {370, 250}, 25, 255, cv::FILLED);
    Image copy = detector.mMaskImage;
    CvSeq* contour = detector.findBestContour(copy);
    EXPECT_NEAR(cvBoundingRect(contour).width, 127, 1);
    EXPECT_NEAR(detector.computePalmRadius(contour), 25.0, 1.0);
    EXPECT_NEAR(detector.mPalmCenter[0], 370, 1);
    EXPECT_NEAR(detector.mPalmCenter[1], 250, 1);
    EXPECT_EQ(detector.mDistImage.mat().at<float>(240, 320), 0.0f) << "the model's palm was here";
}

TEST_F(HandTest, BothLineSearchesFindTheEdgeInsideTheContoursBox) {
    // The edge runs down the contour's box, from its top to its bottom row.
    const cv::Scalar black = cv::Scalar::all(0);
    const cv::Scalar white = cv::Scalar::all(255);
    const cv::Rect tall(200, 100, 100, 120);
    const struct {
        const char* name;
        // 1 looks for segments, 0 for lines without ends.
        int mode;
        // A segment must be at least a fifth of this long. For 700 that is 140, more than the 120
        // rows of the tall box; for 300 it is 60, and for 50 only 10, which 30 rows exceed.
        double r;
        cv::Scalar left;
        cv::Scalar right;
        cv::Rect box;
        bool found;
    } cases[] = {{"segment", 1, 300, black, white, tall, true},
                 {"whole line", 0, 300, black, white, tall, true},
                 {"moderate contrast", 1, 200, cv::Scalar::all(100), cv::Scalar::all(140), tall, true},
                 {"first channel weighed as red", 1, 200, black, {120, 0, 0}, tall, true},
                 {"segment shorter than a fifth of r", 1, 700, black, white, tall, false},
                 {"segment of 30 pixels", 1, 50, black, white, {200, 150, 100, 30}, true}};
    for (const auto& [name, mode, r, left, right, box, found] : cases) {
        detector.mSmoothedImage.mat() = left;
        // Puts an edge between columns 249 and 250, within the box, and another at column 500,
        // outside it. Exactly one line may be found, so the second edge must be ignored.
        detector.mSmoothedImage.mat().colRange(250, 500) = right;
        FilledImage mask(640, 480, Image::GREYSCALE);
        mask.mat()(box) = 255;
        std::vector<CvPoint> ends;
        std::vector<math::Vector3> lines;
        detector.detectLines(mask, ends, lines, detector.findBestContour(mask), r, mode);
        ASSERT_EQ(lines.size(), found ? 1U : 0U) << name;
        if (found) {
            // The line is x = 249.5 in the form (1, 0, -249.5). The tolerance admits either of the
            // two columns beside the edge.
            EXPECT_LT(cv::norm(cv::Vec3d(lines[0].data()) - cv::Vec3d(1, 0, -249.5)), 0.51) << name;
            // A segment reaches from the first row of the box to its last, 119 rows for a height
            // of 120. A line without ends is given two that lie 2000 rows apart.
            EXPECT_EQ(std::abs(ends.at(0).y - ends.at(1).y), mode == 1 ? box.height - 1 : 2000) << name;
        }
    }
}

TEST_F(HandTest, TheModelsFeaturesLieOnItsOwnParts) {
    EXPECT_LT(std::hypot(detector.mPalmCenter[0] - 320, detector.mPalmCenter[1] - 240), 3.0);
    EXPECT_EQ(detector.mModelTargets.at(0)->mStateVec->front()->pose()->mData[0], 1.0);
    ASSERT_EQ(detector.mModelFingers.size(), 5U);
    EXPECT_LT(modelTipOffset(detector, stage.warp, 0), 10.0);
    for (int k = 0; k < 5; ++k) {
        const HandDetector::Finger& finger = detector.mModelFingers[k];
        // These entries must lie on the finger itself, whose part number is its index plus one.
        // The other entries are not checked here.
        for (const int entry : {0, 3, 4, 5, 6}) {
            EXPECT_EQ(model->mShapeAppearance->mPoints.at(finger.modelVertex[entry])->mPart, k + 1) << entry;
        }
    }
    std::vector<int> parts;
    parts.reserve(detector.mModelPointVertices.size());
    for (const auto* vertex : detector.mModelPointVertices) {
        parts.push_back(vertex->mPart);
    }
    // The contour visits the fingers from the fifth to the first. The outer ones give one point
    // each, the inner ones two, and a valley, on part 0, lies between neighbours. Every third
    // point is thus a valley, on which the shifts by three in the assignment search rest.
    EXPECT_THAT(parts, ::testing::ElementsAre(5, 0, 4, 4, 0, 3, 3, 0, 2, 2, 0, 1));
}

TEST_F(HandTest, AFailedFitIsReported) {
    paint(kTypicalPose);
    detect();
    Features features(detector);
    for (HandDetector::Finger& finger : features.fingers) {
        // With all valleys on one point the palm has no extent, so neither fit can succeed. The
        // steps below take away first the lines and then the valleys, and each leads to a
        // different message.
        finger.valleyA = finger.valleyB = {detector.mPalmCenter[0], detector.mPalmCenter[1], 1};
    }
    const auto fit = [&] {
        EXPECT_FALSE(detector.computePoseFromFingerCorrespondences(features.fingers, features.lines));
    };
    EXPECT_EQ(outputOf(fit), "Error during initFromPointsAndLines\n");
    for (HandDetector::Finger& finger : features.fingers) {
        finger.lineA = finger.lineB = -1;
    }
    EXPECT_EQ(outputOf(fit), "Error during initFromPoints\n");
    for (HandDetector::Finger& finger : features.fingers) {
        finger.valleyADeep = finger.valleyBDeep = false;
    }
    EXPECT_EQ(outputOf(fit), "Too less palm correspondences found\n");
}

TEST_F(HandTest, TheAssignmentSearchUndoesShiftsOfValleysAndTips) {
    const auto truth = paint(kTypicalPose);
    detect();
    Features features(detector);
    core::State& state = *detector.mModelTargets[0]->mStateVec->front();
    for (const auto& [valleyShift, tipShift] : {std::pair(0, 0), {1, 0}, {2, 0}, {3, 0}, {1, 1}, {3, 3}}) {
        std::vector<CvPoint> points(12);
        for (int i = 0; i < 12; ++i) {
            // A shift by three points keeps tips on tips and valleys on valleys. With a valley
            // shift of 1, valley 1 takes the point of valley 4, and valley 10 wraps round to (10 +
            // 3) % 12 = 1.
            points[i] = features.points.at((i + 3 * (features.flags[i] ? tipShift : valleyShift)) % 12);
        }
        // Clears the pose of the previous round, which might otherwise pass for a result of this
        // one.
        state.resetAll();
        detector.computeBestPose(nullptr, points, features.flags);
        EXPECT_LT(tipError(state, *truth), kTipTolerance) << valleyShift << ", " << tipShift;
    }
    // Changes the numbers of tips and valleys, so they no longer match the model's and no
    // assignment exists.
    features.flags[0] = false;
    EXPECT_THROW(detector.computeBestPose(nullptr, features.points, features.flags), DetectorException);
}

TEST_F(HandTest, AnotherPoseClassIsSearchedByPlainShifts) {
    models::ModelList models = {stage.addModel(examples::handMesh(), core::cvdata::Pose2d(6))};
    HandDetector rigid(&stage.warp, 0, &stage.scene, models, nullptr);
    const math::Vector& data = rigid.mModelTargets[0]->mStateVec->front()->pose()->mData;
    const auto truth = paint({20, 50, -30, 10, 0, 0, 0, 0, 0});
    detect();
    Features features(detector);
    // Moves tips and valleys together by 5, which is no multiple of three, so only a search over
    // plain shifts of the whole contour can undo it.
    std::rotate(features.points.begin(), features.points.begin() + 5, features.points.end());
    rigid.computeBestPose(nullptr, features.points, features.flags);
    // This pose class orders its data differently: position first, then the two scales, then the
    // angle. The hand was painted with scale 20, angle 50 and position (-30, 10).
    EXPECT_LT(cv::norm(cv::Vec<double, 5>(data.data()) - cv::Vec<double, 5>(-30, 10, 20, 20, 50)), 5.0)
        << data;

    features.points.clear();
    rigid.computeBestPose(nullptr, features.points, features.flags);
    // Without points the pose is reset, not left as the previous search set it.
    EXPECT_EQ(cv::norm(cv::Vec<double, 5>(data.data())), 0.0);
}

TEST_F(HandTest, WithAnotherPoseClassEveryModelPointTakesTheNearestVertexOfAnyPart) {
    models::ModelList models = {stage.addModel(examples::handMesh(), core::cvdata::Pose2d(6))};
    HandDetector rigid(&stage.warp, 0, &stage.scene, models, nullptr);
    core::cvdata::Pose& pose = *rigid.mModelTargets[0]->mStateVec->front()->pose();
    const auto distance = [&](const core::cvdata::ShapeAppearance::Point& vertex, const CvPoint& point) {
        math::Vector2 pixel;
        stage.warp.warpPoint(pose, vertex.mPosition, pixel, nullptr, 0, vertex.mPart);
        return std::hypot(pixel[0] - point.x, pixel[1] - point.y);
    };
    const Features features(rigid);
    ASSERT_EQ(rigid.mModelPointVertices.size(), features.points.size());
    int fromOtherParts = 0;
    for (std::size_t i = 0; i < features.points.size(); ++i) {
        double nearest = 1e8;
        for (const auto* vertex : models[0]->mShapeAppearance->mPoints) {
            nearest = std::min(nearest, distance(*vertex, features.points[i]));
        }
        const auto& taken = *rigid.mModelPointVertices[i];
        // Distances are compared, not vertices, since two vertices may be equally near.
        EXPECT_NEAR(distance(taken, features.points[i]), nearest, 1e-9) << i;
        // Counts points whose vertex is of the wrong kind, on the palm for a tip or on a finger
        // for a valley. At least one is needed to show that parts were ignored.
        fromOtherParts += (taken.mPart != 0) != features.flags[i];
    }
    EXPECT_GT(fromOtherParts, 0) << "the hand pose class would have given the same";
}

TEST_F(HandTest, AnAssignmentIsTakenOnlyIfItsErrorIsLower) {
    math::Matrix P3(3, 12);
    math::Matrix P2(2, 12);
    math::Vector labels(12);
    for (int i = 0; i < 12; ++i) {
        const auto& vertex = *detector.mModelPointVertices.at(i);
        P3.setColumnSlice({vertex.mPosition[0], vertex.mPosition[1], 0}, i);
        // A pure shift by (350, 240), which is 30 to the right of the image centre at 320, hence
        // the 30 expected in pose[2]. Point 5, on the third finger, is moved 6 pixels further, so
        // no pose fits exactly.
        P2.setColumnSlice({vertex.mPosition[0] + 350, vertex.mPosition[1] + 240 + (i == 5 ? 6 : 0)}, i);
        labels[i] = vertex.mPart;
    }
    double best = 1e7;
    math::Vector pose(9);
    ASSERT_TRUE(detector.computeError(P3, P2, labels, best, pose, -1));
    EXPECT_NEAR(pose[2], 30.0, 1.0);
    const double overAll = best;
    EXPECT_GT(overAll, 6.0);
    // The same assignment gives the same error, and an equal error is not accepted.
    EXPECT_FALSE(detector.computeError(P3, P2, labels, best, pose, -1));
    // With 0 in place of -1 the displaced finger point weighs far less: the same points are
    // accepted, at less than half the error.
    EXPECT_TRUE(detector.computeError(P3, P2, labels, best, pose, 0));
    EXPECT_LT(best, 0.5 * overAll);
}

TEST_F(HandTest, AnExactAssignmentToBentFingersScoresNoError) {
    const math::Vector bent{30, 20, -40, 60, -25, -15, 10, 20, 30};
    const auto truth = examples::posedState(*model, stage.warp, bent);
    math::Matrix P3(3, 12);
    math::Matrix P2(2, 12);
    math::Vector labels(12);
    for (int i = 0; i < 12; ++i) {
        const auto& vertex = *detector.mModelPointVertices.at(i);
        math::Vector2 pixel;
        // The pixels come from the model's own projection with each finger bent, so the true pose
        // fits exactly and any remaining error is the solver's.
        stage.warp.warpPoint(*truth->pose(), vertex.mPosition, pixel, nullptr, 0, vertex.mPart);
        P3.setColumnSlice({vertex.mPosition[0], vertex.mPosition[1], vertex.mPosition[2]}, i);
        P2.setColumnSlice(pixel, i);
        labels[i] = vertex.mPart;
    }
    double best = 1e7;
    math::Vector pose(9);
    ASSERT_TRUE(detector.computeError(P3, P2, labels, best, pose, -1));
    EXPECT_LT(best, 1e-6);
    EXPECT_LT(cv::norm(cv::Vec<double, 9>(pose.data()) - cv::Vec<double, 9>(bent.data())), 1e-6) << pose;
}

TEST_F(HandTest, LinesAreDrawnAcrossTheImage) {
    // The third line is almost level. It would cross y = 0 at x = -7.5e9, which fits no int, so
    // its ends must be taken from the left and right borders.
    std::vector<math::Vector3> lines = {{1, 0, -110}, {0, 1, -50}, {4e-8, -1, 300}};
    const cv::Mat_<cv::Vec3b> pixels = image.mat();
    const cv::Vec3b red(0, 0, 255);
    std::vector<CvPoint> segments = {cvPoint(10, 10), cvPoint(30, 10), cvPoint(30, 40), cvPoint(50, 40)};
    detector.drawLinesIntoImage(image, lines, &segments);
    // Points are joined in pairs, 0 with 1 and 2 with 3. Nothing may be drawn from (30, 10) to
    // (30, 40), and the lines themselves are left out when segments are given.
    EXPECT_TRUE(pixels(10, 20) == red && pixels(40, 40) == red && pixels(25, 30) != red &&
                pixels(0, 110) != red);

    detector.drawLinesIntoImage(image, lines, nullptr);
    for (const cv::Point& point : {cv::Point(110, 0), {110, 479}, {0, 50}, {639, 50}, {0, 300}, {639, 300}}) {
        EXPECT_EQ(pixels(point), red) << point;
    }
    math::Vector3 slanted(0.8, -0.6, -160);
    detector.drawLineWithColor(image, slanted, cvScalar(255, 0, 0));
    // At x = 500 the line gives y = (0.8 * 500 - 160) / 0.6 = 400.
    EXPECT_GT(pixels(400, 500)[0], 200);
}

}  // namespace
}  // namespace velnor::tests
