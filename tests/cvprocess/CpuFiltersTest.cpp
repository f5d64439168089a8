/*
 * Checks three filters that run on the processor: the colour histogram against OpenCV's, motion
 * segmentation on frames of three pixels, and face detection on a drawn face. Motion depends on
 * the process's processor time, so its helpers read that clock, wait on it and, where it must
 * start near 0, run the frames in a forked child. Images of the wrong size and cascades that fail
 * to load must be refused.
 */
#include <climits>
#include <ctime>
#include <functional>

#include <gtest/gtest-spi.h>
#include <opencv2/imgproc.hpp>

#include <velnor/core/Exception.h>
#include <velnor/cvprocess/ColourHist2D.h>
#include <velnor/cvprocess/FaceDetect.h>
#include <velnor/cvprocess/MotionSegment.h>

#include "support/Capture.h"
#include "support/Images.h"
#include "support/TempDir.h"

namespace velnor::tests {
namespace {

using core::cvdata::ColourHist2d;
using cvprocess::ColourHist2D;
using cvprocess::CvtColour;
using cvprocess::FaceDetect;
using cvprocess::MotionSegment;

/// OpenCV's histogram, normalised, in which the first channel's bin varies fastest.
cv::Mat referenceHistogram(const cv::Mat& pixels, const cv::Mat& mask, cv::Vec3i bins) {
    cv::Mat counts;
    // OpenCV lets the last listed channel vary fastest in memory. Listing the channels as 2, 1, 0
    // thus puts the first channel there, and the flattened counts line up with the filter's cells.
    cv::calcHist(std::vector{pixels}, {2, 1, 0}, mask, counts, {bins[2], bins[1], bins[0]},
                 {0, 256, 0, 256, 0, 256});
    return cv::Mat1d(counts.reshape(1, 1)) / cv::countNonZero(mask);
}

TEST(CpuHistogram, MatchesOpenCvOnThePixelsThatCount) {
    // The last column and row are left out: 61 x 47 pixels asked for at the origin count as 60 x
    // 46. A region inside that counts in full, and a huge one at (5, 9) is clipped to 60 - 5 = 55
    // by 46 - 9 = 37, although 5 + UINT_MAX wraps round to 4.
    const struct {
        cv::Vec<unsigned int, 4> asked;
        cv::Rect counted;
        cv::Vec3i bins;
        Image::ColorChannels layout;
        CvtColour::ColourFormat format;
        bool masked;
    } cases[] = {
        {{0, 0, 61, 47}, {0, 0, 60, 46}, {16, 16, 8}, Image::RGB, CvtColour::RGB, false},
        {{0, 0, 61, 47}, {0, 0, 60, 46}, {3, 7, 5}, Image::BGR, CvtColour::HSV, false},
        {{5, 9, 30, 20}, {5, 9, 30, 20}, {255, 2, 1}, Image::RGBA, CvtColour::HSV, true},
        {{5, 9, UINT_MAX, UINT_MAX - 3}, {5, 9, 55, 37}, {4, 4, 4}, Image::RGB, CvtColour::RGB, true},
    };
    RandomImage mask(61, 47, Image::GREYSCALE, Image::DEPTH_8U, 2);
    // The subtraction saturates, so values up to 128 become 0 and mask their pixels out.
    mask.mat() -= 128;
    for (const auto& [asked, counted, bins, layout, format, masked] : cases) {
        const RandomImage image(61, 47, layout);
        ColourHist2d hist(bins[0], bins[1], bins[2]);
        // A count left over from before must not survive the computation.
        hist.increaseValue(0, 0, 0);
        ColourHist2D::computeHistogram(image, hist, asked[0], asked[1], asked[2], asked[3], format,
                                       masked ? &mask : nullptr);

        // In RGB a pixel with any colour channel at 0 does not count; in HSV a zero in the third
        // channel alone rules it out. The scalar's fourth entry is 0, so alpha plays no part.
        const double least = format == CvtColour::HSV ? 0 : 1;
        cv::Mat selected;
        cv::inRange(image.mat(), cv::Scalar(least, least, 1), cv::Scalar::all(255), selected);
        if (masked) {
            selected &= mask.mat();
        }
        const cv::Mat1d cells(1, static_cast<int>(hist.getBinsTotal()), hist.data().data());
        EXPECT_LT(maxDifference(cells, referenceHistogram(image.mat()(counted), selected(counted), bins)),
                  1e-12)
            << bins;
    }
}

TEST(CpuHistogram, IsAllZeroWhenNothingCounts) {
    const RandomImage image(9, 7, Image::RGB);
    FilledImage blackMask(9, 7, Image::GREYSCALE);
    const auto sum = [&](unsigned int x, unsigned int y, Image* mask) {
        ColourHist2d hist(1, 1, 1);
        hist.increaseValue(0, 0, 0);
        ColourHist2D::computeHistogram(image, hist, x, y, 9, 7, CvtColour::RGB, mask);
        return hist.getValue(0, 0, 0);
    };
    EXPECT_DOUBLE_EQ(sum(0, 0, nullptr), 1);
    EXPECT_EQ(sum(0, 0, &blackMask), 0);
    // Column 8 is the last one, which does not count, so the region is empty and the result must
    // be 0 rather than 0 / 0. In the next case the start plus the height wraps round to 4, which
    // must not make the region look valid.
    EXPECT_EQ(sum(8, 0, nullptr), 0);
    EXPECT_EQ(sum(0, UINT_MAX - 2, nullptr), 0);

    FilledImage smallMask(8, 7, Image::GREYSCALE);
    EXPECT_ASSERTION(sum(0, 0, &smallMask), "the mask must have the same size");
}

double processorTime() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

class Motion : public ::testing::Test {
protected:
    /// Takes a frame of three grey pixels.
    cv::Vec3b next(uchar first, uchar second, uchar third) {
        cv::cvtColor(cv::Matx<uchar, 1, 3>(first, second, third), frame.mat(), cv::COLOR_GRAY2BGR);
        segment.getMHI(&frame, &rendering);
        return cv::Vec3b(rendering.imageBuffer());
    }

    double stamp(int x) { return reinterpret_cast<const float*>(segment.getMHIImage()->imageData)[x]; }

    static void workUntil(double time) {
        // Spins instead of sleeping, because a sleeping process uses no processor time and the
        // clock would stand still.
        while (processorTime() < time) {
        }
    }

    /// Runs `frames` in a child process, whose processor time starts from 0 however long this one has run.
    /// Their failures are this test's.
    static void inANewProcess(const std::function<void()>& frames) {
        const auto runAndReport = [&] {
            ::testing::TestPartResultArray failures;
            {
                // The child's failures would not reach the parent's results, so they are
                // collected, printed and turned into the exit code. The inner block ends first,
                // which gives the normal reporter back.
                const ::testing::ScopedFakeTestPartResultReporter reporter(&failures);
                frames();
            }
            for (int i = 0; i < failures.size(); ++i) {
                std::cerr << failures.GetTestPartResult(i);
            }
            std::_Exit(failures.size() == 0 ? 0 : 1);
        };
        const std::string style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "fast");  // a fork: a new program would spend time starting up
        EXPECT_EXIT(runAndReport(), ::testing::ExitedWithCode(0), "");
        GTEST_FLAG_SET(death_test_style, style);
    }

    MotionSegment segment{3, 1};
    FilledImage frame{3, 1, Image::BGR};
    FilledImage rendering{3, 1, Image::GREYSCALE, 9};
};

// The history's clock is the process's processor time. Early in a process's life a pixel that never moved
// holds time 0, which is less than the duration ago; the frames run in a new process so that they meet that
// case however long the test program has run.
TEST_F(Motion, AChangeOfMoreThan20ShowsWhiteAndFadesOverTheDuration) {
    inANewProcess([&] {
        ASSERT_LT(processorTime(), 0.1);
        EXPECT_EQ(next(0, 20, 21), cv::Vec3b(0, 0, 255));
        const double moved = stamp(2);

        workUntil(moved + 0.2);
        // White fades linearly over 0.4 s: 0.2 s after the move about 255 * 0.2 / 0.4 = 127 is
        // left. The second pixel goes from 20 to 40, a change of just 20, and stays black.
        const cv::Vec3b faded = next(21, 40, 21);
        EXPECT_EQ(faded[0], 255);
        EXPECT_EQ(faded[1], 0);
        EXPECT_NEAR(stamp(0), processorTime(), 0.05);
        EXPECT_NEAR(faded[2], 255 * (moved - stamp(0) + 0.4) / 0.4, 1);

        // Past the 0.4 s the third pixel goes black and its time is cleared to 0. The first drops
        // from 21 to 0 and turns white, since a change to darker counts as well.
        workUntil(moved + 0.41);
        EXPECT_EQ(next(0, 40, 21), cv::Vec3b(255, 0, 0));
        EXPECT_EQ(stamp(2), 0);
    });
}

// Grey is 0.299 red + 0.587 green + 0.114 blue, of a frame stored blue first.
TEST_F(Motion, AColourChangeMovesByItsGreyLevel) {
    next(0, 0, 0);
    const cv::Vec3b blue(100, 0, 0);  // grey 11
    const cv::Vec3b red(0, 0, 100);   // grey 30
    const cv::Vec3b green(0, 40, 0);  // grey 23
    cv::Mat3b colours = frame.mat();
    colours << blue, red, green;
    segment.getMHI(&frame, &rendering);
    EXPECT_EQ(cv::Vec3b(rendering.imageBuffer()), cv::Vec3b(0, 255, 255));
}

TEST_F(Motion, RefusesImagesOfAnotherSize) {
    FilledImage largeFrame(4, 1, Image::BGR);
    FilledImage smallRendering(2, 1, Image::GREYSCALE);
    EXPECT_THROW(segment.getMHI(&largeFrame, &rendering), core::Exception);
    EXPECT_THROW(segment.getMHI(&frame, &smallRendering), core::Exception);
}

TEST_F(Motion, TheMassCentreIsWeightedByIntensity) {
    FilledImage image(21, 10, Image::GREYSCALE);
    const auto centre = [&] {
        math::Vector2 result;
        segment.getMassCenter(&image, &result);
        return cv::Point2d(result[0], result[1]);
    };
    // A black image has no weight to divide by; the result is then the middle, (21 - 1) / 2 and
    // (10 - 1) / 2.
    EXPECT_EQ(centre(), cv::Point2d(10, 4.5));
    image.mat().at<uchar>(7, 12) = 150;
    image.mat().at<uchar>(3, 20) = 50;
    // x is (150 * 12 + 50 * 20) / 200 = 14 and y is (150 * 7 + 50 * 3) / 200 = 6.
    EXPECT_EQ(centre(), cv::Point2d(14, 6));
}

/// A face of blurred ellipses, about 150 pixels wide.
void drawFace(cv::Mat picture, cv::Point centre) {
    const auto blot = [&](cv::Point offset, cv::Size radii, double grey) {
        cv::ellipse(picture, centre + offset, radii, 0, 0, 360, cv::Scalar::all(grey), cv::FILLED);
    };
    // The head comes first, because each filled ellipse paints over what is there. The picture's
    // header is copied but its pixels are shared, so the caller's image is drawn on.
    blot({0, 0}, {70, 92}, 200);
    for (const int side : {-1, 1}) {
        blot({side * 30, -36}, {20, 4}, 70);
        blot({side * 30, -20}, {16, 8}, 50);
    }
    blot({0, 20}, {13, 5}, 120);
    blot({0, 48}, {26, 7}, 80);
    cv::GaussianBlur(picture, picture, {}, 4);
}

TEST(Faces, ADrawnFaceIsFoundAtBothScalesAndABlankImageGivesMinusOne) {
    FaceDetect detector(FACE_CASCADE);
    const cv::Point centre(250, 130);
    const auto expectTheFace = [&](const cv::Rect2d& face) {
        EXPECT_LT(cv::norm((face.tl() + face.br()) / 2 - cv::Point2d(centre)), 15);
        EXPECT_NEAR(face.width, 170, 40);
        EXPECT_NEAR(face.height, 170, 40);
    };
    for (const auto layout : {Image::GREYSCALE, Image::BGR}) {
        FilledImage blank(401, 300, layout, cv::Scalar::all(90));
        FilledImage image = blank;
        drawFace(image.mat(), centre);

        std::vector<math::Vector4> vectors;
        ASSERT_EQ(detector.findFaces(&image, vectors), 1);
        expectTheFace({vectors[0][0], vectors[0][1], vectors[0][2], vectors[0][3]});
        EXPECT_EQ(detector.findFaces(&blank, vectors), -1);
        EXPECT_TRUE(vectors.empty());

        std::vector<CvRect> rectangles;
        for (const int scale : {1, 2}) {
            ASSERT_EQ(detector.findFaces(&image, rectangles, scale), 1);
            const CvRect face = rectangles[0];
            expectTheFace(cv::Rect(face.x, face.y, face.width, face.height));
            EXPECT_EQ((face.x | face.y | face.width | face.height) % scale, 0);
        }
        EXPECT_EQ(detector.findFaces(&image, rectangles, 7), -1) << "the face is too small now";
        EXPECT_TRUE(rectangles.empty());
        // At 1000 the 401 x 300 image would shrink to less than a pixel, which must count as no
        // face rather than as an error, unlike a scale of 0.
        EXPECT_EQ(detector.findFaces(&image, rectangles, 1000), -1);
        EXPECT_THROW(detector.findFaces(&image, rectangles, 0), core::Exception);
    }
}

TEST(Faces, ACascadeThatDoesNotLoadIsReported) {
    const TempDir folder;
    writeFile("garbage.xml", "no cascade");
    for (const std::string path : {"missing.xml", "garbage.xml"}) {
#ifdef NDEBUG
        // Release builds reach the exception, whose message ends in the path; other builds stop at
        // an assertion without it.
        EXPECT_THROW_MESSAGE(FaceDetect{path}, core::Exception, "ERROR: Haar classifier not found! " + path);
#else
        EXPECT_ASSERTION(FaceDetect{path}, "ERROR: Haar classifier not found!");
#endif
    }
}

}  // namespace
}  // namespace velnor::tests
