/*
 * Fits a pose to point correspondences in two stages: a closed form from the pose itself, then
 * optional Gauss-Newton updates on the reprojection error. poseFromPoints() writes the closed form
 * into the caller's state and refines a clone, whose pose is copied back only if it stayed finite.
 * During the refinement each pose update is followed by a warp update, because the projection of
 * the next round reads the pose's cache. Arguments are checked before the pose is written.
 */
#include <cmath>
#include <iostream>

#include <velnor/modelprojection/PoseEstimation.h>
#include <velnor/modelprojection/detail/CameraIndex.h>

namespace velnor::modelprojection {

using core::cvdata::Pose;
using core::cvdata::T_MEAS_FEAT;

namespace {

constexpr int kMaxUpdates = 21;
constexpr double kConvergedStep = 1e-8;

/// The reprojection residuals of a set of correspondences in one camera.
class Reprojection {
public:
    // Keeps references to the points and a pointer to the labels, so both must outlive this
    // object. The measurements and weights are filled once; linearise() rewrites only what depends
    // on the pose.
    Reprojection(const math::Matrix& X3, const math::Matrix& x2, const math::Vector* labels, double sigma,
                 int dof)
        : mModelPoints(X3), mLabels(labels) {
        const std::size_t length = x2.size();
        mRecord.nPoints = static_cast<int>(x2.cols());
        mRecord.dim = 2;
        mRecord.dof = dof;
        mRecord.h.resize(length);
        mRecord.residual.resize(length);
        mRecord.featureDims.resize(length, 1);
        mRecord.H.resize(dof, std::vector<double>(length));
        for (std::size_t i = 0; i < x2.cols(); ++i) {
            mRecord.z.insert(mRecord.z.end(), {x2(0, i), x2(1, i)});
            // Each point adds a 2x2 diagonal block, row by row; a sigma of 2 puts 0.5 on the
            // diagonal.
            mRecord.R.insert(mRecord.R.end(), {1.0 / sigma, 0.0, 0.0, 1.0 / sigma});
        }
    }

    // Projects all points with the current pose and returns the record held by this object, which
    // the next call overwrites. The pose's cache must be up to date.
    T_MEAS_FEAT* linearise(const Warp& warp, Pose& pose, int cam) {
        math::Vector2 pixel;
        for (int i = 0; i < mRecord.nPoints; ++i) {
            const math::Vector4 point(mModelPoints(0, i), mModelPoints(1, i), mModelPoints(2, i), 1.0);
            warp.warpPoint(pose, point, pixel, &mJacobian, cam,
                           mLabels ? static_cast<int>((*mLabels)[i]) : 0);
            for (int axis = 0; axis < 2; ++axis) {
                // Each point takes two consecutive rows, x then y, in the order of the
                // measurements: point 3 fills rows 6 and 7.
                const int row = 2 * i + axis;
                mRecord.h[row] = pixel[axis];
                mRecord.residual[row] = mRecord.z[row] - pixel[axis];
                for (int k = 0; k < mRecord.dof; ++k) {
                    mRecord.H[k][row] = mJacobian[k][axis];
                }
            }
        }
        return &mRecord;
    }

private:
    const math::Matrix& mModelPoints;
    const math::Vector* mLabels;
    T_MEAS_FEAT mRecord;
    std::vector<math::Vector2> mJacobian;
};

/// Throws unless there are `count` labels and each, truncated toward zero, selects a part of the pose.
void requirePartLabels(const math::Vector& labels, std::size_t count, const Pose& pose) {
    if (static_cast<std::size_t>(labels.dimension()) < count) {
        throw ModelProjectionException("ERROR: There are fewer point labels than points!");
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double part = std::trunc(labels[i]);
        // Written as a negated condition so that a NaN label, for which every comparison is false,
        // throws as well.
        if (!(part >= 0.0 && part < pose.mNumParts)) {
            throw ModelProjectionException("ERROR: A point's label selects no part of the pose!");
        }
    }
}

/// Returns whether the last update and the pose are finite.
bool minimise(Reprojection& reprojection, core::util::GaussNewton& solver, const Warp& warp,
              core::State& state, int cam) {
    Pose& pose = *state.pose();
    // The closed form changed the pose but not its cache, and the first linearisation would
    // otherwise project with the old transforms.
    warp.warpUpdate(state, -1);

    double step = 0.0;
    int updates = 0;
    do {
        step = solver.gaussNewtonUpdate({reprojection.linearise(warp, pose, cam)}, pose, nullptr, nullptr,
                                        nullptr);
        warp.warpUpdate(state, cam);
        // Reaching the limit is reported but is no failure: the result still counts if it is
        // finite.
        if (++updates == kMaxUpdates) {
            std::cout << "Gauss-Newton: max. number of iterations exceeded" << std::endl;
            break;
        }
    } while (!(step < kConvergedStep));

    math::Vector data(pose.dimension());
    pose.getData(data);
    return std::isfinite(step) && data.isFinite();
}

}  // namespace

math::SquareMatrix cachedIntrinsics(const Pose& pose, int cam) {
    detail::requireCachedCamera(pose, cam);
    math::SquareMatrix K(3);
    for (int i = 0; i < 9; ++i) {
        // The cache stores the matrix column by column, so the first nine values are the left
        // block: entry 7 goes to row 1, column 2.
        K(i % 3, i / 3) = (*pose.mCamK)[cam][i];
    }
    return K;
}

PoseEstimation::PoseEstimation(Warp* warp)
    : mSolver(std::make_unique<core::util::GaussNewton>()), mWarp(warp) {}

int PoseEstimation::poseFromPoints(const core::State& state, const math::Matrix& X3, const math::Matrix& x2,
                                   int cam, const math::Vector* labels, bool refine, double sigma) {
    const math::Transform& cameraFromWorld = mWarp->sensor(cam).sensorPosition();
    Pose& pose = *state.pose();
    if (refine && labels) {  // the refinement projects every point with the part its label selects
        requirePartLabels(*labels, x2.cols(), pose);
    }
    // The intrinsics are evaluated before the call, so a camera missing from the cache throws
    // while the pose is still unchanged.
    if (pose.initFromPoints(X3, x2, cachedIntrinsics(pose, cam), labels) < 0) {
        return -1;
    }
    // The closed form sees only pixels and intrinsics, so its 3-D pose is relative to the camera
    // and still has to be moved into the world's frame.
    if (pose.is3d() && !cameraFromWorld.isIdentity()) {
        pose.changeFrame(cameraFromWorld.inverse());
    }
    if (!refine) {
        return 0;
    }

    // Works on a copy, so that a refinement that diverges leaves the closed-form pose in the
    // caller's state.
    const std::unique_ptr<core::State> refined(state.clone());
    Reprojection reprojection(X3, x2, labels, sigma, pose.dof());
    if (!minimise(reprojection, *mSolver, *mWarp, *refined, cam)) {
        return -1;
    }
    pose.assign(*refined->pose());
    return 0;
}

}  // namespace velnor::modelprojection
