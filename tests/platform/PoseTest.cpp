/*
 * Tests three kinds of pose, rigid in space, planar and projective, mainly by fitting them to
 * point correspondences. Pixels are generated from a known pose, `fit` passes them on with the
 * shared intrinsics and returns 0 or -1, and `transformOf` reads the result back as a matrix.
 * Comparing matrices avoids ambiguous parameters, such as 180 and -180 degrees. Further tests
 * cover increments, the order in which the planar parameters act, and input that must be refused
 * without changing the pose.
 */
#include <cmath>

#include <opencv2/calib3d.hpp>

#include <velnor/core/Exception.h>
#include <velnor/math/Units.h>
#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/ProjectivePose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "support/Capture.h"
#include "support/Images.h"
#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using namespace core::cvdata;
using math::kPi;
using math::Transform;
using ::testing::DoubleNear;
using ::testing::Pointwise;
using Points = std::vector<cv::Vec3d>;
using Pixels = std::vector<cv::Vec2d>;

const cv::Matx33d kIntrinsics(800, 0, 310, 0, 780, 250, 0, 0, 1);
const Points kSquare = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};

int fit(Pose& pose, const Points& points, const Pixels& pixels) {
    math::SquareMatrix K(3);
    std::copy_n(kIntrinsics.val, 9, K.data());
    return pose.initFromPoints(columnsOf(points), columnsOf(pixels), K, nullptr);
}

Transform transformOf(Pose& pose) {
    Transform transform;
    pose.getTransform(transform, 0);
    return transform;
}

/// Random, general and coplanar, or symmetric.
std::vector<Points> pointSets(cv::RNG& random) {
    // A square, a tetrahedron and an empty set, which the next loop fills with the corners of a
    // cube, one bit of `corner` per axis.
    std::vector<Points> sets = {kSquare, {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, {}};
    for (int corner = 0; corner < 8; ++corner) {
        sets.back().emplace_back(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
    }
    for (const int count : {4, 5, 6, 30}) {
        // Full depth, almost flat and exactly flat: the nearly coplanar sets test the transition
        // between the general and the planar case.
        for (const double thickness : {1.0, 1e-4, 0.0}) {
            random.fill(sets.emplace_back(count), cv::RNG::UNIFORM, cv::Scalar(-1, -1, -thickness),
                        cv::Scalar(1, 1, thickness));
        }
    }
    return sets;
}

TEST(RigidPose3d, ExactPointsGiveThePoseWhateverTheirLayoutDistanceAndUnit) {
    cv::RNG random(1);
    for (int round = 0; round < 24; ++round) {
        // Distances scale with the unit, so the object looks equally large in both units and a
        // fixed length threshold in the fit would show up.
        const double unit = round % 2 == 0 ? 0.1 : 100.0;
        const double distance = unit * std::array{3.0, 10.0, 100.0}[round % 3];
        const cv::Vec3d axis =
            cv::normalize(cv::Vec3d(random.gaussian(1), random.gaussian(1), random.gaussian(1)));
        const cv::Vec3d t = distance * cv::Vec3d(0.1 * (round % 4), -0.05 * (round % 4), 1.0);
        // Half turns are included because the rotation vector is ambiguous there: r and -r
        // describe the same rotation. That is also why matrices are compared below.
        for (const cv::Vec3d& r : {axis * random.uniform(0.0, kPi), axis * kPi, cv::Vec3d(0, 0, 0),
                                   cv::Vec3d(kPi, 0, 0), cv::Vec3d(0, 0, kPi)}) {
            for (Points& points : pointSets(random)) {
                // The matrix header refers to the vector's own memory, so this scales the points
                // in place before they are projected.
                cv::Mat(points) *= unit;
                Pixels pixels;
                cv::projectPoints(points, r, t, kIntrinsics, cv::noArray(), pixels);
                SCOPED_TRACE(::testing::Message() << points.size() << " points, " << r << " at " << t);
                RigidPose3d pose;
                ASSERT_EQ(fit(pose, points, pixels), 0);

                cv::Mat rotation;
                cv::Rodrigues(r, rotation);
                const Transform found = transformOf(pose);
                ASSERT_LT(maxDifference(matOf(found)({0, 0, 3, 3}), rotation), 1e-6);
                // The tolerance grows with the distance, since the same relative accuracy is asked
                // of near and far objects.
                ASSERT_LT(maxDifference(matOf(found.translation()), cv::Mat(t)), 1e-6 * distance);
            }
        }
    }
}

TEST(RigidPose3d, AnIncrementTurnsTheBodyAboutItsOwnOriginThroughAHalfTurn) {
    RigidPose3d pose;
    pose.setData({10, 20, 30, 0, 0, 170});
    pose.setIncData({1, 2, 3, 0, 0, 20});
    pose.update();
    pose.update();  // applies nothing more
    // The position is simply added, 10 + 1 = 11, and not swung around by the turn. The angle 170 +
    // 20 = 190 is stored as -170. A second `update` that applied the increment again would give 12
    // and -150.
    EXPECT_THAT(valuesOf(pose.mData), Pointwise(DoubleNear(1e-9), {11, 22, 33, 0, 0, -170}));
    EXPECT_THROW(pose.setRotation(5), core::Exception);
}

TEST(Pose2d, TheSettersScaleThenTurnClockwiseThenMove) {
    Pose2d pose;
    pose.setPositionX(10);
    pose.setPositionY(20);
    pose.setScaleExponentX(100);
    pose.setScaleExponentY(-50);
    pose.setRotation(90);
    // The setters are called in another order than their effects apply. Scaling takes (1, 1) to
    // about (2.705, 0.608), the quarter turn to (-0.608, 2.705), and the shift to (9.392, 22.705);
    // the third coordinate stays 7.
    EXPECT_THAT(valuesOf(transformOf(pose) * math::Vector4(1, 1, 7, 1)),
                Pointwise(DoubleNear(1e-9), {10 - std::pow(1.01, -50), 20 + std::pow(1.01, 100), 7.0, 1.0}));
}

TEST(PlanarPoses, AreRecoveredFromExactPoints) {
    const Points points = {{-30, -20, 0}, {45, -10, 0}, {50, 35, 0}, {-25, 40, 0}, {10, 5, 0}};
    const auto expectRecovered = [&](Pose&& pose, const math::Vector& data, double tolerance) {
        pose.setData(data);
        const Transform truth = transformOf(pose);
        Pixels pixels;
        for (const cv::Vec3d& point : points) {
            const math::Vector4 moved = truth * math::Vector4(point[0], point[1], 0, 1);
            // The division matters for the projective pose, whose fourth coordinate varies from
            // point to point. Only the principal point of `kIntrinsics` is added, not its focal
            // lengths, because planar poses are measured in pixels.
            pixels.emplace_back(moved[0] / moved[3] + 310, moved[1] / moved[3] + 250);
        }
        // Forgets the true data, so that the fit cannot succeed by leaving the pose as it was.
        pose.reset();
        ASSERT_EQ(fit(pose, points, pixels), 0);
        EXPECT_LT(maxDifference(matOf(transformOf(pose)), matOf(truth)), tolerance) << data;
    };
    for (const double angleDeg : {0.0, 35.0, 90.0, 180.0, -120.0}) {
        expectRecovered(Pose2d(), {12, -7, 40, -25, angleDeg}, 1e-9);
    }
    expectRecovered(ProjectivePose2d(), {1.2, 0.3, 15, -0.2, 0.9, -8, 1e-3, -2e-3}, 1e-4);
}

TEST(EveryPose, RefusesPointsThatCannotFixItAndStaysAsItWas) {
    const Pixels square = {{300, 200}, {400, 200}, {400, 300}, {300, 300}};
    // In order: too few points, unequal counts, model points on a line, model points in one place,
    // pixels on a line, a NaN pixel and an infinite model point.
    const std::pair<Points, Pixels> cases[] = {
        {{{0, 0, 0}, {1, 0, 0}}, {{1, 2}, {3, 4}}},
        {kSquare, {{300, 200}, {400, 200}, {400, 300}}},
        {{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, square},
        {Points(4, {1, 2, 3}), square},
        {kSquare, {{1, 1}, {2, 2}, {3, 3}, {5, 5}}},
        {kSquare, {{300, 200}, {400, NAN}, {400, 300}, {300, 300}}},
        {{{-1, -1, 0}, {1, -1, 0}, {1, 1, INFINITY}, {-1, 1, 0}}, square}};
    RigidPose3d rigid;
    Pose2d planar;
    ProjectivePose2d projective;
    for (Pose* pose : std::vector<Pose*>{&rigid, &planar, &projective}) {
        // A successful fit first gives the pose data of its own, so a refusal that resets it would
        // be noticed as well.
        ASSERT_EQ(fit(*pose, kSquare, square), 0);
        const std::vector<double> before = valuesOf(pose->mData);
        for (const auto& [points, pixels] : cases) {
            EXPECT_EQ(fit(*pose, points, pixels), -1) << cv::Mat(points) << cv::Mat(pixels);
        }
        EXPECT_EQ(valuesOf(pose->mData), before);
    }

    // These refusals depend on the kind of pose. Two positive scales and a turn cannot produce a
    // reflection.
    EXPECT_EQ(fit(planar, kSquare, {square[1], square[0], square[3], square[2]}), -1) << "a mirror image";
    // Four points fix a projective map only if no three of them are on one line.
    EXPECT_EQ(fit(projective, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}, square), -1) << "three in a line";
    EXPECT_EQ(fit(rigid, {kSquare[0], kSquare[1], kSquare[2], kSquare[2]},
                  {square[0], square[1], square[2], square[2]}),
              -1)
        << "only three different points";
}

}  // namespace
}  // namespace velnor::tests
