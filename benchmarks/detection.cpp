// Blob extraction, the track-quality score and the particle filter.

#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/cvprocess/Moments.h>
#include <velnor/detector/ParticleDetector.h>
#include <velnor/output/LossDetect.h>
#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "Comparison.h"
#include "common/Context.h"

namespace velnor::benchmarks {
namespace {

using core::cvdata::Image;
using modelprojection::GLRenderer;

struct HundredBlobs : Image {
    HundredBlobs() : Image(640, 480, GREYSCALE, DEPTH_8U) {
        mat().setTo(0);
        for (int k = 0; k < 100; ++k) {
            cv::ellipse(mat(), {32 + 64 * (k % 10), 24 + 48 * (k / 10)}, {20, 11}, 7.0 * k, 0, 360, 255,
                        cv::FILLED);
        }
    }
};

void findBlobs(benchmark::State& run) {
    const HundredBlobs mask;
    cvprocess::Moments moments;
    core::cvdata::Blobs blobs;
    for ([[maybe_unused]] auto _ : run) {
        benchmark::DoNotOptimize(moments.findBlobs(mask, blobs, -1, -1.0));
    }
}

void contoursWithMoments(benchmark::State& run) {
    const HundredBlobs mask;
    std::vector<std::vector<cv::Point>> contours;
    for ([[maybe_unused]] auto _ : run) {
        cv::findContours(mask.mat(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        for (const auto& contour : contours) {
            benchmark::DoNotOptimize(cv::moments(contour));
        }
    }
}

/// A textured cube and the camera image that shows it.
struct FilmedCube : examples::Stage {
    FilmedCube() {
        addModel(examples::painted(examples::cube(110), examples::colourChart()), core::cvdata::RigidPose3d())
            ->addNewTargets(1, targets);
        targets[0]->mEstimate = place(models[0], {0, 0, 450, 25, 35, 8});
        render(false);
    }

    void render(bool roiOnly) {
        renderer.drawObjectsIntoImage(states, stateModels, 0, links, image, GLRenderer::DRAW_TEXTURED_LIT,
                                      GLRenderer::HIDDEN_SHOWN, nullptr, roiOnly);
    }

    GLRenderer renderer{&warp, &scene};
    Image image{640, 480, Image::RGB, Image::DEPTH_8U};
    models::TargetList targets;
};

void scoreTarget(benchmark::State& run) {
    FilmedCube cube;
    output::LossDetect lossDetect(&cube.warp, &cube.renderer);
    for ([[maybe_unused]] auto _ : run) {
        benchmark::DoNotOptimize(lossDetect.computeNCC(cube.targets[0], cube.image, 0));
    }
}

/// Reads back the target's box alone, as the score does.
void renderTarget(benchmark::State& run) {
    FilmedCube cube;
    for ([[maybe_unused]] auto _ : run) {
        cube.render(true);
    }
}

/// Costs next to nothing, so that the filter's own work is what is timed.
struct NearTheCentre : modalities::Likelihood {
    void implicitModel(models::TargetList& targets, int slot) override {
        const math::Vector& pose = targets[0]->mCurrentStates[slot]->pose()->mData;
        targets[0]->mLikelihoods[slot] = 1.0 / (1.0 + (pose[0] * pose[0] + pose[1] * pose[1]) / 2500.0);
    }
};

template <int Particles>
void filterParticles(benchmark::State& run) {
    input::ImageSensor camera(640, 480, 600.0);
    std::vector<input::ImageSensor*> cameras = {&camera};
    modelprojection::Warp warp(cameras);
    const auto model = examples::makeModel(0, examples::sheet(40, 40), core::cvdata::Pose2d());
    models::ModelList models = {model.get()};
    NearTheCentre likelihood;
    detector::ParticleDetector::Param param;
    param.nParticles = Particles;
    param.initRange = {640, 480, 0, 0, 0};
    param.noiseVariance = 4.0;
    detector::ParticleDetector detector(&likelihood, &warp, 0, models, &param);
    models::TargetList carriers;
    model->addNewTargets(1, carriers);
    detector.initialize(carriers);
    const Image unread;
    detector.annealedParticleFilter(unread, carriers);  // gives the back buffer its projection caches
    for ([[maybe_unused]] auto _ : run) {
        detector.annealedParticleFilter(unread, carriers);
    }
}

const Comparison kBlobs("blobs", 1.3, findBlobs, contoursWithMoments);
const Comparison kNcc("ncc", 1.3, scoreTarget, renderTarget);
// The filter's work is linear in the particles, so four times as many should cost four times as much. But a
// particle takes about 6 KB with its back-buffer copy, and where the particles outgrow the last-level cache
// (at about 1,300 of them for 8 MB, 5,000 for 32 MB) the cost per particle and layer steps up, by 1.7 times
// with 32 MB and 3.5 times with 8 MB. A ratio across that step measures the cache, not the filter, so both
// sizes stay below it: 125 and 500 particles take 0.75 and 3 MB, which a last-level cache of 4 MB or more
// holds. Beyond the step, with both sizes out of the cache, the ratio also depends on the memory traffic of
// the machine's other programs.
const Comparison kParticleGrowth("particle_growth", 4.4, filterParticles<500>, filterParticles<125>);

}  // namespace
}  // namespace velnor::benchmarks
