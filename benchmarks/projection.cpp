// Projection and pose estimation against OpenCV's.

#include <opencv2/calib3d.hpp>

#include <velnor/math/Units.h>
#include <velnor/modelprojection/PoseEstimation.h>
#include <velnor/platform/corebase/RigidPose3d.h>

#include "Comparison.h"

namespace velnor::benchmarks {
namespace {

/// A cloud of points in front of a camera, in the forms that both sides take.
struct Cloud {
    explicit Cloud(int count) : points(count) {
        // OpenCV takes the rotation vector in radians and the state gets it in degrees, so 0.4
        // becomes about 22.9.
        const cv::Vec3d rotationDeg = rotation * math::Units::toDeg(1.0);
        state.setPoseData(
            {translation[0], translation[1], translation[2], rotationDeg[0], rotationDeg[1], rotationDeg[2]});
        warp.warpUpdate(state, -1);

        cv::RNG random(1);
        // A point lies at most 100 * sqrt(3), about 173, from the cloud's centre at depth 600, so
        // its depth stays above 426 and no point falls behind the camera.
        random.fill(points, cv::RNG::UNIFORM, -100.0, 100.0);
        cv::projectPoints(points, rotation, translation, K, cv::noArray(), noisyPixels);
        for (cv::Point2d& pixel : noisyPixels) {
            // Half a pixel of noise keeps the pose fits from having an exact solution.
            pixel += cv::Point2d(random.gaussian(0.5), random.gaussian(0.5));
        }
    }

    // Must describe the same camera as `camera` below: a focal length of 800 and the centre of a
    // 640 x 480 image.
    cv::Matx33d K{800, 0, 320, 0, 800, 240, 0, 0, 1};
    cv::Vec3d rotation{0.4, -0.7, 0.2};
    cv::Vec3d translation{30, -20, 600};
    std::vector<cv::Point3d> points;
    std::vector<cv::Point2d> noisyPixels;

    input::ImageSensor camera{640, 480, 800.0};
    // Holds the address of the member above, so a copied Cloud would still point at the camera of
    // the original.
    std::vector<input::ImageSensor*> cameras{&camera};
    modelprojection::Warp warp{cameras};
    core::State state{core::cvdata::RigidPose3d(), 1};
};

constexpr int kManyPoints = 100000;
constexpr int kCorrespondences = 50;

template <bool WithDerivatives>
void warpPoints(benchmark::State& run) {
    Cloud cloud(kManyPoints);
    std::vector<double> x, y, z, u(kManyPoints), v(kManyPoints);
    for (const cv::Point3d& point : cloud.points) {
        x.push_back(point.x);
        y.push_back(point.y);
        z.push_back(point.z);
    }
    // One row of six derivatives per point, allocated before the loop so that the allocation isn't
    // timed.
    std::vector<std::vector<double>> du(kManyPoints, std::vector<double>(6));
    std::vector<std::vector<double>> dv = du;
    for ([[maybe_unused]] auto _ : run) {
        // Timed along with the projection, because cv::projectPoints also has to turn its rotation
        // vector into a matrix in each call.
        cloud.warp.warpUpdate(cloud.state, 0);
        cloud.warp.warpPoints(*cloud.state.pose(), kManyPoints, x, y, z, u, v,
                              WithDerivatives ? &du : nullptr, &dv, 0, 0);
    }
}

template <bool WithDerivatives>
void projectPoints(benchmark::State& run) {
    Cloud cloud(kManyPoints);
    // Two rows per point. The 15 columns are three for rotation, three for translation, two for
    // focal length, two for the centre and five for distortion, which OpenCV counts even when no
    // coefficients are given.
    cv::Mat jacobian = cv::Mat::zeros(2 * kManyPoints, 15, CV_64F);
    for ([[maybe_unused]] auto _ : run) {
        // The noisy pixels serve only as an output buffer here and are overwritten by the exact
        // projections.
        cv::projectPoints(cloud.points, cloud.rotation, cloud.translation, cloud.K, cv::noArray(),
                          cloud.noisyPixels,
                          WithDerivatives ? cv::_OutputArray(jacobian) : cv::_OutputArray());
    }
}

void poseFromPoints(benchmark::State& run) {
    Cloud cloud(kCorrespondences);
    math::Matrix points(3, kCorrespondences);
    math::Matrix pixels(2, kCorrespondences);
    for (int i = 0; i < kCorrespondences; ++i) {
        points.setColumnSlice({cloud.points[i].x, cloud.points[i].y, cloud.points[i].z}, i);
        pixels.setColumnSlice({cloud.noisyPixels[i].x, cloud.noisyPixels[i].y}, i);
    }
    modelprojection::PoseEstimation estimation(&cloud.warp);
    for ([[maybe_unused]] auto _ : run) {
        estimation.poseFromPoints(cloud.state, points, pixels, 0, nullptr, true, 0.5);
    }
}

void solvePnP(benchmark::State& run) {
    Cloud cloud(kCorrespondences);
    for ([[maybe_unused]] auto _ : run) {
        // With `false` the current rotation and translation are no starting guess, so each round
        // solves from scratch although it writes its result into them.
        cv::solvePnP(cloud.points, cloud.noisyPixels, cloud.K, cv::noArray(), cloud.rotation,
                     cloud.translation, false, cv::SOLVEPNP_ITERATIVE);
    }
}

// At most an eighth of OpenCV's time.
const Comparison kProject("project", 0.125, warpPoints<false>, projectPoints<false>);
const Comparison kProjectJacobian("project_jacobian", 0.125, warpPoints<true>, projectPoints<true>);
const Comparison kPoseRefine("pose_refine", 1.0, poseFromPoints, solvePnP);

}  // namespace
}  // namespace velnor::benchmarks
