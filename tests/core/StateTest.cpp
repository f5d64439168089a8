/*
 * Checks how a state packs a pose and its derivatives into flat vectors, in a finite form and an
 * incremental form. Two helpers read the forms back as plain vectors, and the tests write through
 * one form and read through both to see what is shared. Order -1 addresses the whole state, 0 the
 * pose and higher numbers a derivative.
 */
#include <velnor/core/trackingdata/State.h>
#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "support/Capture.h"
#include "support/Matrices.h"

namespace velnor::tests {
namespace {

using core::State;
using core::cvdata::Pose2d;
using math::Vector;
using ::testing::Each;
using ::testing::ElementsAre;

/// Three parameters but two degrees of freedom, so that the two views differ in length.
struct RedundantPose : Pose2d {
    // Each inherited vector is destroyed and built anew in the same place, with 3 and 2 entries,
    // so that the base destructor still finds live objects.
    RedundantPose() {
        for (const auto& [vector, size] : {std::pair(&mData, 3), std::pair(&mIncData, 2)}) {
            std::destroy_at(vector);  // a vector cannot be resized
            new (vector) Vector(size);
        }
    }
    RedundantPose* clone() const override { return new RedundantPose(*this); }
};

std::vector<double> finiteView(const State& state) {
    Vector view(state.stateDimension());
    state.getStateData(view);
    return valuesOf(view);
}

std::vector<double> incrementalView(const State& state, int order) {
    Vector view(order == -1 ? state.stateIncDimension() : state.poseDoF());
    state.getStateIncData(view, order);
    return valuesOf(view);
}

TEST(State, StartsInTheNeutralPoseWithOneDerivativeLessThanItsOrder) {
    Pose2d pose;
    pose.setPositionX(5);
    // Orders 0 and 1 both hold the pose alone, 5 values; order 3 adds two derivatives, 5 + 2 * 5 =
    // 15.
    for (const auto& [order, length] : {std::pair(0, 5u), std::pair(1, 5u), std::pair(3, 15u)}) {
        EXPECT_EQ(finiteView(State(pose, order)), std::vector<double>(length));
    }
}

TEST(State, PacksThePoseBlockAndThenTheDerivatives) {
    State state(RedundantPose(), 3);
    // Seven values are 3 for the pose and 2 for each of two derivatives. The incremental pose is
    // stored apart, so it still reads 0, 0.
    state.setDataFromVector({1, 2, 3, 4, 5, 6, 7}, -1);
    EXPECT_THAT(incrementalView(state, -1), ElementsAre(0, 0, 4, 5, 6, 7));
    EXPECT_THAT(incrementalView(state, 2), ElementsAre(6, 7));

    // The derivatives are shared by both forms, while the incremental pose 10, 20 leaves the
    // finite pose 1, 2, 3 alone.
    state.setIncDataFromVector({10, 20, 30, 40, 50, 60}, -1);
    EXPECT_THAT(incrementalView(state, 0), ElementsAre(10, 20));
    EXPECT_THAT(finiteView(state), ElementsAre(1, 2, 3, 30, 40, 50, 60));

    state.setDataFromVector({7, 8, 9}, 0);
    state.setDataFromVector({-1, -2}, 1);
    state.setIncDataFromVector({-3, -4}, 2);
    EXPECT_THAT(finiteView(state), ElementsAre(7, 8, 9, -1, -2, -3, -4));

    state.resetIncData();
    EXPECT_THAT(finiteView(state), ElementsAre(7, 8, 9, 0, 0, 0, 0));
    state.resetAll();
    EXPECT_THAT(finiteView(state), Each(0.0));
}

TEST(State, CopiesAreDeepAndABaseReferenceAssignsOnlyTheTime) {
    State source(Pose2d(), 2);
    source.setDataFromVector({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, -1);
    source.setTimeStamp(2.5);
    const std::vector<double> values = finiteView(source);

    State assigned(Pose2d(), 2);
    static_cast<core::TrackingData&>(assigned) = source;
    EXPECT_EQ(assigned.getTimeStamp(), 2.5);
    EXPECT_THAT(finiteView(assigned), Each(0.0));

    source.setTimeStamp(4.5);
    assigned = source;
    const std::unique_ptr<State> clone(source.clone());
    // Clearing the source last would show in the copies if they shared its storage.
    source.resetAll();
    for (const State* copy : {&assigned, clone.get()}) {
        EXPECT_EQ(finiteView(*copy), values);
        EXPECT_EQ(copy->getTimeStamp(), 4.5);
    }
}

TEST(State, MisuseFailsAnAssertion) {
    State state(Pose2d(), 2);
    EXPECT_ASSERTION(state = State(core::cvdata::RigidPose3d(), 2),
                     "cannot assign states of different types!");
    // Order 2 means one derivative: blocks of 5, 10 values in full. A block index of 2 is
    // therefore too high, and the vectors of 4, 5 and 10 below each miss the length asked for.
    EXPECT_ASSERTION(incrementalView(state, 2), "ERROR: too high AR order for this state!");
    EXPECT_ASSERTION(state.setPoseData(Vector(4)), "ERROR: finite state dimension does not match");
    EXPECT_ASSERTION(state.setDataFromVector(Vector(5), -1), "ERROR: state dimension does not match");
    EXPECT_ASSERTION(state.setIncDataFromVector(Vector(10), 1), "ERROR: incremental state dimension");
}

}  // namespace
}  // namespace velnor::tests
