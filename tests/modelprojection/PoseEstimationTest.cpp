/*
 * Projects scattered points with a known pose, feeds the pixels to PoseEstimation::poseFromPoints
 * and judges the pose that comes back, either against the known one or by how well it reproduces
 * the pixels. The fixture owns two cameras, one warp over both and the estimation on top of it.
 * `seen` makes the pixels and `estimate` solves for the pose from the same points and labels, so
 * `scatterPoints` has to run before either. Both update the warp for the state in hand before they
 * use it.
 */
#include <opencv2/calib3d.hpp>

#include <velnor/modelprojection/PoseEstimation.h>
#include <velnor/platform/corebase/ProjectivePose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "HingedPose.h"
#include "support/Capture.h"
#include "support/Images.h"
#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using namespace core::cvdata;
using core::State;
using Pixels = std::vector<cv::Vec2d>;

struct PoseFromPoints : ::testing::Test {
    // Only the second camera is moved, so a pose returned in that camera's coordinates instead of
    // the world's would not match the truth.
    PoseFromPoints() { displaced.setSensorPosition(math::Transform::rigid({140, -25, 90}, {8, -15, 100})); }

    void scatterPoints(int count, double thickness) {
        // A thickness of 0 puts the points in the plane z = 0; otherwise they fill a box that is
        // twice the thickness deep. Labels start as part 0.
        points.resize(count);
        labels.assign(count, 0.0);
        random.fill(points, cv::RNG::UNIFORM, cv::Scalar(-100, -100, -thickness),
                    cv::Scalar(100, 100, thickness));
    }

    State posed(const Pose& poseClass, const math::Vector& data) {
        State state(poseClass, 1);
        state.setPoseData(data);
        return state;
    }

    Pixels seen(State state, int cam, double noise = 0.0) {
        warp.warpUpdate(state, cam);
        Pixels pixels(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            warp.warpPoint(*state.pose(), points[i].val, pixels[i].val, nullptr, nullptr, cam,
                           static_cast<int>(labels[i]));
            pixels[i] += cv::Vec2d(random.gaussian(noise), random.gaussian(noise));
        }
        return pixels;
    }

    int estimate(State& state, const Pixels& pixels, int cam, bool refine, double sigma = 1.0) {
        // The labels are passed on only for a pose of several parts; otherwise the estimation gets
        // a null pointer.
        math::Vector parts(labels.size());
        std::copy(labels.begin(), labels.end(), parts.data());
        warp.warpUpdate(state, cam);
        return estimation.poseFromPoints(state, columnsOf(points), columnsOf(pixels), cam,
                                         state.pose()->mNumParts > 1 ? &parts : nullptr, refine, sigma);
    }

    cv::RNG random{1};
    std::vector<cv::Vec3d> points;
    std::vector<double> labels;
    input::ImageSensor central{640, 480, 800.0};
    input::ImageSensor displaced{800, 600, 900, 880, 410, 290};
    std::vector<input::ImageSensor*> sensors{&central, &displaced};
    modelprojection::Warp warp{sensors};
    modelprojection::PoseEstimation estimation{&warp};
};

TEST_F(PoseFromPoints, ExactPointsGiveThePoseInTheWorldThroughEitherCamera) {
    const State truth = posed(RigidPose3d(), {30, -20, 600, 25, -40, 130});
    for (const double thickness : {0.0, 100.0}) {
        scatterPoints(6, thickness);
        for (const int cam : {0, 1}) {
            for (const bool refine : {false, true}) {
                State state(RigidPose3d(), 1);
                EXPECT_EQ(outputOf([&] { EXPECT_EQ(estimate(state, seen(truth, cam), cam, refine), 0); }),
                          "");
                EXPECT_LT(maxDifference(matOf(state.pose()->mData), matOf(truth.pose()->mData)), 1e-6);
            }
        }
    }
}

TEST_F(PoseFromPoints, NoisyPointsAreFittedAsWellAsByOpenCV) {
    for (int trial = 0; trial < 200; ++trial) {
        const int cam = trial % 2;
        // The remainders mix 8 or 50 points, solid or flat, with both cameras: trial 0 sends 8
        // solid points through camera 0, trial 7 sends 50 flat ones through camera 1, and twelve
        // trials cover all eight combinations.
        scatterPoints(trial % 3 == 0 ? 8 : 50, trial % 4 < 2 ? 100.0 : 0.0);
        const State truth =
            posed(RigidPose3d(), {30, -20, 600, random.uniform(-50.0, 50.0), random.uniform(-50.0, 50.0),
                                  random.uniform(-150.0, 150.0)});
        const Pixels pixels = seen(truth, cam, 1.0);
        State state(RigidPose3d(), 1);
        ASSERT_EQ(estimate(state, pixels, cam, true), 0);

        const cv::Mat K = matOf(sensors[cam]->k_3x4()).colRange(0, 3).clone();
        cv::Vec3d r, t;
        Pixels reference;
        // OpenCV's r and t are relative to the camera, so for the displaced camera they cannot be
        // compared with the state directly. The pixel errors can, and 1 percent leaves room for a
        // different stopping point.
        cv::solvePnP(points, pixels, K, cv::noArray(), r, t, false, cv::SOLVEPNP_ITERATIVE);
        cv::projectPoints(points, r, t, K, cv::noArray(), reference);
        EXPECT_LT(cv::norm(seen(state, cam), pixels), 1.01 * cv::norm(reference, pixels)) << trial;
    }
}

TEST_F(PoseFromPoints, TheRefinementOfAHomographyConverges) {
    const State truth = posed(ProjectivePose2d(), {1.2, 0.3, 15, -0.2, 0.9, -8, 2e-3, -3e-3});
    for (int trial = 0; trial < 20; ++trial) {
        scatterPoints(12, 0.0);
        const Pixels pixels = seen(truth, 0, 1.0);
        State closedForm(ProjectivePose2d(), 1), refined(ProjectivePose2d(), 1);
        ASSERT_EQ(estimate(closedForm, pixels, 0, false), 0);
        EXPECT_EQ(outputOf([&] { EXPECT_EQ(estimate(refined, pixels, 0, true), 0); }), "");
        // Refining must not raise the pixel error of the closed form; 1e-9 allows for rounding
        // when both are equally good.
        EXPECT_LE(cv::norm(seen(refined, 0), pixels), cv::norm(seen(closedForm, 0), pixels) + 1e-9);
    }
}

TEST_F(PoseFromPoints, LabelsAreTruncatedToParts) {
    scatterPoints(6, 50.0);
    // The fraction is dropped towards zero, so -0.5, 0.0 and 0.9 select part 0, while 1.0 and 1.9
    // select part 1.
    labels = {-0.5, 0.0, 0.9, 1.0, 1.9, 1.0};
    const State truth = posed(HingedPose(), {30, -20, 600, 40});
    State state = posed(HingedPose(), {0, 0, 500, 10});
    ASSERT_EQ(estimate(state, seen(truth, 0), 0, true), 0);
    EXPECT_LT(maxDifference(matOf(state.pose()->mData), matOf(truth.pose()->mData)), 1e-6);
}

TEST_F(PoseFromPoints, ARefinementRefusesALabelOfNoPartBeforeThePoseChanges) {
    scatterPoints(6, 100.0);
    const Pixels pixels = seen(posed(RigidPose3d(), {30, -20, 600, 25, -40, 130}), 0);
    const auto expectRefused = [&](const Pose& poseClass, double label) {
        math::Vector start(poseClass.dimension());
        start[2] = 500;
        State state = posed(poseClass, start);
        warp.warpUpdate(state, 0);
        const cv::Mat before = matOf(state.pose()->mData).clone();
        std::vector<double> parts(points.size(), 0.0);
        parts[3] = label;
        // These labels go straight to poseFromPoints, because `estimate` passes none for a pose of
        // one part.
        const math::Vector labelled(parts);
        EXPECT_THROW_MESSAGE(
            estimation.poseFromPoints(state, columnsOf(points), columnsOf(pixels), 0, &labelled, true, 1.0),
            modelprojection::ModelProjectionException, "ERROR: A point's label selects no part of the pose!");
        EXPECT_EQ(maxDifference(matOf(state.pose()->mData), before), 0);
    };
    // With one part, only labels that truncate to 0 are valid: -1.0 and 1.0 are the nearest whole
    // numbers outside, and NaN has no integer value at all.
    for (const double label : {7.0, -3.0, 1e9, -1.0, 1.0, double(NAN)}) {
        SCOPED_TRACE(label);
        expectRefused(RigidPose3d(), label);
    }
    SCOPED_TRACE("two parts");
    expectRefused(HingedPose(), 2.0);

    State state = posed(RigidPose3d(), {0, 0, 500, 0, 0, 0});
    warp.warpUpdate(state, 0);
    const math::Vector tooFew(std::vector<double>(points.size() - 1, 0.0));
    EXPECT_THROW_MESSAGE(
        estimation.poseFromPoints(state, columnsOf(points), columnsOf(pixels), 0, &tooFew, true, 1.0),
        modelprojection::ModelProjectionException, "ERROR: There are fewer point labels than points!");
    EXPECT_EQ(state.pose()->mData[2], 500);
}

TEST_F(PoseFromPoints, RunningOutOfUpdatesIsAnnouncedButNoFailure) {
    scatterPoints(6, 0.0);
    // The pixels come from a depth of 1e12, about 31 doublings away from the start at 500, so the
    // updates run out first. After 21 of them the depth is 500 * 2^21, about 1.05e9.
    const Pixels pixels = seen(posed(HingedPose(), {0, 0, 1e12, 0}), 0);
    State state = posed(HingedPose(), {0, 0, 500, 0});
    EXPECT_EQ(outputOf([&] { EXPECT_EQ(estimate(state, pixels, 0, true), 0); }),
              "Gauss-Newton: max. number of iterations exceeded\n");
    EXPECT_NEAR(state.pose()->mData[2] / std::ldexp(500, 21), 1.0, 0.01);  // each update doubles the depth
}

TEST_F(PoseFromPoints, FailuresGiveMinusOneAndARefinementThatIsNotFiniteKeepsTheClosedForm) {
    const State truth = posed(RigidPose3d(), {30, -20, 600, 25, -40, 130});
    State state(RigidPose3d(), 1);
    scatterPoints(3, 100.0);
    EXPECT_EQ(estimate(state, seen(truth, 0), 0, true), -1);

    scatterPoints(6, 100.0);
    // A sigma of 0 spoils the refinement but not the closed form before it: the call reports -1,
    // yet the state already holds the true pose.
    EXPECT_EQ(estimate(state, seen(truth, 1), 1, true, 0.0), -1);
    EXPECT_LT(maxDifference(matOf(state.pose()->mData), matOf(truth.pose()->mData)), 1e-6);
}

}  // namespace
}  // namespace velnor::tests
