// Finds two objects in a noisy image with the particle detector and a likelihood of the application's own.

#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/detector/ParticleDetector.h>
#include <velnor/output/Output.h>
#include <velnor/platform/corebase/Pose2d.h>

#include "common/Example.h"
#include "common/Shapes.h"

using namespace velnor;
using core::cvdata::Image;
using output::Output;

namespace {

// Paints two bright squares into noise and lets a particle detector find them, guided by a
// likelihood defined here. Brightness turns the image into a smoothed map once, and then looks up
// each particle's projected position in it. The detector works on a carrier target, whose
// particles are drawn before and after the search, and reports the objects as targets in a second
// list. This side length ties together the model, the painted squares and the width of the
// smoothing.
constexpr int kSide = 41;

// Projects the model's origin, which is the middle of the sheet, so the result is the object's
// centre.
cv::Point2d pixelOf(const modelprojection::Warp& warp, const core::State& state) {
    math::Vector2 pixel;
    warp.warpPoint(*state.pose(), math::Vector4(0, 0, 0, 1), pixel, nullptr, 0, 0);
    return {pixel[0], pixel[1]};
}

/// The brighter the image around a state's position, the likelier the state.
class Brightness : public modalities::Likelihood {
public:
    // Works on a copy of the red channel, so later drawing into the image does not disturb it.
    // Floats keep the fractions through a blur of 0.4 * 41 = 16.4 pixels, and the last step scales
    // the peak to 1. The warp is only referenced and must outlive this object.
    Brightness(const modelprojection::Warp& warp, const Image& image) : mWarp(warp) {
        cv::extractChannel(image.mat(), mSmoothed, 2);
        mSmoothed.convertTo(mSmoothed, CV_32F);
        cv::GaussianBlur(mSmoothed, mSmoothed, {}, 0.4 * kSide);
        cv::normalize(mSmoothed, mSmoothed, 1.0, 0.0, cv::NORM_INF);
    }

    void implicitModel(models::TargetList& targets, int slot) override {
        // The exponent grows as the annealing value falls, and that value must not be 0. At 0.5
        // the exponent is 2, so brightnesses of 0.8 and 0.4 become 0.64 and 0.16, and their ratio
        // grows from 2 to 4.
        const double sharpness = 1.0 / getParameter<double>(ANNEALING);
        for (const auto& target : targets) {
            const cv::Point pixel = pixelOf(mWarp, *target->mCurrentStates[slot]);
            // Particles may leave the image, and at() must not be called there. Column 319 is
            // still inside and 320 is not; outside, the likelihood is 0.
            const bool inside = cv::Rect({}, mSmoothed.size()).contains(pixel);
            target->mLikelihoods[slot] = inside ? std::pow(mSmoothed.at<float>(pixel), sharpness) : 0.0;
        }
    }

private:
    const modelprojection::Warp& mWarp;
    cv::Mat mSmoothed;
};

cv::Mat withParticles(const Image& image, const modelprojection::Warp& warp, const models::Target& carrier) {
    cv::Mat picture = image.mat().clone();
    for (const auto& particle : *carrier.mStateVec) {
        cv::circle(picture, pixelOf(warp, *particle), 1, {255, 255, 0}, cv::FILLED);
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    examples::Example example(argc, argv, "An annealed particle filter finds two objects");

    input::ImageSensor camera(320, 240, 400.0);
    std::vector<input::ImageSensor*> cameras = {&camera};
    modelprojection::Warp warp(cameras);
    const auto model = examples::makeModel(0, examples::sheet(kSide, kSide), core::cvdata::Pose2d());
    models::ModelList models = {model.get()};

    const cv::Point objects[] = {{80, 160}, {235, 75}};
    Image image(320, 240, Image::BGR, Image::DEPTH_8U);
    cv::randu(image.mat(), cv::Scalar::all(0), cv::Scalar::all(60));
    for (const cv::Point& centre : objects) {
        // An odd side has a middle pixel: around x = 80 the square covers 60 to 100. The noise
        // stays below 60, so red ends below 240 and does not saturate.
        image.mat()({centre.x - kSide / 2, centre.y - kSide / 2, kSide, kSide}) += cv::Scalar(0, 40, 180);
    }

    Brightness likelihood(warp, image);
    detector::ParticleDetector::Param param;
    param.nParticles = 600;
    param.initRange = {320, 240, 0, 0, 0};
    param.noiseVariance = 2.0;
    detector::ParticleDetector detector(&likelihood, &warp, 0, models, &param);

    models::TargetList carriers;
    model->addNewTargets(1, carriers);
    detector.initialize(carriers);
    // The picture must be taken before detect(), which moves the carrier's particles.
    const cv::Mat before = withParticles(image, warp, *carriers[0]);
    models::TargetList found = carriers;
    example.time("detection", [&] { detector.detect(image, carriers, found); });
    const cv::Mat after = withParticles(image, warp, *carriers[0]);

    example.count("new targets", found.size(), std::size(objects));
    for (const auto& target : found) {
        const cv::Point2d pixel = pixelOf(warp, *target->mEstimate);
        // The objects lie at x = 80 and x = 235, so column 160 separates them, in whatever order
        // the targets come.
        const cv::Point2d truth = objects[pixel.x < 160 ? 0 : 1];
        example.limit("position error (pixels)", cv::norm(pixel - truth), 2.0);
        Output::drawPose(*target, image, warp, 1, cvScalar(0, 255, 0), false, true, 0);
        Output::drawCrossHair(image, warp, *target->mEstimate->pose(), 1, cvScalar(255, 255, 255), 0);
    }
    example.save(
        "particles.png",
        examples::contactSheet(
            {{"first particles", before}, {"after ten layers", after}, {"new targets", image.mat()}}, 3));
    return example.exitCode();
}
