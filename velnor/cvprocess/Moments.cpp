/*
 * Measures the regions of a mask with OpenCV's C contour functions. findBlobs() works on its own
 * image, draws contours from a ContourScan one at a time and lets describe() turn each that is
 * large enough into a blob. The contour storage is kept between calls and emptied at the start of
 * each, and a contour is gone once the next is requested, so describe() has to copy out whatever a
 * blob needs.
 */
#include <algorithm>
#include <cassert>
#include <cmath>

#include <opencv2/imgproc/imgproc_c.h>

#include <velnor/cvprocess/Moments.h>
#include <velnor/math/Units.h>

namespace velnor::cvprocess {

using core::cvdata::Blobs;
using core::cvdata::Image;

namespace {

/// Hands out the outer contours of a mask one by one; each lives until the next is asked for.
class ContourScan {
public:
    ContourScan(Image& mask, CvMemStorage* storage)
        : mScanner(cvStartFindContours(mask.iplImage(), storage, sizeof(CvContour), CV_RETR_EXTERNAL,
                                       CV_CHAIN_APPROX_SIMPLE, cvPoint(0, 0))) {}
    // A copy would end the same scan a second time in its destructor.
    ContourScan(const ContourScan&) = delete;
    ContourScan& operator=(const ContourScan&) = delete;
    ~ContourScan() { cvEndFindContours(&mScanner); }

    /// Null after the last.
    CvContour* next() {
        // Substituting null drops the contour handed out last, so that its memory can be used
        // again. Before the first contour this does nothing.
        cvSubstituteContour(mScanner, nullptr);
        return reinterpret_cast<CvContour*>(cvFindNextContour(mScanner));
    }

private:
    CvContourScanner mScanner;
};

// A filled ellipse has the variance a * a / 4 along a semi-axis a, so twice the standard deviation
// gives a back: 25 gives 10. Rounding can push a variance of zero slightly below it, where the
// root would be NaN.
double semiAxis(double variance) {
    return 2.0 * std::sqrt(std::max(variance, 0.0));
}

void describe(Blobs::BlobInfo& blob, const CvContour& contour, CvMoments& moments) {
    const CvRect& box = contour.rect;
    blob.boundingBox = box;
    // The approximation keeps only the ends of straight runs, so an upright rectangle counts 4
    // points, not its perimeter.
    blob.contourPoints = contour.total;
    blob.area = static_cast<int>(moments.m00);
    // Without area the centroid would be 0 / 0. The box centre takes its place: x = 10 and width 5
    // give 12, the middle of the columns 10 to 14.
    const bool hasArea = moments.m00 > 0.0;
    blob.setX(hasArea ? moments.m10 / moments.m00 : box.x + 0.5 * (box.width - 1));
    blob.setY(hasArea ? moments.m01 / moments.m00 : box.y + 0.5 * (box.height - 1));

    // A normalized second moment is the central moment divided by the squared area; multiplying by
    // the area once leaves a variance in square pixels. It reads blob.area, which must be set
    // before.
    const auto secondMoment = [&](int xOrder, int yOrder) {
        return cvGetNormalizedCentralMoment(&moments, xOrder, yOrder) * blob.area;
    };
    // The covariance has y upwards and the angle is clockwise: hence the two minus signs.
    const double mixed = -secondMoment(1, 1);
    blob.covariance.setValues({secondMoment(2, 0), mixed, mixed, secondMoment(0, 2)});
    blob.covariance.eigenDecomposition(blob.eigenVectors, blob.eigenValues);
    blob.setMajorAxis(semiAxis(blob.eigenValues[0]));
    blob.setMinorAxis(semiAxis(blob.eigenValues[1]));
    blob.setAngle(math::Units::toDeg(-std::atan2(blob.eigenVectors(0, 1), blob.eigenVectors(0, 0))));
}

}  // namespace

void Moments::StorageDeleter::operator()(CvMemStorage* storage) const {
    cvReleaseMemStorage(&storage);
}

Moments::Moments() : mStorage(cvCreateMemStorage(0)) {}

int Moments::findBlobs(const Image& inputImage, Blobs& blobs, int maxBlobs, double minArea) {
    assert(inputImage.nofChannels() == 1);
    mWorkImage = inputImage;
    blobs.clear();
    cvClearMemStorage(mStorage.get());
    if (!mWorkImage.iplImage()) {
        return 0;
    }

    ContourScan scan(mWorkImage, mStorage.get());
    // Contours that are too small do not count towards the limit, and the first ones met are kept,
    // not the largest.
    while (maxBlobs < 0 || blobs.dimension() < maxBlobs) {
        const CvContour* contour = scan.next();
        if (!contour) {
            break;
        }
        CvMoments moments;
        cvMoments(contour, &moments, 1);
        // The comparison is strict, so a minArea of 0 drops points and thin lines; a negative one
        // keeps them.
        if (moments.m00 > minArea) {
            blobs.addBlob();
            describe(blobs.mBlobs.back(), *contour, moments);
        }
    }
    return blobs.dimension();
}

}  // namespace velnor::cvprocess
