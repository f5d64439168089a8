#include <algorithm>
#include <limits>
#include <optional>

#include <Eigen/Geometry>
#include <opencv2/calib3d.hpp>

#include <velnor/math/Units.h>
#include <velnor/math/detail/EigenView.h>
#include <velnor/platform/corebase/RigidPose3d.h>
#include <velnor/platform/corebase/detail/PointSets.h>

namespace velnor::core::cvdata {

using math::Transform;
using math::Units;
using math::detail::eigenView;

namespace {

Transform toTransform(const math::Vector& parameters) {
    const math::Vector& p = parameters;
    return Transform::rigid({p[0], p[1], p[2]}, {p[3], p[4], p[5]});
}

/// An N x 1 OpenCV list of points over the columns of `points`.
template <typename Points>
cv::Mat asPointList(Points& points) {
    return {static_cast<int>(points.cols()), 1, CV_64FC(static_cast<int>(points.rows())), points.data()};
}

/// @param rays  the image points at unit focal length
std::optional<Transform> solvePnP(Eigen::Matrix3Xd model, Eigen::Matrix2Xd rays, cv::SolvePnPMethod method) {
    // The solvers' tolerances are absolute, so they get a centred model of unit size. It is also tilted,
    // because they answer with a rotation vector that loses precision at the common case of a half turn.
    const Eigen::Vector3d centre = model.rowwise().mean();
    const double size = detail::spread(model);
    const Transform tiltedFromPart = Transform::rigid({0, 0, 0}, {23.0, -37.0, 11.0}) *
                                     Transform::rigid({-centre.x(), -centre.y(), -centre.z()}, {0, 0, 0});
    model = eigenView(tiltedFromPart).topRows<3>() * model.colwise().homogeneous() / size;

    cv::Vec3d r;
    cv::Vec3d t;
    try {
        if (!cv::solvePnP(asPointList(model), asPointList(rays), cv::Matx33d::eye(), cv::noArray(), r, t,
                          false, method)) {
            return std::nullopt;
        }
    } catch (const cv::Exception&) {  // how the solvers refuse points
        return std::nullopt;
    }
    r *= Units::toDeg(1.0);
    t *= size;
    return Transform::rigid({t[0], t[1], t[2]}, {r[0], r[1], r[2]}) * tiltedFromPart;
}

}  // namespace

int RigidPose3d::initFromPoints(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                                const math::Vector*) {
    if (!detail::areCorrespondences(P3, P2, K, 4)) {
        return -1;
    }
    const Eigen::Matrix3Xd model = eigenView(P3);
    const Eigen::Matrix2Xd pixels = eigenView(P2);
    const Eigen::Matrix2Xd rays =
        (Eigen::Matrix3d(eigenView(K)).inverse() * pixels.colwise().homogeneous()).colwise().hnormalized();
    if (!rays.allFinite() || detail::areCollinear(model) || detail::areCollinear(rays)) {
        return -1;
    }
    const std::optional<Transform> cameraFromPart = solvePnP(model, rays, cv::SOLVEPNP_SQPNP);
    if (!cameraFromPart || !cameraFromPart->isFinite()) {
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
            eigenView(mPartDerivatives[part][ROTATION_X + axis]).topLeftCorner<3, 3>() =
                -rotation.colwise().cross(turn);
        }
    }
}

void RigidPose3d::applyIncrement() {
    Transform moved = toTransform(mIncData) * toTransform(mData);
    for (int axis = 0; axis < 3; ++axis) {  // the turn is about the body's origin, not the world's
        moved(axis, 3) = mData[X + axis] + mIncData[X + axis];
    }
    setTransform(moved);
}

}  // namespace velnor::core::cvdata
