// The quality of the contour samples, against a ray cast.

#include <cstdlib>
#include <cstring>

#include <opencv2/core.hpp>

#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "ContourOracle.h"
#include "support/GlTest.h"

namespace velnor::tests {
namespace {

using core::cvdata::Pose2d;
using core::cvdata::RigidPose3d;
using examples::Stage;
using modelprojection::VisibilityCheck;

/// Samples a stage again and again, and holds every sampling against the oracle.
class Judge {
public:
    // The check is handed the stage's models here, so the tests add their models before they make
    // a Judge.
    explicit Judge(Stage& stage, int maxSamples = 200)
        : mStage(stage), mMaxSamples(maxSamples), mCheck(stage.models, &stage.warp, &stage.scene, 0) {
        mCheck.setParameter<int>(VisibilityCheck::MAX_SAMPLE_POINTS, maxSamples);
        mCheck.init();
    }
    // The destructor asserts on the totals, so a copy would check them a second time.
    Judge(const Judge&) = delete;
    Judge& operator=(const Judge&) = delete;

    // The hidden samples are judged over the whole run, so one bad pose may be offset by many good
    // ones. The division is in integers: 250 samples allow 2 hidden ones, and fewer than 100 allow
    // none. The first check keeps a run without any samples from passing.
    ~Judge() {
        EXPECT_GT(mSamples, 0);
        EXPECT_LE(mHidden, mSamples / 100) << "of " << mSamples << " samples are hidden";
    }

    void sample() {
        // Marks the lists as stale, so that the next call samples the current poses instead of
        // keeping earlier results.
        for (const auto& list : mCheck.sampleLists()) {
            list->mUpToDate = false;
        }
        mCheck.sampleVisContourPoints(mStage.states, mStage.stateModels);
        // Built anew each time, because an oracle holds the contour of the poses it was made with.
        const ContourOracle oracle(mStage, 0, mMaxSamples);
        for (int state = 0; state < static_cast<int>(mStage.states.size()); ++state) {
            const ContourOracle::Verdict verdict = oracle.judge(state, mCheck.sampleLists());
            SCOPED_TRACE(testing::Message() << "target " << state << " with " << verdict.visibleLength
                                            << " pixels of contour at "
                                            << cv::Mat(1, mStage.states[state]->poseDimension(), CV_64F,
                                                       mStage.states[state]->pose()->mData.data()));
            EXPECT_EQ(verdict.samples, mCheck.sampleLists()[state]->mNofValidPoints);
            EXPECT_EQ(verdict.offEdge, 0);
            EXPECT_LE(verdict.longestGap, 4.0);
            EXPECT_LE(verdict.worstNormalDeg, 0.5);
            EXPECT_LE(verdict.samples, mMaxSamples);
            // With 200 samples allowed, a contour of 500 pixels or more must get at least 140.
            // Shorter ones have no lower limit here and are held only to the largest gap.
            if (verdict.visibleLength >= 2.5 * mMaxSamples) {
                EXPECT_GE(verdict.samples, 0.7 * mMaxSamples);
            }
            mSamples += verdict.samples;
            mHidden += verdict.hidden;
        }
    }

private:
    Stage& mStage;
    int mMaxSamples;
    VisibilityCheck mCheck;
    int mSamples = 0;
    int mHidden = 0;
};

// Scales the position by the unit but not the angles. A centre of 500 with a reach of 150 gives
// 350 to 650 at unit 1, and 0.35 to 0.65 at unit 0.001.
math::Vector randomPose(cv::RNG& random, cv::Vec3d centre, cv::Vec3d reach, double unit) {
    const auto around = [&](int axis) {
        return unit * (centre[axis] + reach[axis] * random.uniform(-1.0, 1.0));
    };
    const auto angle = [&] { return random.uniform(-150.0, 150.0); };
    // The elements of a braced list are evaluated from left to right, so a given seed always
    // yields the same pose.
    return {around(0), around(1), around(2), angle(), angle(), angle()};
}

constexpr int kPoses = 60;

/// The parameter is the length of a millimetre in model units.
class ContourInEveryUnit : public GlTest, public testing::WithParamInterface<double> {
protected:
    const double mm = GetParam();
    // The fixed seed repeats the same poses in every run, and in both units up to the scale.
    cv::RNG random{7};
    Stage stage;

    // Expects one pair of centre and reach for each model, in the order in which the models were
    // added.
    void sampleRandomPoses(const std::vector<std::pair<cv::Vec3d, cv::Vec3d>>& centresAndReaches) {
        Judge judge(stage);
        for (int pose = 0; pose < kPoses; ++pose) {
            // Clearing first leaves exactly one target per model in every round.
            stage.removeTargets();
            for (std::size_t k = 0; k < stage.models.size(); ++k) {
                const auto& [centre, reach] = centresAndReaches[k];
                stage.place(stage.models[k], randomPose(random, centre, reach, mm));
            }
            judge.sample();
        }
    }
};

TEST_P(ContourInEveryUnit, Cube) {
    stage.addModel(examples::cube(100 * mm), RigidPose3d());
    sampleRandomPoses({{{0, 0, 500}, {100, 60, 150}}});
}

TEST_P(ContourInEveryUnit, ConcaveSolidOfTwoParts) {
    stage.addModel(
        examples::withPart(examples::step(120 * mm), examples::cube(40 * mm), {45 * mm, -45 * mm, 0}),
        RigidPose3d(2));
    sampleRandomPoses({{{0, 0, 500}, {80, 40, 100}}});
}

TEST_P(ContourInEveryUnit, FineSphere) {
    stage.addModel(examples::sphere(80 * mm, 64, 32), RigidPose3d());
    sampleRandomPoses({{{0, 0, 450}, {100, 60, 100}}});
}

// The centres keep to separate depths, 630 to 670, 400 to 440 and 290 to 310, so the sphere stays
// in front of the cube and the cube in front of the step.
TEST_P(ContourInEveryUnit, TargetsThatHideEachOther) {
    stage.addModel(examples::step(160 * mm), RigidPose3d());
    stage.addModel(examples::cube(70 * mm), RigidPose3d());
    stage.addModel(examples::sphere(35 * mm, 24, 12), RigidPose3d());
    sampleRandomPoses(
        {{{0, 0, 650}, {60, 40, 20}}, {{0, 0, 420}, {60, 40, 20}}, {{0, 0, 300}, {50, 30, 10}}});
}

// The centre is well off the axis, with x from 80 to 220 and y from 50 to 170, to push contours
// over the image border.
TEST_P(ContourInEveryUnit, ATargetThatLeavesTheImage) {
    stage.addModel(examples::step(150 * mm), RigidPose3d());
    sampleRandomPoses({{{150, 110, 330}, {70, 60, 40}}});
}

INSTANTIATE_TEST_SUITE_P(, ContourInEveryUnit, testing::Values(1.0, 0.001),
                         [](const auto& info) { return info.param == 1.0 ? "Millimetres" : "Metres"; });

using Contour = GlTest;

TEST_F(Contour, OpenSheetUnderA2dPose) {
    Stage stage;
    models::ObjModel* sheet = stage.addModel(examples::sheet(200, 120), Pose2d());
    Judge judge(stage);
    cv::RNG random(3);
    for (int pose = 0; pose < kPoses; ++pose) {
        stage.removeTargets();
        stage.place(
            sheet, {random.uniform(-250.0, 250.0), random.uniform(-180.0, 180.0), random.uniform(-40.0, 40.0),
                    random.uniform(-40.0, 40.0), pose == 0 ? 0.0 : random.uniform(-180.0, 180.0)});
        judge.sample();
    }
}

// In the second pose the beam points along the view axis. With its centre at 300 and half its
// length 750, it reaches from 1050 in front to 450 behind the camera, so its long edges have no
// finite pixel length. The offset of 90 and 80 keeps the camera outside the beam.
TEST_F(Contour, EdgesThatCrossTheImageOrPassTheCameraAreSampled) {
    Stage stage;
    models::ObjModel* beam = stage.addModel(examples::box(1500, 60, 60), RigidPose3d());
    Judge judge(stage);
    for (const math::Vector& pose :
         {math::Vector{0, 0, 500, 30, 0, 20}, math::Vector{90, 80, 300, 0, 90, 0}}) {
        stage.removeTargets();
        stage.place(beam, pose);
        judge.sample();
    }
}

TEST_F(Contour, NormalsArePerpendicularInAWideImage) {
    Stage stage({{1920, 1080, 1500.0}});
    stage.place(stage.addModel(examples::cube(100), RigidPose3d()), {40, -20, 400, 25, 35, 40});
    // The temporary Judge is destroyed at the end of this statement, which is when its totals are
    // checked.
    Judge(stage, 500).sample();
}

TEST_F(Contour, MostTargetsThatFit) {
    Stage stage;
    const std::vector<models::ObjModel*> kinds = {stage.addModel(examples::cube(30), RigidPose3d()),
                                                  stage.addModel(examples::step(30), RigidPose3d())};
    cv::RNG random(5);
    for (int k = 0; k < 199; ++k) {
        // Lays the targets out in rows of 17. The last one, k = 198, falls in row 11 and column
        // 11, so x runs from -464 to 464 and y from -330 to 330. The empty reach keeps each target
        // in its cell and leaves only the angles random.
        const std::div_t cell = std::div(k, 17);
        stage.place(kinds[k % 2],
                    randomPose(random, {(cell.rem - 8) * 58.0, (cell.quot - 5.5) * 60.0, 1000}, {}, 1.0));
    }
    Judge(stage, 24).sample();
}

TEST_F(Contour, EnoughEdgesToDoubleTheSumInterval) {
    Stage stage({{320, 240, 400.0}});  // 12,840 slots fill the row of sums
    models::ObjModel* ball = stage.addModel(examples::sphere(60, 80, 40), RigidPose3d());
    stage.place(stage.addModel(examples::cube(60), RigidPose3d()), {0, -90, 500, 20, 30, 0});
    for (const double x : {-125.0, 0.0, 125.0}) {
        // x serves as an angle too, so the three balls are turned differently.
        stage.place(ball, {x, 40, 500, 40, x, 10});
    }
    Judge(stage, 80).sample();
}

TEST_F(Contour, CubeOnASecondRasteriser) {
    const auto sampleCube = [] {
        // A distinct exit code makes the test fail if another renderer was picked, instead of
        // passing without having tested this one.
        if (!std::strstr(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), "softpipe")) {
            std::_Exit(2);
        }
        Stage stage({{320, 240, 400.0}});
        stage.place(stage.addModel(examples::cube(100), RigidPose3d()), {10, -5, 400, 25, 35, 8});
        Judge(stage, 100).sample();
        // The parent process sees only the exit status, so failed expectations have to be turned
        // into one. The Judge above is already gone by now, so its final checks are included.
        std::_Exit(HasFailure() ? 1 : 0);
    };
    setenv("GALLIUM_DRIVER", "softpipe", 1);  // read when the child process opens its context
    EXPECT_EXIT(sampleCube(), testing::ExitedWithCode(0), "");
    // Keeps the setting from reaching contexts that later tests open in this process.
    unsetenv("GALLIUM_DRIVER");
}

}  // namespace
}  // namespace velnor::tests
