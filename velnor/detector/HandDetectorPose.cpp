// From features to the model pose: by pairing ordered fingers, or by trying assignments of points.

#include <algorithm>
#include <iostream>

#include <velnor/detector/HandDetector.h>
#include <velnor/detector/detail/HandCorrespondences.h>

namespace velnor::detector {

using math::Matrix;
using math::Vector;

namespace {

using Indices = std::vector<std::size_t>;

// The row count comes from a default-constructed column, so an empty list still gives a matrix
// with the right number of rows and no columns. The column type must therefore have a fixed
// dimension.
template <typename Column>
Matrix asColumns(const std::vector<Column>& columns) {
    Matrix matrix(Column().dimension(), columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        matrix.setColumnSlice(columns[i], i);
    }
    return matrix;
}

/// The indices below `count` that `wanted` accepts.
template <typename Predicate>
Indices indicesWhere(std::size_t count, Predicate wanted) {
    Indices indices;
    for (std::size_t i = 0; i < count; ++i) {
        if (wanted(i)) {
            indices.push_back(i);
        }
    }
    return indices;
}

/// The search for the best assignment of image points to the detector's model points.
class AssignmentSearch {
public:
    // Index j means the same model point in mModelPointVertices, mModelPoints, mLabels, mCurrent
    // and mBest. The positions and parts are copied once, since the trials change just the image
    // side. `points` is held by reference and must outlive the search.
    AssignmentSearch(HandDetector& detector, const std::vector<CvPoint>& points, int poseDimension)
        : mDetector(detector),
          mPoints(points),
          mCount(detector.mModelPointVertices.size()),
          mModelPoints(3, mCount),
          mLabels(mCount),
          mCurrent(mCount),
          mBest(mCount),
          mBestPose(poseDimension) {
        for (std::size_t j = 0; j < mCount; ++j) {
            const auto& vertex = *detector.mModelPointVertices[j];
            mModelPoints.setColumnSlice({vertex.mPosition[0], vertex.mPosition[1], vertex.mPosition[2]}, j);
            mLabels[j] = vertex.mPart;
        }
    }

    // Tries as many cyclic shifts as there are image points. The order of the points is never
    // permuted, so image and model points must be listed in the same sense of rotation.
    const Vector& searchAllPoints() {
        const auto any = [](std::size_t) { return true; };
        tryShifts(indicesWhere(mCount, any), indicesWhere(mPoints.size(), any), -1);
        return mBestPose;
    }

    /// Shifts the valleys along the palm's points, and then the tips along the fingers' points.
    const Vector& searchValleysThenTips(const std::vector<bool>& isTip) {
        const Indices tips = indicesWhere(mPoints.size(), [&](std::size_t i) { return isTip[i]; });
        const Indices valleys = indicesWhere(mPoints.size(), [&](std::size_t i) { return !isTip[i]; });
        const Indices ofFingers = indicesWhere(mCount, [&](std::size_t j) { return mLabels[j] != 0.0; });
        const Indices ofPalm = indicesWhere(mCount, [&](std::size_t j) { return mLabels[j] == 0.0; });
        // With fewer tips than model points on fingers, the modulo in assign() would give one tip
        // to two of them.
        if (tips.size() < ofFingers.size()) {
            throw DetectorException("ERROR: The image has fewer finger tips than the hand model!");
        }
        // The tips need some assignment already now: computeError() fits the pose to all points,
        // even though this round scores those of the palm alone.
        assign(ofFingers, tips, 0);
        tryShifts(ofPalm, valleys, 0);

        // tryShifts() leaves mCurrent at the last shift tried, so the best valleys are put back
        // before the tips are shifted.
        mCurrent = mBest;
        // The first round summed the error over the palm, the second sums it over all points. Kept
        // as the limit, the smaller sum could reject every shift of the tips.
        mBestError = 1e6;
        tryShifts(ofFingers, tips, -1);
        return mBestPose;
    }

private:
    // For 3 model points, 4 image points and shift 2, the image points chosen are 2, 3 and 0.
    // `imagePoints` must not be empty unless `modelPoints` is, because its size is the divisor.
    void assign(const Indices& modelPoints, const Indices& imagePoints, std::size_t shift) {
        for (std::size_t i = 0; i < modelPoints.size(); ++i) {
            mCurrent[modelPoints[i]] = imagePoints[(i + shift) % imagePoints.size()];
        }
    }

    // Model points outside `modelPoints` keep their assignment in mCurrent and still take part in
    // every fit. `scoredPart` limits the error to one part, and -1 counts them all.
    void tryShifts(const Indices& modelPoints, const Indices& imagePoints, int scoredPart) {
        Matrix pixels(2, mCount);
        for (std::size_t shift = 0; shift < imagePoints.size(); ++shift) {
            assign(modelPoints, imagePoints, shift);
            for (std::size_t j = 0; j < mCount; ++j) {
                pixels(0, j) = mPoints[mCurrent[j]].x;
                pixels(1, j) = mPoints[mCurrent[j]].y;
            }
            // On success computeError() has already replaced mBestError and mBestPose, so mBest is
            // stored in the same step to stay in line with them.
            if (mDetector.computeError(mModelPoints, pixels, mLabels, mBestError, mBestPose, scoredPart)) {
                mBest = mCurrent;
            }
        }
    }

    HandDetector& mDetector;
    const std::vector<CvPoint>& mPoints;
    std::size_t mCount;  ///< of model points
    Matrix mModelPoints;
    Vector mLabels;
    Indices mCurrent;  ///< the image point of each model point
    Indices mBest;
    double mBestError = 1e7;
    Vector mBestPose;
};

}  // namespace

// Fits the pose to features paired by finger position, with lines if there are any. Without a
// valley pair it returns false before the pose is touched.
bool HandDetector::computePoseFromFingerCorrespondences(std::vector<Finger>& fingers,
                                                        std::vector<math::Vector3>& lines) {
    const detail::Correspondences pairs =
        detail::pairFeatures(fingers, lines, mPalmCenter, mModelFingers, modelShape().mPoints);
    // pairFeatures() always adds the palm's centre but does not count it here, so this asks for at
    // least one real valley.
    if (pairs.valleyCount == 0) {
        std::cout << "Too less palm correspondences found" << std::endl;
        return false;
    }
    const math::SquareMatrix K = modelprojection::cachedIntrinsics(modelPose(), mCameraIndex);
    const Matrix P3 = asColumns(pairs.modelPoints);
    const Matrix P2 = asColumns(pairs.imagePoints);
    const Vector labels(pairs.labels);

    if (pairs.imageLines.empty()) {
        if (modelPose().initFromPoints(P3, P2, K, &labels) == -1) {
            std::cout << "Error during initFromPoints" << std::endl;
            return false;
        }
    } else {
        // Each line has two model end points but one image line and one label: 4 lines give 8, 4
        // and 4 columns.
        const Vector lineLabels(pairs.lineLabels);
        refreshModelPose();
        if (modelPose().initFromPointsAndLines(P3, P2, asColumns(pairs.modelLineEnds),
                                               asColumns(pairs.imageLines), K, &labels, &lineLabels) == -1) {
            std::cout << "Error during initFromPointsAndLines" << std::endl;
            return false;
        }
    }
    refreshModelPose();
    return true;
}

// Fits a pose to all columns and sums the pixel distances of the scored ones: offsets of (3, 4)
// and (0, 2) give 5 + 2 = 7. The model is left in the trial pose even when the result is false, so
// the caller has to set the best pose afterwards.
bool HandDetector::computeError(Matrix& P3, Matrix& P2, Vector& labels, double& bestError, Vector& bestPose,
                                int part) {
    mPoseEstimation.poseFromPoints(modelState(), P3, P2, mCameraIndex, &labels, false, 1.0);
    refreshModelPose();

    double error = 0.0;
    for (std::size_t i = 0; i < P3.cols(); ++i) {
        if (part == -1 || labels[i] == part) {
            // Column i of P3 must be vertex i of mModelPointVertices, since the fit uses the
            // column but the projection uses the vertex.
            const cv::Point2d pixel = projectModelPoint(mModelPointVertices.at(i)->mPosition, mCameraIndex,
                                                        static_cast<int>(labels[i]));
            error += cv::norm(pixel - cv::Point2d(P2(0, i), P2(1, i)));
        }
    }
    // Written as a negation so that an error that is not a number also counts as no improvement.
    if (!(error < bestError)) {
        return false;
    }
    bestError = error;
    modelPose().getData(bestPose);
    return true;
}

// The search uses the detector's own pose as its workspace, so the winner is written back at the
// end. `flags` is read for a POSE_2D_HAND alone.
void HandDetector::computeBestPose(CvSeq*, std::vector<CvPoint>& points, std::vector<bool>& flags) {
    AssignmentSearch search(*this, points, modelPose().dimension());
    const bool hasFingerParts = modelPose().type() == core::cvdata::CvData::POSE_2D_HAND;
    modelPose().setData(hasFingerParts ? search.searchValleysThenTips(flags) : search.searchAllPoints());
    refreshModelPose();
}

}  // namespace velnor::detector
