/*
 * Draws shapes into a mask, extracts them as blobs and checks area, bounding box, fitted ellipse
 * and covariance against values worked out by hand. The tests go through areas(), which runs the
 * extraction, checks the returned count and leaves the details in blobs for closer checks.
 */
#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/cvprocess/Moments.h>

#include "support/Capture.h"
#include "support/Images.h"

namespace velnor::tests {
namespace {

using core::cvdata::Blobs;
using BlobInfo = Blobs::BlobInfo;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BlobExtraction : public ::testing::Test {
protected:
    std::vector<int> areas(const Image& image, int maxBlobs = -1, double minArea = -1.0) {
        const int count = moments.findBlobs(image, blobs, maxBlobs, minArea);
        EXPECT_EQ(count, blobs.dimension());
        std::vector<int> result;
        for (const BlobInfo& blob : blobs.mBlobs) {
            result.push_back(blob.area);
        }
        return result;
    }

    FilledImage mask{201, 150, Image::GREYSCALE};
    cvprocess::Moments moments;
    Blobs blobs;
};

TEST_F(BlobExtraction, KeepsTheFirstBlobsAboveTheAreaAndLeavesTheMask) {
    mask.mat()(cv::Rect(50, 5, 2, 2)).setTo(1);
    mask.mat()(cv::Rect(10, 20, 10, 10)).setTo(255);
    mask.mat()(cv::Rect(30, 60, 5, 5)).setTo(90);
    const cv::Mat before = mask.mat().clone();

    // Areas are those of the outline through the centres of the border pixels: a square of 10
    // pixels gives 9 * 9 = 81, although its box is 10 wide. Any value but 0 belongs to a blob.
    EXPECT_THAT(areas(mask), ElementsAre(1, 81, 16));
    EXPECT_EQ(cv::Rect(blobs.mBlobs[1].boundingBox), cv::Rect(10, 20, 10, 10));
    EXPECT_EQ(blobs.mBlobs[1].contourPoints, 4);
    EXPECT_THAT(areas(mask, -1, 15.9), ElementsAre(81, 16));
    // An area must exceed the minimum, so 16 is dropped here but kept at 15.9.
    EXPECT_THAT(areas(mask, -1, 16.0), ElementsAre(81));
    // The blob of area 1 comes first but is too small, and must not use up the limit of one.
    EXPECT_THAT(areas(mask, 1, 10.0), ElementsAre(81));
    EXPECT_THAT(areas(mask, 0), IsEmpty());
    EXPECT_THAT(areas(mask, -1, NAN), IsEmpty());
    EXPECT_EQ(maxDifference(mask.mat(), before), 0.0);
}

TEST_F(BlobExtraction, RecoversAnEllipseWhateverItsHoleHolds) {
    for (const double angleDeg : {0.0, 25.0, -40.0, 70.0, 90.0, 120.0}) {
        SCOPED_TRACE(angleDeg);
        mask.mat().setTo(0);
        cv::ellipse(mask.mat(), {110, 75}, {60, 25}, angleDeg, 0, 360, 255, cv::FILLED);
        cv::circle(mask.mat(), {115, 80}, 10, 0, 4);  // a hole with an island

        ASSERT_EQ(areas(mask).size(), 1u);
        const BlobInfo& blob = blobs.mBlobs[0];
        EXPECT_THAT(blob.values, ElementsAre(DoubleNear(60, 0.7), DoubleNear(25, 0.7), ::testing::_,
                                             DoubleNear(110, 0.3), DoubleNear(75, 0.3)));
        // An axis has no direction, so angles that differ by 180 degrees are equal: -60 passes for
        // 120.
        EXPECT_NEAR(std::remainder(blob.values[BlobInfo::ANGLE] - angleDeg, 180.0), 0.0, 0.5);
        EXPECT_NEAR(blob.area, CV_PI * 60 * 25, 100);
        // For half axes a and b the mixed moment of a filled ellipse has the size (a * a - b * b)
        // / 8 * sin(2 * angle). Here that is 371.9 * sin(50°) = 284.9 at 25 degrees, expected with
        // a minus sign.
        EXPECT_NEAR(blob.covariance(1, 0), -(60 * 60 - 25 * 25) / 8.0 * std::sin(angleDeg * CV_PI / 90), 15);
    }
}

TEST_F(BlobExtraction, BlobWithoutAreaHasTheCentreOfItsBoxAndNoAxes) {
    mask.mat().at<uchar>(5, 7) = 255;
    cv::line(mask.mat(), {10, 20}, {31, 20}, 255);
    cv::line(mask.mat(), {10, 40}, {30, 60}, 255);

    ASSERT_THAT(areas(mask), ElementsAre(0, 0, 0));
    EXPECT_THAT(blobs.mBlobs[0].values, ElementsAre(0, 0, DoubleNear(0, 90), 7, 5));
    // The centre is the middle of the box, (10 + 31) / 2 = 20.5. The angle may be anything from
    // -90 to 90.
    EXPECT_THAT(blobs.mBlobs[1].values, ElementsAre(0, 0, DoubleNear(0, 90), 20.5, 20));
    EXPECT_THAT(blobs.mBlobs[2].values, ElementsAre(0, 0, DoubleNear(0, 90), 20, 50));
}

TEST_F(BlobExtraction, TakesMasksOfAnySizeInTurn) {
    EXPECT_THAT(areas(mask), IsEmpty());
    // The outermost pixels of the image do not count: 13 - 2 = 11 pixels a side give 10 * 10 =
    // 100. A mask of one pixel is therefore empty.
    EXPECT_THAT(areas(FilledImage(13, 13, Image::GREYSCALE, 255)), ElementsAre(100));
    EXPECT_THAT(areas(FilledImage(1, 1, Image::GREYSCALE, 255)), IsEmpty());
    EXPECT_THAT(areas(Image(0, 0, Image::GREYSCALE, Image::DEPTH_8U)), IsEmpty());
    EXPECT_ASSERTION(areas(FilledImage(8, 8, Image::BGR)), "inputImage.nofChannels() == 1");
}

}  // namespace
}  // namespace velnor::tests
