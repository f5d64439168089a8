/*
 * Checks the containers of image features and the exception class: their type tags, what copying
 * and assignment carry over, and how cells and components are laid out in memory. Several tests
 * fill a source, copy it, change the source and then look at the copy, so that shared storage
 * would show. Values are set at single, uneven places, so that a swapped row and column or a
 * forgotten field changes the result.
 */
#include <velnor/core/Exception.h>
#include <velnor/core/cvdata/features/Blobs.h>
#include <velnor/core/cvdata/features/ColorGMM.h>
#include <velnor/core/cvdata/features/ColourHist2d.h>
#include <velnor/core/cvdata/features/VisContourSamplePts.h>

#include "support/Capture.h"
#include "support/Images.h"
#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using namespace core::cvdata;
using ::testing::ElementsAre;

TEST(CvData, EveryKindHasItsTagAndKindsDoNotMix) {
    EXPECT_EQ(ColourHist2d(1, 1, 1).type(), 0x40000016);
    EXPECT_EQ(Image().type(), 0x40000017);
    EXPECT_EQ(VisContourSamplePts().type(), 0x4000001c);
    EXPECT_EQ(Blobs().type(), 0x4000001d);
    EXPECT_EQ(ColorGMM(1, 1).type(), 0x4000001f);
    // The qualified call reaches the assignment of the base class, which compares the two tags,
    // here the ones ending in 1d and 17.
    EXPECT_ASSERTION(Blobs().CvData::operator=(Image()), "this->mDataReprType == data.mDataReprType");
}

TEST(Exception, AnnouncesItselfOnceOnTheErrorStream) {
    EXPECT_EQ(errorsOf([] {
                  // Constructing prints the line and copying adds none, or the text would appear
                  // twice.
                  const core::Exception original("x");
                  EXPECT_EQ(core::Exception(original).whatString(), "x");
              }),
              "Exception Msg: x\n");
}

TEST(Blobs, AssignmentCopiesTheBlobsButNotTheFlag) {
    Blobs source;
    source.addBlob();
    source.mBlobs[0].setMinorAxis(2);
    source.mBlobs[0].setY(5);
    source.mBlobs[0].covariance(0, 1) = 7;
    source.mBlobs[0].eigenVectors(1, 0) = 8;
    source.mBlobs[0].eigenValues[1] = 9;
    source.mBlobs[0].area = 10;
    source.mBlobs[0].contourPoints = 11;
    source.mBlobs[0].boundingBox = cvRect(1, 2, 3, 4);
    Blobs target;
    // Five blobs and a raised flag beforehand show that the number of blobs shrinks to 1 while the
    // flag stays as it was.
    target.mBlobs.resize(5);
    target.mUpToDate = true;

    target = source;
    // Changed only after the assignment: if the matrices shared storage, the 7 expected below
    // would have become 1.
    source.mBlobs[0].covariance.fill(1.0);
    ASSERT_EQ(target.dimension(), 1);
    EXPECT_THAT(target.mBlobs[0].values, ElementsAre(0, 2, 0, 0, 5));
    const Blobs::BlobInfo& blob = target.mBlobs[0];
    EXPECT_THAT(valuesOf(blob.covariance), ElementsAre(0, 7, 0, 0));
    EXPECT_THAT(valuesOf(blob.eigenVectors), ElementsAre(0, 0, 8, 0));
    EXPECT_THAT(valuesOf(blob.eigenValues), ElementsAre(0, 9));
    EXPECT_EQ(cv::Vec2i(blob.area, blob.contourPoints), cv::Vec2i(10, 11));
    EXPECT_EQ(cv::Rect(blob.boundingBox), cv::Rect(1, 2, 3, 4));
    EXPECT_TRUE(target.mUpToDate);

    // Assigned through the base class, the same flag is lowered, and a source of another kind is
    // accepted.
    static_cast<VisualFeatures&>(target) = ColorGMM(1, 1);
    EXPECT_FALSE(target.mUpToDate);
}

TEST(ColorGMM, CopiesShareNoComponent) {
    ColorGMM source(2, 3);
    // This is 5e-7 rounded to single precision and then widened to double.
    EXPECT_EQ(source.minP, 4.999999987376214e-7);
    source.minP = 0.5;
    source.mUpToDate = true;
    // The reference lets this component be overwritten later, once both copies have been made.
    GM& component = *source.mixture[1];
    component.mean = {1, 2, 3};
    component.cov(0, 1) = 4;
    component.covInv(2, 0) = 5;
    component.det = 6;
    component.weight = 0.25;
    ColorGMM copy(source);
    // Four components of two dimensions have to become two of three, so the assignment must
    // replace both the number and the size.
    ColorGMM assigned(4, 2);
    assigned = source;
    component = GM(3);

    for (const ColorGMM* model : {&copy, &assigned}) {
        ASSERT_EQ(model->dimension(), 2);
        const GM& copied = *model->mixture[1];
        EXPECT_THAT(valuesOf(copied.mean), ElementsAre(1, 2, 3));
        EXPECT_THAT(valuesOf(copied.cov), ElementsAre(0, 4, 0, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(copied.covInv(2, 0), 5);
        EXPECT_EQ(cv::Vec3d(copied.det, copied.weight, copied.dimension), cv::Vec3d(6, 0.25, 3));
        EXPECT_EQ(model->minP, 0.5);
        EXPECT_FALSE(model->mUpToDate);
    }
    EXPECT_ASSERTION(ColorGMM(1, 5), "dim <= 4");
}

TEST(ColorGMM, TheSkinModelReplacesTheComponentsAndIsPrinted) {
    ColorGMM model(3, 3);
    // The `.*` accepts any text for the inverses; that of the second component is checked below by
    // its product with the covariance.
    EXPECT_THAT(
        outputOf([&] { model.initSkinDistribution(); }),
        ::testing::MatchesRegex("Values of mixture 1 set to:\nCovariance:\n3.0789 -0.2718\n-0.2718 91.2812\n"
                                "Covariance Inverse:\n.*\nMean:\n111.325\n114.817\nWeight:\n0.5027\n"
                                "Determinant:\n281.14\n\\*{35}\nValues of mixture 2 set to:\nCovariance:\n"
                                "136.482 -1.7907\n-1.7907 2.2867\nCovariance Inverse:\n.*\nMean:\n116.577\n"
                                "111.761\nWeight:\n0.4973\nDeterminant:\n309.34\n\\*{35}\n"));
    ASSERT_EQ(model.dimension(), 2);
    // The stored value is 3.0789 rounded to single precision, so a comparison with the double
    // 3.0789 would fail.
    EXPECT_EQ(model.mixture[0]->cov(0, 0), 3.078900098800659);
    const GM& second = *model.mixture[1];
    EXPECT_EQ(second.det, 309.34f);
    EXPECT_LT(maxDifference(matOf(second.cov) * matOf(second.covInv), cv::Mat::eye(2, 2, CV_64F)), 1e-12);
}

TEST(ColourHist2d, TheFirstBinVariesFastestAndOnlyNewCountsReplaceTheCells) {
    ColourHist2d histogram(8, 4, 2);
    histogram.increaseValue(1, 2, 1);
    histogram.setBins(8, 4, 2);
    // Cell (1, 2, 1) of 8 x 4 x 2 bins lies at 1 + 8 * (2 + 4 * 1) = 49. Asking for the same bins
    // again has kept its count.
    EXPECT_EQ(histogram.data()[49], 1.0);
    histogram.clear();
    EXPECT_EQ(histogram.getValue(1, 2, 1), 0.0);

    histogram.setBins(16, 16, 1);
    EXPECT_EQ(histogram.data().dimension(), 256u);
    // 64 cells fitted 8 * 4 * 2 bins, but the histogram now has 16 * 16 * 1 = 256.
    EXPECT_ASSERTION(histogram.setData(math::Vector(64)), "Input.dimension() ==");
}

TEST(ColourHist2d, CopiesAndAssignmentsTakeTheCountsAndTheCells) {
    ColourHist2d source(8, 4, 2);
    source.clear();
    source.increaseValue(7, 3, 1);
    const ColourHist2d copy(source);
    source.increaseValue(0, 0, 0);
    EXPECT_EQ(cv::Vec2d(copy.getValue(7, 3, 1), copy.getValue(0, 0, 0)), cv::Vec2d(1, 0));
    // One target has fewer cells (8), one has more (729) and one has as many (64) in another
    // shape. If that last shape were kept, (7, 3, 1) would land at 7 + 2 * (3 + 4 * 1) = 21
    // instead of 63.
    for (ColourHist2d target : {ColourHist2d(2, 2, 2), ColourHist2d(9, 9, 9), ColourHist2d(2, 4, 8)}) {
        target = source;
        target.increaseValue(7, 3, 1);
        unsigned char first = 0, third = 0;
        target.getBins(&first, nullptr, &third);
        EXPECT_EQ(cv::Vec3i(first, third, target.getBinsTotal()), cv::Vec3i(8, 2, 64));
        // One count came with the assignment and one was added after it.
        EXPECT_EQ(target.data()[63], 2.0);
    }
}

TEST(VisContourSamplePts, CannotBeCopiedAndClearsOnlyItsEdges) {
    static_assert(!std::is_copy_constructible_v<VisContourSamplePts>);
    VisContourSamplePts samples;
    // Assignment compiles, unlike copy construction, but fails when it runs.
    EXPECT_ASSERTION(samples = VisContourSamplePts(), "operator = not implemented");
    samples.mPoints.resize(3);
    samples.mEdges.resize(1);
    samples.clear();
    EXPECT_TRUE(samples.mEdges.empty());
    EXPECT_EQ(samples.mPoints.size(), 3u);
}

}  // namespace
}  // namespace velnor::tests
