/*
 * Paints white blobs into a mask, runs the detector on it and checks the printed report, the poses
 * of the targets it appends and the outlines drawn from those poses. The fixture owns the cameras,
 * the warp, the two models and the lists that the tests share. The detector is built once per
 * test, and the tests count on later changes to the model list reaching it. Detection adds to the
 * list of found targets without emptying it, so a test that detects repeatedly clears the list
 * where it counts afresh.
 */
#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/detector/BlobDetector.h>
#include <velnor/output/Output.h>
#include <velnor/platform/corebase/Pose2d.h>

#include "common/Shapes.h"
#include "support/Capture.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using core::cvdata::Pose2d;
using detector::BlobDetector;
using detector::DetectorException;

/// A flat ellipse of 60 x 30.
examples::Mesh oval() {
    examples::Mesh mesh;
    mesh.polygons.emplace_back();
    for (int k = 0; k < 48; ++k) {
        // Steps of 7.5 degrees on half axes of 30 and 15. The minus sign reverses the direction of
        // travel: k = 12 gives (0, -15).
        mesh.vertices.push_back({30 * std::cos(k * CV_PI / 24), -15 * std::sin(k * CV_PI / 24), 0});
        mesh.polygons[0].vertices.push_back(k);
    }
    return mesh;
}

class BlobDetection : public ::testing::Test {
protected:
    /// Returns what the detector printed.
    std::string detect(Image* debugImage = nullptr, std::vector<CvRect>* rects = nullptr) {
        return outputOf([&] { detector.detect(mask, tracked, found, debugImage, rects); });
    }

    void paint(const cv::Rect& rect) { mask.mat()(rect).setTo(255); }

    void track(const math::Vector& poseData) {
        rectangle->addNewTargets(1, tracked);
        tracked.back()->mEstimate = examples::posedState(*rectangle, warp, poseData);
    }

    cv::Mat outlineOf(const models::Target& target) {
        FilledImage drawing(320, 240, Image::GREYSCALE);
        warp.warpUpdate(*target.mEstimate, 0);
        output::Output::drawPose(target, drawing, warp, 1, cvScalarAll(255), false, true, 0);
        // The drawing ends with this function, so its pixels are copied out.
        return drawing.mat().clone();
    }

    /// How far the marked pixel that is farthest from the border of `shape` lies from it.
    static double distanceFromBorder(const cv::Mat& marks, const cv::Mat& shape) {
        // Without marks the maximum below would be 0 and an outline that was never drawn would
        // pass.
        EXPECT_GT(cv::countNonZero(marks), 50);
        cv::Mat inner, distances;
        cv::erode(shape, inner, cv::Mat());
        // Erosion changes only the shape's border pixels, so the comparison is zero exactly there
        // and the transform measures the distance to them, from inside as well as outside. The
        // masked maximum then picks the worst mark.
        cv::distanceTransform(shape == inner, distances, cv::DIST_L2, cv::DIST_MASK_PRECISE);
        return cv::norm(distances, cv::NORM_INF, marks);
    }

    // Members are built in the order of declaration, and the warp, the model list and the detector
    // take pointers to what stands above them, so the order has to stay.
    input::ImageSensor camera{320, 240, 400.0};
    input::ImageSensor otherCamera{1000, 1000, 400.0};
    std::vector<input::ImageSensor*> cameras{&camera, &otherCamera};
    modelprojection::Warp warp{cameras};
    std::unique_ptr<models::ObjModel> ellipse = examples::makeModel(0, oval(), Pose2d());
    std::unique_ptr<models::ObjModel> rectangle = examples::makeModel(1, examples::sheet(40, 20), Pose2d());
    models::ModelList models{ellipse.get(), rectangle.get()};
    BlobDetector detector{&warp, 1, models};
    FilledImage mask{320, 240, Image::GREYSCALE};
    models::TargetList tracked;
    models::TargetList found;
};

// Centre, size and angle in degrees. All of them fit into the 320 x 240 mask; a blob cut off by
// the border would have other moments.
const cv::RotatedRect kPlacements[] = {{{100, 80}, {120, 50}, 0},
                                       {{200, 120}, {140, 40}, 30},
                                       {{90, 150}, {100, 60}, -55},
                                       {{240, 100}, {90, 30}, 90},
                                       {{160, 120}, {160, 70}, 160}};

TEST_F(BlobDetection, OutlineOfTheTargetAndDebugEllipseLieOnAnEllipse) {
    // The detector uses the last model of the list, which would otherwise be the rectangle.
    models.push_back(ellipse.get());
    for (const cv::RotatedRect& placement : kPlacements) {
        SCOPED_TRACE(placement.angle);
        mask.mat().setTo(0);
        cv::ellipse(mask.mat(), placement, 255, cv::FILLED);
        found.clear();
        FilledImage debug(320, 240, Image::BGR);
        detect(&debug);

        ASSERT_EQ(found.size(), 1u);
        EXPECT_LE(distanceFromBorder(outlineOf(*found[0]), mask.mat()), 1.5);
        cv::Mat yellow;
        cv::inRange(debug.mat(), cv::Scalar(0, 255, 255), cv::Scalar(0, 255, 255), yellow);
        EXPECT_LE(distanceFromBorder(yellow, mask.mat()), 3.5);
    }
}

TEST_F(BlobDetection, OutlineOfTheTargetLiesOnTheMomentBoxOfARectangle) {
    const auto filled = [](const cv::RotatedRect& box) {
        cv::Point2f corners[4];
        box.points(corners);
        cv::Mat shape = cv::Mat::zeros(240, 320, CV_8U);
        cv::fillConvexPoly(shape, std::vector<cv::Point>(corners, corners + 4), 255);
        return shape;
    };
    for (cv::RotatedRect placement : kPlacements) {
        SCOPED_TRACE(placement.angle);
        filled(placement).copyTo(mask.mat());
        found.clear();
        detect();

        ASSERT_EQ(found.size(), 1u);
        // A side of length L has a standard deviation of L / sqrt(12), so 120 becomes 138.6. For
        // an ellipse four deviations equal the axis itself, which is why the test above compares
        // with the shape as painted.
        placement.size = placement.size * (4 / std::sqrt(12.0f));  // four standard deviations of a side
        EXPECT_LE(distanceFromBorder(outlineOf(*found[0]), filled(placement)), 2.0);
    }
}

TEST_F(BlobDetection, ReportsBlobsAndAppendsTargetsOfTheLastModel) {
    EXPECT_EQ(detect(), "FOUND 0 blobs\n");

    paint({80, 40, 42, 21});
    // A target of another model is already in the list, which shows that detection appends and
    // takes the last model.
    ellipse->addNewTargets(1, found);
    FilledImage debug(320, 240, Image::BGR);
    std::vector<CvRect> rects(1);
    const std::string report = detect(&debug, &rects);

    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1]->mObjModel, rectangle.get());
    // The contour runs through the centres of the border pixels, so 42 x 21 pixels measure 41 x
    // 20. Against the 40 x 20 model this gives 41 / 40 * 1.1547 = 1.18357 and 1.1547.
    EXPECT_EQ(report, "FOUND 1 blobs\n\nPosition X: 100\nPosition Y: 50\nadding new target, ID=" +
                          std::to_string(found[1]->mID) + "\nscale X 1.18357\nscale Y 1.1547\n");
    const math::Vector& pose = found[1]->mEstimate->pose()->mData;
    // The centre lies at column 100.5 and row 50, and the pose counts from the middle of the
    // image: 100.5 - 160 and 50 - 120.
    EXPECT_NEAR(pose[Pose2d::X], -59.5, 1e-9);
    EXPECT_NEAR(pose[Pose2d::Y], -70.0, 1e-9);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(cv::Rect(rects[1]), cv::Rect(80, 40, 42, 21));
    EXPECT_EQ(debug.mat().at<cv::Vec3b>(50, 100), cv::Vec3b(0, 0, 255));

    detect(nullptr, &rects);
    // The blob is still in the mask, but rectangles are added only when there is a debug image.
    EXPECT_EQ(rects.size(), 2u);
}

TEST_F(BlobDetection, AnEmptyMaskGivesNoBlobs) {
    mask = FilledImage(0, 0, Image::GREYSCALE);
    EXPECT_EQ(detect(), "FOUND 0 blobs\n");
    EXPECT_TRUE(found.empty());
}

TEST_F(BlobDetection, TrackedTargetsHideTheirBoxInCameraZero) {
    paint({80, 40, 41, 21});
    paint({200, 150, 41, 21});
    const cv::Mat before = mask.mat().clone();
    track({-60, -70, 0, 0, 0});
    // Poses that project to no usable pixel must hide nothing, or the second blob would be lost.
    track({NAN, 0, 0, 0, 0});
    track({1e15, 0, 0, 0, 0});
    EXPECT_THAT(detect(), ::testing::StartsWith("FOUND 1 blobs"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0]->mEstimate->pose()->mData[Pose2d::X], 60.0, 1e-9);
    // Tracked boxes must not be blanked in the caller's mask.
    EXPECT_EQ(maxDifference(mask.mat(), before), 0.0);

    track({0, 0, 3000, 3000, 0});  // covers everything, with corners that fit no int
    EXPECT_EQ(detect(), "FOUND 0 blobs\n");
}

TEST_F(BlobDetection, ATrackedBoxReachesTheNearestPixels) {
    paint({81, 41, 41, 21});         // columns 81 to 121, rows 41 to 61
    track({-59.4, -69.4, 0, 0, 0});  // a box from (80.6, 40.6) to (120.6, 60.6)
    // Rounded to the nearest pixel, the box covers columns 81 to 121 and rows 41 to 61, exactly
    // the blob. Rounding down would leave column 121 and row 61 visible.
    EXPECT_EQ(detect(), "FOUND 0 blobs\n");
}

TEST_F(BlobDetection, ParametersLimitCountAndArea) {
    paint({10, 10, 11, 11});
    paint({10, 50, 20, 20});
    paint({10, 90, 20, 20});
    for (int k = 0; k < 30; ++k) {
        paint({10 + 20 * (k % 15), 150 + 20 * (k / 15), 5, 5});
    }
    EXPECT_THAT(detect(), ::testing::StartsWith("FOUND 33 blobs")) << "no limits at first";
    // Measured through the pixel centres, the first square has an area of 10 * 10 = 100, the other
    // two 19 * 19 = 361 and the small ones 16. A blob exactly at the limit is dropped, so two
    // remain.
    detector.setParameter<double>(BlobDetector::MIN_BLOB_AREA, 100.0);
    EXPECT_THAT(detect(), ::testing::StartsWith("FOUND 2 blobs"));
    detector.setParameter<int>(BlobDetector::MAX_NOF_BLOBS, 1);
    EXPECT_THAT(detect(), ::testing::StartsWith("FOUND 1 blobs"));
}

TEST_F(BlobDetection, SpecksAndLinesGiveNoTarget) {
    paint({10, 10, 1, 1});
    paint({10, 20, 30, 1});
    paint({10, 30, 2, 1});  // with the next, a triangle of area 0.5
    paint({10, 31, 1, 1});
    FilledImage debug(320, 240, Image::BGR);
    // The triangle counts as one blob, beside the single pixel and the line. All three are
    // reported, though none is large enough to give a pose.
    EXPECT_THAT(detect(&debug), ::testing::StartsWith("FOUND 3 blobs"));
    EXPECT_TRUE(found.empty());
}

TEST_F(BlobDetection, RefusesModelsThatCannotBeScaledToABlob) {
    paint({80, 40, 41, 21});
    examples::Mesh edgeOn;
    // All vertices have y = 0, so the model has no height from which a scale could follow.
    edgeOn.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
    edgeOn.polygons.push_back({{0, 1, 2}});
    const auto flat = examples::makeModel(2, edgeOn, Pose2d());
    models = {flat.get()};
    EXPECT_THROW(detector.detect(mask, tracked, found, nullptr, nullptr), DetectorException);
    models.clear();
    EXPECT_THROW(detector.detect(mask, tracked, found, nullptr, nullptr), DetectorException);
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace velnor::tests
