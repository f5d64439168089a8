/*
 * Fits and evaluates a planar pose whose linear part is a rotation times a scaling along the
 * model's axes. initFromPoints() solves for the five parameters in closed form and passes them to
 * setData(); a failed fit returns -1 before that call, so the pose keeps its data.
 * computeDerivatives() reads the matrices that computeTransforms() wrote, so those must be
 * current.
 */
#include <cmath>

#include <Eigen/Geometry>

#include <velnor/math/Units.h>
#include <velnor/math/detail/EigenView.h>
#include <velnor/platform/corebase/Pose2d.h>
#include <velnor/platform/corebase/detail/PointSets.h>

namespace velnor::core::cvdata {

using math::Units;
using math::detail::eigenView;

namespace {

Eigen::Matrix2d linearPart(double angleRad, double scaleX, double scaleY) {
    return Eigen::Rotation2Dd(angleRad).toRotationMatrix() * Eigen::Vector2d(scaleX, scaleY).asDiagonal();
}

}  // namespace

int Pose2d::initFromPoints(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                           const math::Vector*) {
    if (!detail::areCorrespondences(P3, P2, K, 3)) {
        return -1;
    }
    const Eigen::Matrix2Xd model = eigenView(P3).topRows<2>();
    const Eigen::Matrix2Xd image = detail::fromPrincipalPoint(P2, K);
    if (detail::areCollinear(model) || detail::areCollinear(image)) {
        return -1;
    }
    // Taking off both means removes the position from the problem; it is recovered at the end. The
    // columns of a rotation are orthogonal, so the mixed sum of the model's x and y drops out and
    // two sums of squares suffice.
    const Eigen::Vector2d modelMean = model.rowwise().mean();
    const Eigen::Vector2d imageMean = image.rowwise().mean();
    const Eigen::Matrix2Xd centred = model.colwise() - modelMean;
    const Eigen::Matrix2d cross = (image.colwise() - imageMean) * centred.transpose();
    const Eigen::Vector2d energy = centred.rowwise().squaredNorm();

    // For a rotation with d = (cos, sin) the best scales are a.d / energy.x and b.d / energy.y. What is left
    // is to maximise the quadratic form d'Md.
    const Eigen::Vector2d a = cross.col(0);
    const Eigen::Vector2d b(cross(1, 1), -cross(0, 1));
    const Eigen::Matrix2d M = a * a.transpose() / energy.x() + b * b.transpose() / energy.y();
    // This is the direction of M's larger eigenvalue. Since d and -d give the same d'Md, the sign
    // is chosen so that scaleX is not negative. A model mirrored in y then yields scaleX = 1 and
    // scaleY = -1, which the finiteness check rejects.
    const double axisRad = 0.5 * std::atan2(2.0 * M(0, 1), M(0, 0) - M(1, 1));
    Eigen::Vector2d d(std::cos(axisRad), std::sin(axisRad));
    if (a.dot(d) < 0.0) {
        d = -d;
    }
    const double angleRad = std::atan2(d.y(), d.x());
    const double scaleX = a.dot(d) / energy.x();
    const double scaleY = b.dot(d) / energy.y();
    const Eigen::Vector2d position = imageMean - linearPart(angleRad, scaleX, scaleY) * modelMean;

    const math::Vector data{position.x(), position.y(), exponentOf(scaleX), exponentOf(scaleY),
                            Units::toDeg(angleRad)};
    if (!data.isFinite()) {  // also a negative scale, which has no exponent
        return -1;
    }
    setData(data);
    return 0;
}

void Pose2d::computeTransforms() {
    const Eigen::Matrix2d linear = linearPart(Units::toRad(mData[ROTATION]), scaleOf(mData[SCALE_EXPONENT_X]),
                                              scaleOf(mData[SCALE_EXPONENT_Y]));
    for (math::Transform& transform : mPartTransforms) {
        eigenView(transform).topLeftCorner<2, 2>() = linear;
        transform(0, 3) = mData[X];
        transform(1, 3) = mData[Y];
    }
}

void Pose2d::computeDerivatives() {
    for (int part = 0; part < mNumParts; ++part) {
        const math::Transform& T = mPartTransforms[part];
        std::vector<math::Transform>& dT = mPartDerivatives[part];
        for (int axis = 0; axis < 2; ++axis) {
            dT[X + axis](axis, 3) = 1.0;
            // The derivative of 1.01^e is ln(1.01) * 1.01^e, so a scale's column is just
            // multiplied by about 0.00995. A turn takes (x, y) to (-y, x), and toRad() converts
            // the slope to one per degree.
            dT[SCALE_EXPONENT_X + axis](0, axis) = std::log(kScaleBase) * T(0, axis);
            dT[SCALE_EXPONENT_X + axis](1, axis) = std::log(kScaleBase) * T(1, axis);
            dT[ROTATION](0, axis) = Units::toRad(-T(1, axis));
            dT[ROTATION](1, axis) = Units::toRad(T(0, axis));
        }
    }
}

}  // namespace velnor::core::cvdata
