/*
 * Tests a planar hand of one palm and five fingers, whose pose is fitted to labelled points and,
 * optionally, to lines. `truePixel` computes where a model point appears at `kTruth` without using
 * the pose class, and `Observations` builds exact measurements from it. The tests then spoil,
 * shift or relabel these data before calling `fitPoints` or `fitAll`, which return 0 on success
 * and -1 on refusal. Other tests compare the part transforms and their derivatives with
 * independent values.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <velnor/platform/corebase/HandPose2d.h>

namespace velnor::tests {
namespace {

using core::cvdata::HandPose2d;
using math::Matrix;
using math::Vector;

const HandPose2d::Joints kJoints = {{{-40, -25}, {-25, -45}, {0, -50}, {20, -45}, {30, 15}}};
// Nine parameters: the exponent of the scale to the base 1.01, the rotation in degrees, the shift
// in x and y, and one angle for each finger. For example, 35 enlarges the hand by 1.01^35, about
// 1.42. None is zero, so a parameter that is ignored shows up as an error.
const Vector kTruth{35, -140, 60, -25, -12, 7, 3, -9, 25};
const cv::Point2d kPrincipalPoint(300, 220);

/// Where a point of a part is at kTruth, by OpenCV's rotations, whose angles run counter-clockwise.
cv::Point2d truePixel(cv::Point2d point, int part) {
    // Part 0 is the palm, which has no joint of its own. A finger must turn about its joint before
    // the whole hand is scaled, turned and shifted, because the joints are given in model
    // coordinates.
    if (part > 0) {
        const cv::Point2d joint(kJoints[part - 1][0], kJoints[part - 1][1]);
        point = cv::getRotationMatrix2D_(joint, -kTruth[3 + part], 1.0) * cv::Vec3d(point.x, point.y, 1);
    }
    point =
        cv::getRotationMatrix2D_({}, -kTruth[1], std::pow(1.01, kTruth[0])) * cv::Vec3d(point.x, point.y, 1);
    return point + cv::Point2d(kTruth[2], kTruth[3]) + kPrincipalPoint;
}

/// Exact data: the five tips, three palm points, and both sides of the second finger.
struct Observations {
    Observations() {
        K.setValues({500, 0, kPrincipalPoint.x, 0, 500, kPrincipalPoint.y, 0, 0, 1});
        P3.setValues({-85, -55,  -15,  35,   105, 0, -40, 48,   //
                      -85, -130, -150, -140, -55, 0, -42, -18,  //
                      0,   0,    0,    0,    0,   0, 0,   0});
        // Columns 0 and 1 are the ends of the first line, columns 2 and 3 those of the second.
        L3.setValues({-37, -60, -20, -47, -55, -120, -60, -125, 0, 0, 0, 0});
        for (int i = 0; i < 8; ++i) {
            observePoint(i);
        }
        for (int i = 0; i < 2; ++i) {
            const auto end = [&](int column) {
                const cv::Point2d pixel = truePixel({L3(0, column), L3(1, column)}, 2);
                return math::Vector3(pixel.x, pixel.y, 1);
            };
            // The cross product of two homogeneous pixels is the line through them, so a column of
            // L2 holds line coefficients and not an end point.
            L2.setColumnSlice(end(2 * i).crossProduct(end(2 * i + 1)), i);
        }
    }

    // Reads the current label, so it must be called again after a label has changed if the pixel
    // is to stay exact for the new part.
    void observePoint(int i) {
        const cv::Point2d pixel = truePixel({P3(0, i), P3(1, i)}, static_cast<int>(labels[i]));
        P2.setColumnSlice({pixel.x, pixel.y}, i);
    }

    int fitPoints(HandPose2d& pose) const { return pose.initFromPoints(P3, P2, K, &labels); }
    int fitAll(HandPose2d& pose) const {
        return pose.initFromPointsAndLines(P3, P2, L3, L2, K, &labels, &lineLabels);
    }

    math::SquareMatrix K{3};
    Matrix P3{3, 8}, P2{2, 8}, L3{3, 4}, L2{3, 2};
    Vector labels{1, 2, 3, 4, 5, 0, 0, 0};
    Vector lineLabels{2, 2};
};

double largestDifference(const Vector& a, const Vector& b) {
    // Wraps the nine values without copying them; both vectors must have at least that many.
    return cv::norm(cv::Mat(9, 1, CV_64F, a.data()), cv::Mat(9, 1, CV_64F, b.data()), cv::NORM_INF);
}

TEST(HandPose2d, DerivativesMatchCentralDifferences) {
    // The error of a central difference shrinks with the square of the step, here 1e-8, while
    // rounding is divided by the step. This value keeps both below the tolerance of 1e-7.
    constexpr double kStep = 1e-4;
    HandPose2d pose(kJoints);
    pose.setData(kTruth);
    pose.refreshDerivatives();
    for (int part = 0; part < 6; ++part) {
        for (int k = 0; k < 9; ++k) {
            const auto moved = [&](double step) {
                // Each step starts from a fresh copy, so the increments do not add up and `pose`
                // keeps the derivatives being checked.
                HandPose2d other = pose;
                Vector increment(9);
                increment[k] = step;
                other.setIncData(increment);
                other.update();
                return other.mPartTransforms[part];
            };
            const math::Transform after = moved(kStep);
            const math::Transform before = moved(-kStep);
            for (int i = 0; i < 16; ++i) {
                EXPECT_NEAR(pose.mPartDerivatives[part][k].data()[i],
                            (after.data()[i] - before.data()[i]) / (2 * kStep), 1e-7)
                    << "part " << part << ", parameter " << k << ", element " << i;
            }
        }
    }
}

TEST(HandPose2d, AssignmentTakesTheJointsAndPlacesEveryPart) {
    HandPose2d source(kJoints);
    source.setData(kTruth);
    // Built with other joints than the source: if the assignment copied just the data, the fingers
    // would turn about the wrong points.
    HandPose2d pose({});
    pose.assign(source);
    for (int part = 0; part < 6; ++part) {
        math::Transform T;
        pose.getTransform(T, part);
        const cv::Point2d placed(10 * T(0, 0) - 90 * T(0, 1) + T(0, 3),
                                 10 * T(1, 0) - 90 * T(1, 1) + T(1, 3));
        EXPECT_LT(cv::norm(placed + kPrincipalPoint - truePixel({10, -90}, part)), 1e-9) << part;
    }
}

TEST(HandPose2d, AFingerIsFixedByItsPointsOrElseByItsLines) {
    Observations data;
    HandPose2d pose(kJoints);
    ASSERT_EQ(data.fitPoints(pose), 0);
    EXPECT_LT(largestDifference(pose.mData, kTruth), 1e-6);

    data.labels[1] = 0;  // the second finger loses its tip
    data.observePoint(1);
    ASSERT_EQ(data.fitPoints(pose), 0);
    // The angle was about 7 degrees after the first fit. With no point left on the finger it goes
    // back to 0 and does not keep its former value.
    EXPECT_NEAR(pose.mData[HandPose2d::FIRST_FINGER + 1], 0.0, 1e-9);
    // The two sides of the finger now supply the angle that the points leave open.
    ASSERT_EQ(data.fitAll(pose), 0);
    EXPECT_LT(largestDifference(pose.mData, kTruth), 1e-6);
}

TEST(HandPose2d, NoisyPointsGiveALeastSquaresMinimum) {
    Observations data;
    cv::RNG random(3);
    for (std::size_t i = 0; i < data.P2.size(); ++i) {
        data.P2.data()[i] += random.gaussian(4.0);
    }
    HandPose2d pose(kJoints);
    ASSERT_EQ(data.fitPoints(pose), 0);

    // Sum of the squared pixel errors with one parameter moved. It is computed from the part
    // transforms, so `applyData` must first bring them up to date with the edited data.
    const auto costAt = [&](int k, double step) {
        HandPose2d moved = pose;
        moved.mData[k] += step;
        moved.applyData();
        double cost = 0.0;
        for (int i = 0; i < 8; ++i) {
            math::Transform T;
            moved.getTransform(T, static_cast<int>(data.labels[i]));
            for (int axis = 0; axis < 2; ++axis) {
                const double pixel = T(axis, 0) * data.P3(0, i) + T(axis, 1) * data.P3(1, i) + T(axis, 3);
                cost += std::pow(pixel + data.K(axis, 2) - data.P2(axis, i), 2);
            }
        }
        return cost;
    };
    for (int k = 0; k < 9; ++k) {
        // Moving a single parameter by 0.01 either way must raise the cost, which a fit stopped
        // short of the minimum would fail.
        EXPECT_LT(costAt(k, 0.0), std::min(costAt(k, -0.01), costAt(k, 0.01))) << k;
    }
}

TEST(HandPose2d, LinesCorrectATipButConfusedSidesDoLittleHarm) {
    Observations displaced;
    displaced.P2(0, 1) += 5.0;
    HandPose2d byPoints(kJoints);
    HandPose2d pose(kJoints);
    ASSERT_EQ(displaced.fitPoints(byPoints), 0);
    ASSERT_EQ(displaced.fitAll(pose), 0);
    EXPECT_LT(largestDifference(pose.mData, kTruth), 0.7 * largestDifference(byPoints.mData, kTruth));

    Observations confused;
    for (int row = 0; row < 3; ++row) {
        // Both sides of the model finger are now matched to the same image line, while the points
        // remain exact.
        confused.L2(row, 0) = confused.L2(row, 1);
    }
    ASSERT_EQ(confused.fitAll(pose), 0);
    EXPECT_LT(largestDifference(pose.mData, kTruth), 0.5);
}

TEST(HandPose2d, DataThatFixNoPoseLeaveItUnchanged) {
    // Each entry spoils one thing in otherwise exact data. The refusal must come before anything
    // is written, as the pose is compared with zeros without tolerance.
    const std::pair<const char*, std::function<void(Observations&)>> cases[] = {
        {"one palm point", [](Observations& data) { data.labels[6] = data.labels[7] = 1; }},
        {"model points in one place", [](Observations& data) { data.P3.fill(7.0); }},
        {"pixels in one place", [](Observations& data) { data.P2.fill(7.0); }},
        {"a pixel that is not finite", [](Observations& data) { data.P2(0, 2) = NAN; }},
        {"a label beyond the parts", [](Observations& data) { data.labels[0] = 6; }},
        {"a negative line label", [](Observations& data) { data.lineLabels[0] = -1; }},
        {"a line without direction", [](Observations& data) { data.L2(0, 0) = data.L2(1, 0) = 0.0; }}};
    for (const auto& [name, spoil] : cases) {
        Observations data;
        spoil(data);
        HandPose2d pose(kJoints);
        EXPECT_EQ(data.fitAll(pose), -1) << name;
        EXPECT_EQ(largestDifference(pose.mData, Vector(9)), 0.0) << name;
    }
}

}  // namespace
}  // namespace velnor::tests
