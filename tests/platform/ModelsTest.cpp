/*
 * Tests the parts of a tracked model that surround its pose: targets with their weighted states,
 * the random dynamics and the camera. The fixture builds a model of a flat sheet with a `Pose2d`,
 * and `samples` collects the poses of many random draws, so that the tests can check their
 * extremes or their covariance against the configured values.
 */
#include <gmock/gmock.h>

#include <velnor/platform/corebase/Pose2d.h>

#include "common/Shapes.h"
#include "support/Images.h"
#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using core::cvdata::Pose2d;
using ::testing::ElementsAre;

struct Models : ::testing::Test {
    /// The pose data after each of many runs of `draw`, one per row.
    cv::Mat samples(const std::function<void(core::State&)>& draw) {
        cv::Mat rows;
        const auto state = model->newState();
        for (int i = 0; i < 5000; ++i) {
            // The same state serves all draws; without the reset the steps would add up to a
            // random walk.
            state->resetAll();
            draw(*state);
            rows.push_back(cv::Mat(matOf(state->pose()->mData).t()));
        }
        return rows;
    }

    std::unique_ptr<models::ObjModel> model = examples::makeModel(0, examples::sheet(2, 2), Pose2d());
    // Must be declared after `model`, which it dereferences during construction.
    models::Dynamics& dynamics = *model->mDynamics;
};

TEST_F(Models, NewTargetsAreAppendedAndTheirCopiesAreDeep) {
    models::TargetList targets;
    model->addNewTargets(1, targets);
    model->addNewTargets(1, targets);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[0]->mID, targets[1]->mID);

    models::Target& target = *targets[0];
    target.resizeStateVec(3);
    target.mWeights[2] = 3.0;
    // The weights are in the ratio 1 : 0 : 3 here, so dividing by their sum of 4 gives 0.25, 0 and
    // 0.75.
    target.normalizeWeights();
    target.mEstimate->pose()->setPositionX(5);
    target.mLikelihoods = {0.5, 0.25};
    const models::Target copy(target);
    // Resetting the original after the copy was made shows whether the two share an estimate.
    target.mEstimate->resetAll();

    EXPECT_THAT(copy.mWeights, ElementsAre(0.25, 0.0, 0.75));
    EXPECT_THAT(copy.mLikelihoods, ElementsAre(0.5, 0.25));
    EXPECT_EQ(copy.mEstimate->pose()->mData[0], 5);
    EXPECT_EQ(copy.mCurrentStates[0], copy.mEstimate);
    EXPECT_NE(copy.mStateVec->at(2), target.mStateVec->at(2));
    EXPECT_THROW(examples::makeModel(0, examples::sheet(2, 2), Pose2d(2)), core::Exception);
}

TEST_F(Models, InitialStatesFillTheirBox) {
    dynamics.setInitialCentre({10, 20, 0, 0, 30});
    // A range is the full width of the box: 4 around 10 gives 8 to 12, and 0 fixes the value at
    // its centre. Among 5000 uniform draws the extremes almost surely lie within 0.01 of the
    // limits.
    dynamics.setInitialRange({4, 0, 0, 0, 2});
    const cv::Mat drawn = samples([&](core::State& state) { dynamics.initState(&state); });
    cv::Mat low, high;
    cv::reduce(drawn, low, 0, cv::REDUCE_MIN);
    cv::reduce(drawn, high, 0, cv::REDUCE_MAX);
    EXPECT_LT(maxDifference(low, cv::Mat(cv::Matx<double, 1, 5>(8, 20, 0, 0, 29))), 0.01);
    EXPECT_LT(maxDifference(high, cv::Mat(cv::Matx<double, 1, 5>(12, 20, 0, 0, 31))), 0.01);
}

TEST_F(Models, StepsHaveTheScaledCovarianceAndRepeatWithTheSeed) {
    math::SquareMatrix covariance(5);
    covariance(0, 0) = 4.0;
    covariance(1, 1) = 1.0;
    covariance(0, 1) = covariance(1, 0) = -1.5;
    dynamics.setNoiseCovariance(covariance);
    dynamics.setFactor(0.5);
    const auto steps = [&](unsigned int seed, bool addNoise) {
        dynamics.seed(seed);
        return samples(
            [&](core::State& state) { dynamics.propagate(&state, addNoise, nullptr, nullptr, nullptr); });
    };

    const cv::Mat drawn = steps(7, true);
    // The factor scales the step itself, so the covariance gets its square: 4 becomes 1 and -1.5
    // becomes -0.375. No mean is subtracted since the steps start at zero. The sampling error of a
    // variance of 1 is about 0.02, a third of the tolerance.
    EXPECT_LT(maxDifference(drawn.t() * drawn / drawn.rows, matOf(covariance) * 0.25), 0.06);
    EXPECT_EQ(maxDifference(steps(7, true), drawn), 0);
    EXPECT_GT(maxDifference(steps(8, true), drawn), 0);
    EXPECT_EQ(cv::norm(steps(7, false)), 0);
}

TEST(ImageSensor, ProjectsWorldPointsFromWhereItStands) {
    input::ImageSensor camera(640, 480, 500, 400, 300, 200);
    camera.setSensorPosition(math::Transform::rigid({1, 2, 7}, {0, 0, 0}));
    // The position is added to the world point: (1, -3, 3) becomes (2, -1, 10), which projects to
    // 300 + 500 * 0.2 = 400 and 200 - 400 * 0.1 = 160.
    EXPECT_THAT(valuesOf(camera.perspectiveProjection({1, -3, 3, 1})), ElementsAre(400, 160));
    EXPECT_THROW(input::ImageSensor(0, 480, 500), std::invalid_argument);
    EXPECT_THROW(input::ImageSensor(640, 480, -1), std::invalid_argument);
}

}  // namespace
}  // namespace velnor::tests
