#pragma once

#include <memory>

#include <velnor/modelprojection/Warp.h>
#include <velnor/platform/corebase/GaussNewton.h>

namespace velnor::modelprojection {

/// Sets a pose from correspondences between model points and the pixels of one camera.
class PoseEstimation {
public:
    /// @param warp  not owned
    explicit PoseEstimation(Warp* warp);

    /// Fits the pose in closed form and, if asked, minimises the reprojection error from there.
    ///
    /// A 3-D pose comes out in the world's frame, wherever the camera is. The refinement makes at most 21
    /// updates and says so on the standard output if it needs them all. The updates are not damped: with a
    /// few noisy points in a plane that faces the camera they can circle round the minimum without reaching
    /// it.
    ///
    /// @param state   its pose is written; its cache is not refreshed
    /// @param X3      3 x N model points, each in the frame of its part
    /// @param x2      2 x N pixels of camera `cam`
    /// @param cam     the camera; one outside the sensor list throws ModelProjectionException before the
    ///                pose is written
    /// @param labels  the part of each point, truncated toward zero, or null for part 0; for a refinement,
    ///                one that selects no part of the pose, or fewer labels than points, throw
    ///                ModelProjectionException before the pose is written
    /// @param refine  whether Gauss-Newton updates follow the closed form
    /// @param sigma   standard deviation of the pixels; positive
    /// @return 0; or -1 if there is no closed-form pose, or if the refinement did not stay finite, which
    ///         leaves the closed-form pose in the state
    /// @pre Warp::warpUpdate() has run on the state at least once
    int poseFromPoints(const core::State& state, const math::Matrix& X3, const math::Matrix& x2, int cam,
                       const math::Vector* labels, bool refine, double sigma);

private:
    std::unique_ptr<core::util::GaussNewton> mSolver;
    Warp* mWarp;
};

/// The left 3x3 block of a camera's projection matrix, from the cache of a pose. A camera that the cache does
/// not hold throws ModelProjectionException.
math::SquareMatrix cachedIntrinsics(const core::cvdata::Pose& pose, int cam);

}  // namespace velnor::modelprojection
