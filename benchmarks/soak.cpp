// Many frames through everything at once, to show that nothing grows.

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <malloc.h>
#include <opencv2/imgproc.hpp>

#include <velnor/detector/BlobDetector.h>
#include <velnor/detector/HandDetector.h>
#include <velnor/detector/ParticleDetector.h>
#include <velnor/modelprojection/VisibilityCheck.h>
#include <velnor/modelprojection/WarpBack.h>
#include <velnor/output/LossDetect.h>
#include <velnor/output/Output.h>
#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "Comparison.h"
#include "common/Context.h"
#include "common/Hand.h"

namespace velnor::benchmarks {
namespace {

using core::cvdata::Image;
using modelprojection::GLRenderer;
using modelprojection::VisibilityCheck;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 2000;
// Has to be a multiple of kFramesPerTracker, since memory is read when a tracker has done its 25
// frames. At 210 no reading would match, the baseline would stay 0.0 and soak would divide by it.
constexpr int kWarmUpFrames = 200;
constexpr int kFramesPerTracker = 25;  // before everything but the scene is rebuilt
constexpr int kFramesPerScene = 100;

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "soak: %s\n", what);
        std::exit(1);
    }
}

// Takes the second number of statm, the resident size in pages; the first is read just to get past
// it. The unit does not matter, because soak returns a ratio of two readings.
double residentPages() {
    malloc_trim(0);  // what the allocator merely keeps for later is not growth
    double total = 0.0;
    double resident = 0.0;
    std::ifstream("/proc/self/statm") >> total >> resident;
    return resident;
}

// The initializers below run after Stage's constructor, so the scene is ready when addModel builds
// its lists. They run in the order of declaration, which gives hand, sheet and solid the shape ids
// 0, 1 and 2. The pointers are borrowed: Stage owns the models.
struct World : examples::Stage {
    World() : Stage({{kWidth, kHeight, 800.0}}) {}

    models::ObjModel* hand = addModel(examples::handMesh(), examples::handPose());
    models::ObjModel* sheet = addModel(examples::sheet(40, 20), core::cvdata::Pose2d());
    models::ObjModel* solid =
        addModel(examples::painted(examples::step(80), examples::colourChart()), core::cvdata::RigidPose3d());
};

/// Prefers poses near the image's centre.
class CentreLikelihood : public modalities::Likelihood {
public:
    void implicitModel(models::TargetList& targets, int state) override {
        for (const auto& target : targets) {
            const math::Vector& data = target->mCurrentStates[state]->pose()->mData;
            // Falls off with the distance from the origin of the pose: 1 at the origin, about 0.37
            // at a distance of 20 and about 0.14 at 40.
            target->mLikelihoods[state] = std::exp(-std::hypot(data[0], data[1]) / 20.0);
        }
    }
};

/// One of everything that an application keeps from frame to frame.
class Tracker {
public:
    explicit Tracker(World& world) : mWorld(world) {
        mVisibility.setParameter<bool>(VisibilityCheck::COMPUTE_JACOBIANS, true);
        mVisibility.init();
    }

    /// Renders, samples, scores and back-projects the targets.
    void track(const models::TargetList& targets) {
        // The three lists belong to the world and outlive this tracker, so they still hold the
        // targets of the frame before, some of which may have been dropped since.
        mWorld.removeTargets();
        for (const auto& target : targets) {
            // moveTargets has written new pose data, and the estimate is refreshed here before it
            // is rendered, sampled and scored.
            mWorld.warp.warpUpdate(*target->mEstimate, -1);
            mWorld.states.push_back(target->mEstimate);
            mWorld.stateModels.push_back(target->mObjModel);
            mWorld.links.push_back(-1);
        }
        // The frame is drawn from the same states that are scored against it below, which is why a
        // score of zero or less counts as a failure.
        mRenderer.drawObjectsIntoImage(mWorld.states, mWorld.stateModels, 0, mWorld.links, mFrame,
                                       GLRenderer::DRAW_TEXTURED_LIT, GLRenderer::HIDDEN_SHOWN, nullptr,
                                       false);
        for (const auto& list : mVisibility.sampleLists()) {
            list->mUpToDate = false;
        }
        mVisibility.sampleVisContourPoints(mWorld.states, mWorld.stateModels);
        // Scoring and drawing alternate, so from the second target on the frame already carries
        // the lines of those before it. The check asks for a positive score, not for a high one.
        for (const auto& target : targets) {
            require(mLoss.computeNCC(target, mFrame, 0) > 0.0, "a target scored nothing");
            output::Output::drawPose(*target, mFrame, mWorld.warp, 1, cvScalar(0, 255, 0), false, true, 0);
        }

        math::Vector2 pixel(kWidth / 2.0, kHeight / 2.0);
        math::Vector4 hit, normal;
        std::vector<math::Vector2*> pixels = {&pixel};
        std::vector<math::Vector4*> hits = {&hit}, normals = {&normal};
        std::vector<int> ids = {-1}, links = {-1};
        // The lists of pixels, hits, normals, ids and links run in parallel with one entry each,
        // for the image's centre at (320, 240). The list of zeros has one entry per target
        // instead.
        mWarpBack.backWarpPoints(mWorld.states, mWorld.stateModels, std::vector<int>(targets.size()), pixels,
                                 hits, normals, ids, links, 0);
    }

    /// Gives each detector something to find, and drops what it found.
    void detect(int frame) {
        Image mask(kWidth, kHeight, Image::GREYSCALE, Image::DEPTH_8U);
        mask.mat().setTo(0);
        // Turns by one degree per frame about a fixed centre, so the blob detector meets a new
        // orientation each time.
        cv::ellipse(mask.mat(), {160, 120}, {40, 15}, frame, 0, 360, 255, cv::FILLED);
        models::TargetList found;
        mBlobs.detect(mask, {}, found, nullptr, nullptr);
        require(found.size() == 1, "the blob was not found");

        // The blob's target is what the particles start from, so the check above has to come
        // first.
        mParticles.initialize(found);
        mParticles.detect(mask, found, found);
        require(!found.empty(), "the particles found nothing");

        // Wipes what track drew into the shared frame. The two methods use mFrame in turn, and
        // neither needs what the other left there.
        mFrame.mat().setTo(cv::Scalar::all(128));
        const auto hand =
            examples::posedState(*mWorld.hand, mWorld.warp, {-35, frame % 40 - 20.0, 0, 35, 0, 0, 0, 0, 0});
        examples::paintSkin(mFrame.mat(), *mWorld.hand->mShapeAppearance, mWorld.warp, *hand->pose(), 0);
        // Without this the particles' targets would still be in the list when its size is checked
        // for exactly one hand.
        found.clear();
        mHands.detect(mFrame, {}, found);
        require(found.size() == 1, "the hand was not found");
    }

private:
    static detector::ParticleDetector::Param particleParam() {
        detector::ParticleDetector::Param param;
        param.nParticles = 50;
        param.nLayers = 3;
        param.initRange = {100, 100, 0, 0, 0};
        param.noiseVariance = 1.0;
        return param;
    }

    // Comes first because the initializers below read it. The order matters further down too: the
    // renderer precedes mLoss, and the model list, likelihood and parameters precede the detectors
    // that take them. The world must outlive the tracker.
    World& mWorld;
    Image mFrame{kWidth, kHeight, Image::BGR, Image::DEPTH_8U};
    GLRenderer mRenderer{&mWorld.warp, &mWorld.scene};
    VisibilityCheck mVisibility{mWorld.models, &mWorld.warp, &mWorld.scene, 0};
    modelprojection::WarpBack mWarpBack{mWorld.sensors, mWorld.scene};
    output::LossDetect mLoss{&mWorld.warp, &mRenderer};

    models::ModelList mSheets = {mWorld.sheet};
    CentreLikelihood mLikelihood;
    detector::ParticleDetector::Param mParticleParam = particleParam();
    detector::HandDetector::Param mHandParam{kWidth, kHeight};
    detector::BlobDetector mBlobs{&mWorld.warp, 0, mSheets};
    detector::ParticleDetector mParticles{&mLikelihood, &mWorld.warp, 0, mSheets, &mParticleParam};
    detector::HandDetector mHands{&mWorld.warp, 0, &mWorld.scene, mWorld.models, &mHandParam};
};

/// Adds or loses a target, and moves them all.
void moveTargets(World& world, models::TargetList& targets, cv::RNG& random) {
    // The draw is 0 to 4, so two targets become three on 2, 3 or 4 and one on 0 or 1. An empty
    // list always grows and a list of five always shrinks, which keeps the count between 0 and 5
    // and never erases from an empty list.
    if (random.uniform(0, 5) >= static_cast<int>(targets.size())) {
        world.solid->addNewTargets(1, targets);
    } else {
        targets.erase(targets.begin());
    }
    for (const auto& target : targets) {
        const auto within = [&](double reach) { return random.uniform(-reach, reach); };
        // A braced list is evaluated from left to right, so the fixed seed gives the same poses in
        // each run. The third value lies between 400 and 600.
        target->mEstimate->setPoseData(
            {within(100), within(70), 500 + within(100), within(90), within(90), within(90)});
    }
}

// Nests three lifetimes: 20 worlds, 4 trackers in each, 25 frames in each tracker. The innermost
// loop alone advances the frame. Targets belong to the world's scope, so they pass from one
// tracker to the next and are gone before their models.
double soak() {
    examples::openContextOnce();
    // Counting needs the context, so it is opened first. The count is repeated when the last world
    // and tracker have been destroyed.
    const int namesBefore = examples::countGlNames();
    cv::RNG random(1);
    double pagesWhenWarm = 0.0;
    double pages = 0.0;
    for (int frame = 0; frame < kFrames;) {
        World world;
        models::TargetList targets;
        do {
            Tracker tracker(world);
            do {
                moveTargets(world, targets, random);
                tracker.track(targets);
                tracker.detect(frame);
                require(!cvprocess::GlFbo::checkGlErrors("soak"), "an OpenGL error is pending");
            } while (++frame % kFramesPerTracker != 0);
            // Read while the tracker and its world still exist, so that every reading covers the
            // same set of objects. Frames 200 and 2000 both fall on the fourth tracker of a world,
            // which makes them comparable.
            pages = residentPages();
            pagesWhenWarm = frame == kWarmUpFrames ? pages : pagesWhenWarm;
        } while (frame % kFramesPerScene != 0);
    }
    require(examples::countGlNames() == namesBefore, "OpenGL names were left behind");
    return pages / pagesWhenWarm;
}

// On the scale of soak's result, 1.05 means five percent more resident pages at the end than after
// warming up.
const Comparison kSoak("soak_memory", 1.05, soak);

}  // namespace
}  // namespace velnor::benchmarks
