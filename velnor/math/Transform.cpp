/*
 * Builds, inverts and applies rigid transforms through a fixed-size Eigen view of the elements.
 */
#include <Eigen/Geometry>

#include <velnor/math/Transform.h>
#include <velnor/math/Units.h>

namespace velnor::math {

namespace {

// Row-major must match the storage of Matrix, or rotations would be transposed. The view writes
// through even a const transform.
Eigen::Map<Eigen::Matrix<double, 4, 4, Eigen::RowMajor>> view(const Transform& transform) {
    return Eigen::Map<Eigen::Matrix<double, 4, 4, Eigen::RowMajor>>(transform.data());
}

}  // namespace

Transform Transform::rigid(const Vector3& translation, const Vector3& rotationDeg) {
    const Eigen::Vector3d rotation(rotationDeg.data());
    Transform result;
    // A zero rotation has no axis, but Eigen's normalized() leaves a zero vector as it is, and the
    // angle 0 gives the identity. The bottom row keeps the 0, 0, 0, 1 of the default constructor.
    view(result).topLeftCorner<3, 3>() =
        Eigen::AngleAxisd(Units::toRad(rotation.norm()), rotation.normalized()).toRotationMatrix();
    view(result).topRightCorner<3, 1>() = Eigen::Vector3d(translation.data());
    return result;
}

Vector3 Transform::rotationDeg() const {
    // Eigen goes through a quaternion, which keeps full precision at 0 and at 180 degrees.
    const Eigen::AngleAxisd rotation(Eigen::Matrix3d(view(*this).topLeftCorner<3, 3>()));
    const Eigen::Vector3d result = rotation.axis() * Units::toDeg(rotation.angle());
    return {result.x(), result.y(), result.z()};
}

Transform Transform::inverse() const {
    Transform result;
    view(result) = view(*this).inverse();
    return result;
}

Transform Transform::operator*(const Transform& right) const {
    Transform result;
    // The right transform acts first. noalias is valid because the result is a new object.
    view(result).noalias() = view(*this) * view(right);
    return result;
}

Vector4 Transform::operator*(const Vector4& point) const {
    // w is not divided out: with w = 0 the translation has no effect.
    const Eigen::Vector4d result = view(*this) * Eigen::Vector4d(point.data());
    return {result.x(), result.y(), result.z(), result.w()};
}

}  // namespace velnor::math
