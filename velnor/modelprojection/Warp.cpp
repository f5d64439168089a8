// The projection cache: building it and refreshing its transforms.

#include <velnor/modelprojection/Warp.h>
#include <velnor/modelprojection/detail/CameraIndex.h>

namespace velnor::modelprojection {

using core::cvdata::Pose;

namespace {

// Stores column after column, as OpenGL expects it. In a 3 x 4 matrix, the element in row 1 and
// column 2 goes to 2 * 3 + 1 = 7.
void storeByColumns(const math::Matrix& matrix, std::vector<double>& elements) {
    elements.resize(matrix.size());
    for (std::size_t col = 0; col < matrix.cols(); ++col) {
        for (std::size_t row = 0; row < matrix.rows(); ++row) {
            elements[col * matrix.rows() + row] = matrix(row, col);
        }
    }
}

// Creates the list on first use and resizes it after that, so a cache that keeps its size keeps
// its memory.
template <typename List>
List& sized(std::unique_ptr<List>& list, int size) {
    if (!list) {
        list = std::make_unique<List>();
    }
    list->resize(size);
    return *list;
}

// Brings stale transforms up to date before handing one out. The reference points into the pose
// and shows its later changes.
const math::Transform& worldFromPart(Pose& pose, int part) {
    if (pose.getUpdateFlag() == Pose::TRANSFORMS_STALE) {
        pose.refreshTransforms();
    }
    return pose.mPartTransforms[part];
}

}  // namespace

void detail::requireCamera(int cam, std::size_t cameraCount) {
    if (cam < 0 || static_cast<std::size_t>(cam) >= cameraCount) {
        throw ModelProjectionException("ERROR: Camera index outside the sensor list!");
    }
}

void detail::requireCachedCamera(const Pose& pose, int cam) {
    // A pose without a cache counts as having no cameras, so it throws here instead of a null
    // pointer being followed later.
    requireCamera(cam, pose.mCamT ? pose.mCamT->size() : 0);
}

input::ImageSensor& Warp::sensor(int cam) const {
    requireCamera(cam);
    return *(*mSensors)[cam];
}

void Warp::requireCamera(int cam) const {
    detail::requireCamera(cam, mSensors->size());
}

void Warp::createPoseCamData(Pose& pose) const {
    if (!pose.mRebuildCamData) {
        return;
    }
    auto& camK = sized(pose.mCamK, cameraCount());
    auto& camT = sized(pose.mCamT, cameraCount());
    auto& camJ = sized(pose.mCamJ, cameraCount());
    // The new derivative entries hold nothing computed yet.
    pose.mCamJStale.assign(cameraCount(), true);

    for (int cam = 0; cam < cameraCount(); ++cam) {
        storeByColumns(sensor(cam).k_3x4(), camK[cam]);
        camT[cam].resize(pose.mNumParts);
        camJ[cam].resize(pose.mNumParts);
        for (int part = 0; part < pose.mNumParts; ++part) {
            // Sized ahead so that the later updates, which store 16 elements per transform, need
            // not allocate.
            camT[cam][part].resize(16);
            camJ[cam][part].resize(12);
            for (std::vector<double>& row : camJ[cam][part]) {
                row.resize(pose.dof());
            }
        }
    }
    // Cleared last, so that an exception during the set-up leaves the request standing.
    pose.mRebuildCamData = false;
}

void Warp::warpUpdate(core::State& state, int cam) const {
    if (cam >= 0) {
        requireCamera(cam);
    }
    Pose& pose = *state.pose();
    // The cache must exist before the loop below writes to it, and a pending increment must be
    // applied before the transforms are read.
    createPoseCamData(pose);
    if (pose.getUpdateIncFlag() != Pose::INC_APPLIED) {
        pose.update();
    }

    const int first = cam < 0 ? 0 : cam;
    // The range excludes its end: camera 2 gives 2 to 3, and a negative index gives 0 to
    // cameraCount().
    const int end = cam < 0 ? cameraCount() : cam + 1;
    for (int c = first; c < end; ++c) {
        // Only marks the derivatives, and only for the cameras refreshed here. Their cost arises
        // when a projection asks for them.
        pose.mCamJStale[c] = true;
        for (int part = 0; part < pose.mNumParts; ++part) {
            storeByColumns(sensor(c).sensorPosition() * worldFromPart(pose, part), (*pose.mCamT)[c][part]);
        }
    }
}

void Warp::warpUpdate(const core::StateList& states, int cam) const {
    if (cam >= 0) {
        requireCamera(cam);  // also for an empty list
    }
    for (const auto& state : states) {
        warpUpdate(*state, cam);
    }
}

void Warp::getPoseCameraT(Pose& pose, math::Transform& T, int cam, int part) const {
    requireCamera(cam);
    const std::vector<double>& cameraFromPart = (*pose.mCamT)[cam][part];
    for (int i = 0; i < 16; ++i) {
        // Undoes storeByColumns() for a 4 x 4 matrix: element 7 goes to row 3, column 1.
        T(i % 4, i / 4) = cameraFromPart[i];
    }
}

void Warp::getPoseWorldT(Pose& pose, math::Transform& T, std::vector<math::Transform>* dT, int part) const {
    // A null dT ends the loop before its first round, so stale derivatives are not refreshed for a
    // caller who does not want them.
    for (int k = 0; dT && k < pose.dof(); ++k) {
        if (pose.mDerivativesStale) {
            pose.refreshDerivatives();
        }
        (*dT)[k] = pose.mPartDerivatives[part][k];
    }
    T = worldFromPart(pose, part);
}

}  // namespace velnor::modelprojection
