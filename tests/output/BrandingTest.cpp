/*
 * Tests the band, text lines, logos and images that output::Branding draws onto a frame. Most
 * tests draw on a frame of one flat colour and then look at which pixels no longer have it, or
 * compare the whole picture with an expected one. The positions in the numbers below are those of
 * a 640 x 480 frame.
 */
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <velnor/output/Branding.h>

#include "support/Images.h"

namespace velnor::tests {
namespace {

using output::Branding;

const cv::Scalar kGround(100, 60, 20);
constexpr Branding::LogoType kNone = Branding::LOGO_NONE;

// The flat ground makes every drawn pixel of another colour detectable without a reference
// picture.
struct Frame : FilledImage {
    explicit Frame(int width = 640, int height = 480) : FilledImage(width, height, BGR, kGround) {}

    /// The box around the pixels of a range of rows that no longer have the ground's colour.
    cv::Rect changed(int firstRow = 0, int endRow = 480) const {
        // Equal lower and upper bounds mark exactly the ground's colour. The default row range
        // needs a frame of at least 480 rows.
        cv::Mat same;
        cv::inRange(mat().rowRange(firstRow, endRow), kGround, kGround, same);
        const cv::Rect box = cv::boundingRect(same == 0);
        // The box is relative to the row range and is shifted back to the frame. An empty one is
        // returned unshifted, so that it equals a default rectangle.
        return box.empty() ? box : box + cv::Point(0, firstRow);
    }
};

TEST(Branding, BandIsShadedBelowTwoRules) {
    Frame frame;
    cv::Mat expected = frame.mat().clone();
    Branding::superImpose(frame, 0.5, "", nullptr, 0.5, kNone, kNone, kNone, kNone);
    expected.row(418).setTo(0);
    // A plain number fills all three channels, whereas cv::Scalar(255) would set only the first.
    expected.row(480 - Branding::height()).setTo(255);
    // The factor 0.5 halves the ground (100, 60, 20). The last row, 479, is not shaded.
    expected.rowRange(420, 479).setTo(cv::Scalar(50, 30, 10));
    EXPECT_EQ(maxDifference(frame.mat(), expected), 0.0);
}

TEST(Branding, LinesAreCentredBetweenTheLogosEvenIfTooLong) {
    // At about 11 pixels a letter, 45 letters take some 495 pixels, more than the 474 between
    // columns 54 and 528.
    for (const int length : {4, 45}) {
        Frame frame;
        const std::string line(length, 'H');
        // A shading of 1.0 keeps the band in the ground's colour, so changed() finds only the
        // letters.
        Branding::superImpose(frame, 1.0, line.c_str(), "HH", 0.5, kNone, kNone, kNone, kNone);
        const cv::Rect first = frame.changed(420, 446);
        const cv::Rect second = frame.changed(446, 480);
        EXPECT_NEAR(first.x + first.width / 2.0, (54 + 528) / 2.0, 2.0);
        EXPECT_NEAR(first.width, 11 * length, length);
        EXPECT_NEAR(first.br().y - 1, 442, 1);
        EXPECT_NEAR(second.x + second.width / 2.0, (54 + 528) / 2.0, 2.0);
        EXPECT_NEAR(second.y, 450, 2);

        // The letters are smoothed: their borders blend white into the band.
        cv::Mat ground, white;
        cv::inRange(frame.mat()(first), kGround, kGround, ground);
        cv::inRange(frame.mat()(first), cv::Scalar::all(255), cv::Scalar::all(255), white);
        EXPECT_GT(cv::countNonZero((ground | white) == 0), length);
    }
}

TEST(Branding, EachLogoStaysInItsCorner) {
    const cv::Rect corners[] = {{0, 421, 112, 59}, {528, 421, 112, 59}, {0, 0, 54, 59}, {586, 0, 54, 59}};
    Frame plain, branded;
    // The value 9 names no logo; the call must still go through and draw nothing outside the
    // corners.
    Branding::superImpose(plain, 0.5, "", "", 1, kNone, kNone, kNone, static_cast<Branding::LogoType>(9));
    Branding::superImpose(branded, 0.5, "", "", 1, Branding::LOGO_NARROW_A, Branding::LOGO_WIDE,
                          Branding::LOGO_NARROW_B, Branding::LOGO_NARROW_A);
    EXPECT_GT(maxDifference(branded.mat()(corners[2]), branded.mat()(corners[3])), 0.0);
    // A narrow logo at the right edge would start at column 640 - 54 = 586. Changes from 528 on
    // show that the wide one fills its place.
    EXPECT_GT(maxDifference(branded.mat()({528, 421, 54, 59}), plain.mat()({528, 421, 54, 59})), 0.0);
    for (const cv::Rect& corner : corners) {
        // Once a corner has been seen to differ, it is overwritten with the plain one, so the
        // comparison after the loop covers the rest of the frame.
        EXPECT_GT(maxDifference(branded.mat()(corner), plain.mat()(corner)), 0.0);
        plain.mat()(corner).copyTo(branded.mat()(corner));
    }
    EXPECT_EQ(maxDifference(branded.mat(), plain.mat()), 0.0);
}

TEST(Branding, ImageGoesIntoTheNamedCorner) {
    FilledImage overlay(112, 59, Image::BGR, {1, 2, 3});
    const cv::Rect places[] = {
        {0, 0, 112, 59}, {0, 421, 112, 59}, {528, 0, 112, 59}, {528, 421, 112, 59}, {}};
    // The places follow the numeric values of LogoPosition. The fifth value is no corner, and
    // nothing is drawn for it.
    for (int position = 0; position < 5; ++position) {
        Frame frame;
        Branding::superImposeImage(frame, &overlay, static_cast<Branding::LogoPosition>(position));
        EXPECT_EQ(frame.changed(), places[position]);
    }
}

TEST(Branding, FourthChannelIsAMaskOverThreeChannelsOnly) {
    FilledImage overlay(4, 4, Image::RGBA, {1, 2, 3, 0});
    // Any mask value above 0 copies the pixel in full: a 1 is enough, and the colour is not
    // blended.
    overlay.mat().at<cv::Vec4b>(1, 2)[3] = 1;
    Frame frame;
    Branding::superImposeImage(frame, &overlay, Branding::TOP_LEFT);
    EXPECT_EQ(frame.changed(), cv::Rect(2, 1, 1, 1));
    EXPECT_EQ(frame.mat().at<cv::Vec3b>(1, 2), cv::Vec3b(1, 2, 3));

    FilledImage grey(8, 8, Image::GREYSCALE);
    Branding::superImposeImage(grey, &overlay, Branding::TOP_LEFT);
    EXPECT_EQ(cv::countNonZero(grey.mat()), 0);
}

TEST(Branding, SmallFrameClips) {
    RandomImage overlay(50, 40, Image::BGR);
    Frame frame(30, 20);
    Branding::superImposeImage(frame, &overlay, Branding::BOTTOM_RIGHT);
    // The overlay keeps its bottom right corner on the frame's, so its first 50 - 30 columns and
    // 40 - 20 rows are cut off.
    EXPECT_EQ(maxDifference(frame.mat(), overlay.mat()({20, 20, 30, 20})), 0.0);

    Branding::superImpose(frame, 0.0, "", "", 1, kNone, kNone, kNone, kNone);
    // The band is taller than this frame, so a factor of 0 blackens it up to its top, except for
    // the last row.
    EXPECT_EQ(cv::norm(frame.mat().rowRange(0, 19)), 0.0);
}

}  // namespace
}  // namespace velnor::tests
