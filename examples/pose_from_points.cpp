// Estimates the pose of a rigid body from noisy point correspondences, through a camera away from the origin.

#include <random>

#include <velnor/modelprojection/PoseEstimation.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "common/Example.h"

using namespace velnor;

int main(int argc, char** argv) {
    examples::Example example(argc, argv, "A pose from 50 points with half a pixel of noise");

    input::ImageSensor camera(640, 480, 800.0);
    camera.setSensorPosition(math::Transform::rigid({-40, 10, 100}, {0, 10, 0}));
    std::vector<input::ImageSensor*> cameras = {&camera};
    modelprojection::Warp warp(cameras);

    core::State truth(core::cvdata::RigidPose3d(), 1);
    // The z of 500 keeps the body well beyond its own extent: a point drawn below lies at most 100
    // times the root of 3, about 173 mm, from the body's origin.
    truth.setPoseData({-30, -20, 500, 25, -40, 10});  // millimetres and degrees
    warp.warpUpdate(truth, -1);

    constexpr int kCount = 50;
    constexpr double kSigma = 0.5;
    // The fixed seed gives the same sequence of random bits in each run. Points and noise draw
    // from it in turn, so one more draw in the loop changes all that follow.
    std::mt19937 random(1);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    std::normal_distribution<double> noise(0.0, kSigma);
    math::Matrix modelPoints(3, kCount);
    math::Matrix pixels(2, kCount);
    for (int i = 0; i < kCount; ++i) {
        const math::Vector4 point{coordinate(random), coordinate(random), coordinate(random), 1.0};
        math::Vector2 pixel;
        warp.warpPoint(*truth.pose(), point, pixel, nullptr, 0, 0);
        modelPoints.setColumnSlice({point[0], point[1], point[2]}, i);
        // The braces are evaluated from left to right, so the noise of the x coordinate is drawn
        // before that of y.
        pixels.setColumnSlice({pixel[0] + noise(random), pixel[1] + noise(random)}, i);
    }

    // The estimate starts from a default pose; `truth` influences it only through the point pairs.
    core::State estimate(core::cvdata::RigidPose3d(), 1);
    warp.warpUpdate(estimate, -1);
    modelprojection::PoseEstimation estimation(&warp);
    example.time("closed form and refinement",
                 [&] { estimation.poseFromPoints(estimate, modelPoints, pixels, 0, nullptr, true, kSigma); });

    const char* names[] = {"x (mm)",           "y (mm)",           "z (mm)",
                           "rotation x (deg)", "rotation y (deg)", "rotation z (deg)"};
    for (int k = 0; k < 6; ++k) {
        // The same 1.0 stands for millimetres in the first three rows and for degrees in the last
        // three.
        example.compare(names[k], estimate.pose()->mData[k], truth.pose()->mData[k], 1.0);
    }
    return example.exitCode();
}
