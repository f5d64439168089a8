// Makes a target of every blob of a mask that is not tracked yet.

#include <cmath>

#include <opencv2/imgproc.hpp>

#include <velnor/detector/BlobDetector.h>
#include <velnor/output/Output.h>
#include <velnor/platform/corebase/Pose2d.h>

#include "common/Example.h"
#include "common/Shapes.h"

using namespace velnor;
using core::cvdata::Image;
using core::cvdata::Pose2d;

int main(int argc, char** argv) {
    examples::Example example(argc, argv, "Blobs of a mask become targets; the tracked one is left alone");

    input::ImageSensor camera(400, 300, 500.0);
    std::vector<input::ImageSensor*> cameras = {&camera};
    modelprojection::Warp warp(cameras);
    const auto model = examples::makeModel(0, examples::sheet(40, 40), Pose2d());
    models::ModelList models = {model.get()};

    // Each entry is centre, size and angle in degrees. Results are compared by index, so this
    // order has to be the one in which the detector reports the blobs.
    const cv::RotatedRect ellipses[] = {
        {{100, 75}, {150, 55}, 30}, {{305, 100}, {130, 70}, -55}, {{130, 225}, {170, 45}, -12}};
    Image mask(400, 300, Image::GREYSCALE, Image::DEPTH_8U);
    mask.mat().setTo(0);
    for (const cv::RotatedRect& ellipse : ellipses) {
        cv::ellipse(mask.mat(), ellipse, 110, cv::FILLED);
    }
    // This is the blob that is tracked already: its centre lies (120, 90) from the image's centre
    // at (200, 150), which is the position given to the tracked target below. It is therefore
    // missing from the expected count of three.
    cv::circle(mask.mat(), {320, 240}, 18, 110, cv::FILLED);

    models::TargetList tracked;
    model->addNewTargets(1, tracked);
    tracked[0]->mEstimate = examples::posedState(*model, warp, {120, 90, 0, 0, 0});

    Image debug(400, 300, Image::BGR, Image::DEPTH_8U);
    cv::cvtColor(mask.mat(), debug.mat(), cv::COLOR_GRAY2BGR);
    Image result = debug;
    detector::BlobDetector detector(&warp, 0, models);
    models::TargetList found;
    example.time("detection", [&] { detector.detect(mask, tracked, found, &debug, nullptr); });

    example.count("new targets", found.size(), std::size(ellipses));
    output::Output::drawPose(*tracked[0], result, warp, 1, cvScalar(255, 160, 0), false, true, 0);
    // A wrong count marks the example as failed but does not stop it, so both lengths bound the
    // loop.
    for (std::size_t k = 0; k < found.size() && k < std::size(ellipses); ++k) {
        warp.warpUpdate(*found[k]->mEstimate, 0);
        output::Output::drawPose(*found[k], result, warp, 2, cvScalar(0, 255, 0), false, true, 0);
        const double rotationDeg = found[k]->mEstimate->pose()->mData[Pose2d::ROTATION];
        // An ellipse looks the same after half a turn, so angles are compared modulo 180. A result
        // of 125 becomes -55 and matches the second ellipse.
        example.compare("rotation (degrees)", std::remainder(rotationDeg, 180.0), ellipses[k].angle, 1.0);
    }
    example.save("blobs.png",
                 examples::contactSheet(
                     {{"debug drawing", debug.mat()}, {"new (green) and tracked (blue)", result.mat()}}, 2));
    return example.exitCode();
}
