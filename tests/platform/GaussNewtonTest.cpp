/*
 * Checks one Gauss-Newton update on random linear problems with twelve rows and five parameters
 * against the weighted normal equations solved by OpenCV. The fixture draws the matrices,
 * `recordOf` packs rows of them into a record, and the update writes to the fixture's pose, which
 * starts at zero, so that its data equal the increment.
 */
#include <cmath>

#include <gmock/gmock.h>

#include <velnor/core/Exception.h>
#include <velnor/platform/corebase/GaussNewton.h>
#include <velnor/platform/corebase/Pose2d.h>

#include "support/Images.h"
#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using core::cvdata::Pose2d;
using core::cvdata::T_MEAS_FEAT;
using core::util::GaussNewton;

/// Scalar measurements, one per row of `jacobian`.
T_MEAS_FEAT recordOf(const cv::Mat& jacobian, const cv::Mat& residual, const cv::Mat& weights) {
    T_MEAS_FEAT record;
    record.nPoints = jacobian.rows;
    record.dim = 1;
    record.dof = jacobian.cols;
    record.residual = residual;
    record.R = weights;
    for (int k = 0; k < jacobian.cols; ++k) {
        // One matrix per parameter; the clone makes the column contiguous and independent of the
        // fixture's matrix.
        record.H.push_back(jacobian.col(k).clone());
    }
    return record;
}

struct GaussNewtonStep : ::testing::Test {
    GaussNewtonStep() {
        // The list copies matrix headers, not elements, so filling `values` writes to the members.
        // The lower bound of 0.1 keeps the weights positive.
        for (const cv::Mat& values : {jacobian, residual, weights}) {
            random.fill(values, cv::RNG::UNIFORM, 0.1, 2.0);
        }
    }

    double update(T_MEAS_FEAT record) {
        return GaussNewton().gaussNewtonUpdate({&record}, pose, nullptr, nullptr, nullptr);
    }

    cv::RNG random{1};
    cv::Mat jacobian = cv::Mat(12, 5, CV_64F);
    cv::Mat residual = cv::Mat(12, 1, CV_64F);
    cv::Mat weights = cv::Mat(12, 1, CV_64F);
    Pose2d pose;
};

TEST_F(GaussNewtonStep, SolvesTheWeightedProblemOfAllRecords) {
    const auto part = [&](const cv::Range& rows) {
        return recordOf(jacobian.rowRange(rows), residual.rowRange(rows), weights.rowRange(rows));
    };
    // Four rows cannot fix five parameters, so the result is right only if both records enter the
    // same normal equations.
    T_MEAS_FEAT first = part({0, 4}), second = part({4, 12});
    math::SquareMatrix covariance(5);
    const double step =
        GaussNewton().gaussNewtonUpdate({&first, &second}, pose, nullptr, nullptr, &covariance);

    const cv::Mat weighted = jacobian.t() * cv::Mat::diag(weights);
    const cv::Mat inverse = (weighted * jacobian).inv();
    const cv::Mat expected = inverse * weighted * residual;
    EXPECT_LT(maxDifference(matOf(pose.mData), expected), 1e-10);
    EXPECT_LT(maxDifference(matOf(covariance), inverse), 1e-10);
    EXPECT_NEAR(step, cv::norm(expected), 1e-10);
}

TEST_F(GaussNewtonStep, LeavesOutWhatIsNotDetermined) {
    jacobian.col(1).setTo(0);
    // Equal columns determine just the sum of their parameters, 2 + 4 = 6, which the smallest
    // solution splits into 3 and 3. The zero column 1 leaves its parameter at 0, not 9.
    jacobian.col(2).copyTo(jacobian.col(3));
    jacobian.col(4) *= 1e-7;  // only another unit
    update(recordOf(jacobian, jacobian * cv::Mat(cv::Vec<double, 5>(1, 9, 2, 4, 5)), weights));
    EXPECT_THAT(valuesOf(pose.mData), ::testing::Pointwise(::testing::DoubleNear(1e-6), {1, 0, 3, 3, 5}));
}

TEST_F(GaussNewtonStep, BadRecordsLeaveThePose) {
    EXPECT_THROW(update(recordOf(jacobian.colRange(0, 4), residual, weights)), core::Exception);
    residual.at<double>(3) = NAN;
    // Unlike a wrong number of columns, a NaN residual is reported through the returned step
    // length, not by an exception.
    EXPECT_TRUE(std::isnan(update(recordOf(jacobian, residual, weights))));
    EXPECT_THAT(valuesOf(pose.mData), ::testing::Each(0.0));
}

}  // namespace
}  // namespace velnor::tests
