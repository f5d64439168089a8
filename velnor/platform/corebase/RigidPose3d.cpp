/*
 * Fits, moves and differentiates a rigid pose stored as a position and a rotation vector in
 * degrees. A successful fit, a change of frame and an applied increment all end in setTransform(),
 * which turns a matrix back into the six data. computeDerivatives() and applyIncrement() must keep
 * the same convention for an increment: a shift of the origin plus a turn around the world's axes.
 */
#include <algorithm>
#include <optional>

#include <Eigen/Geometry>

#include <velnor/math/Units.h>
#include <velnor/math/detail/EigenView.h>
#include <velnor/platform/corebase/RigidPose3d.h>
#include <velnor/platform/corebase/detail/PointSets.h>
#include <velnor/platform/corebase/detail/RigidFit.h>

namespace velnor::core::cvdata {

using math::Transform;
using math::Units;
using math::detail::eigenView;

namespace {

Transform toTransform(const math::Vector& parameters) {
    const math::Vector& p = parameters;
    return Transform::rigid({p[0], p[1], p[2]}, {p[3], p[4], p[5]});
}

/// Three different points leave up to four poses, however often they are repeated.
bool hasFourPlaces(const Eigen::Matrix3Xd& points) {
    std::vector<Eigen::Vector3d> places;
    // Points count as equal only if their coordinates match exactly, and the search stops at the
    // fourth place.
    for (Eigen::Index i = 0; i < points.cols() && places.size() < 4; ++i) {
        if (std::find(places.begin(), places.end(), points.col(i)) == places.end()) {
            places.emplace_back(points.col(i));
        }
    }
    return places.size() == 4;
}

}  // namespace

int RigidPose3d::initFromPoints(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                                const math::Vector*) {
    if (!detail::areCorrespondences(P3, P2, K, 4)) {
        return -1;
    }
    const Eigen::Matrix3Xd model = eigenView(P3);
    const Eigen::Matrix2Xd pixels = eigenView(P2);
    // Pixels become points on the plane z = 1 of the camera: with a focal length of 500 and a
    // centre at 320, column 820 gives 1. A singular K shows up as values that are not finite.
    const Eigen::Matrix2Xd rays =
        (Eigen::Matrix3d(eigenView(K)).inverse() * pixels.colwise().homogeneous()).colwise().hnormalized();
    if (!rays.allFinite() || !hasFourPlaces(model) || detail::areCollinear(model) ||
        detail::areCollinear(rays)) {
        return -1;
    }
    const std::optional<Transform> cameraFromPart = detail::fitRigidPose(model, rays);
    if (!cameraFromPart) {
        return -1;
    }
    setTransform(*cameraFromPart);
    return 0;
}

void RigidPose3d::changeFrame(const Transform& newFromOld) {
    setTransform(newFromOld * toTransform(mData));
}

void RigidPose3d::setTransform(const Transform& worldFromPart) {
    const math::Vector3 t = worldFromPart.translation();
    const math::Vector3 r = worldFromPart.rotationDeg();
    mData.setValues({t[0], t[1], t[2], r[0], r[1], r[2]});
    // An increment still pending was relative to the old data, so it is cleared before the new
    // data are applied.
    resetInc();
    applyData();
}

void RigidPose3d::computeTransforms() {
    std::fill(mPartTransforms.begin(), mPartTransforms.end(), toTransform(mData));
}

void RigidPose3d::computeDerivatives() {
    for (int part = 0; part < mNumParts; ++part) {
        const Eigen::Matrix3d rotation = eigenView(mPartTransforms[part]).topLeftCorner<3, 3>();
        for (int axis = 0; axis < 3; ++axis) {
            mPartDerivatives[part][X + axis](axis, 3) = 1.0;
            const Eigen::Vector3d turn = Eigen::Vector3d::Unit(axis) * Units::toRad(1.0);
            // For a column c this is turn x c, the speed of c under a turn of one degree. At the
            // identity, the turn about z moves the x column by 0.01745 along y.
            eigenView(mPartDerivatives[part][ROTATION_X + axis]).topLeftCorner<3, 3>() =
                -rotation.colwise().cross(turn);
        }
    }
}

void RigidPose3d::applyIncrement() {
    // Rotation vectors add up only when they share an axis, so the rotations are multiplied. The
    // product would also swing the position: a body at (10, 0, 0) turned by 90 degrees about z
    // would land at (0, 10, 0). The loop puts it back to (10, 0, 0) plus the shift.
    Transform moved = toTransform(mIncData) * toTransform(mData);
    for (int axis = 0; axis < 3; ++axis) {  // the turn is about the body's origin, not the world's
        moved(axis, 3) = mData[X + axis] + mIncData[X + axis];
    }
    setTransform(moved);
}

}  // namespace velnor::core::cvdata
