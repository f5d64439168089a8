/*
 * Turns the hand's parameters into one plane transform per part, and into the derivatives of those
 * transforms. ParametricPose calls the two compute methods when it refreshes, transforms first,
 * because the derivatives are read off the finished transforms.
 */
#include <cmath>

#include <Eigen/Geometry>

#include <velnor/math/Units.h>
#include <velnor/math/detail/EigenView.h>
#include <velnor/platform/corebase/HandPose2d.h>

namespace velnor::core::cvdata {

using math::Units;
using math::detail::eigenView;

namespace {

/// What a part's transform does in the image plane: the columns for x, y and the translation.
using PlaneMap = Eigen::Matrix<double, 2, 3>;

// Writes the x and y rows of the linear part and the translation. The other elements keep their
// values, which for derivatives are the zeros set by refreshDerivatives().
void store(const PlaneMap& map, math::Transform& transform) {
    eigenView(transform).topLeftCorner<2, 2>() = map.leftCols<2>();
    eigenView(transform).topRightCorner<2, 1>() = map.col(2);
}

Eigen::Affine2d planeMapOf(const math::Transform& transform) {
    Eigen::Affine2d map;
    map.linear() = eigenView(transform).topLeftCorner<2, 2>();
    map.translation() = eigenView(transform).topRightCorner<2, 1>();
    return map;
}

/// The map as seen from `pivot`.
PlaneMap offsetsFrom(const Eigen::Vector2d& pivot, const Eigen::Affine2d& map) {
    return (Eigen::Translation2d(-pivot) * map).affine();
}

/// How offsets from a pivot change per degree of a turn about it.
PlaneMap turnRate(const PlaneMap& offsets) {
    PlaneMap rate;
    // A turn moves the offset (x, y) in the direction (-y, x). An offset of (10, 0) thus changes
    // by about (0, 0.175) per degree.
    rate << -offsets.row(1), offsets.row(0);
    return Units::toRad(1.0) * rate;
}

}  // namespace

void HandPose2d::assign(const Pose& other) {
    // This marks the transforms stale without computing them, so they are later built with the
    // joints copied below.
    ParametricPose::assign(other);
    mJoints = dynamic_cast<const HandPose2d&>(other).mJoints;
}

void HandPose2d::computeTransforms() {
    const Eigen::Affine2d imageFromPalm = Eigen::Translation2d(mData[X], mData[Y]) *
                                          Eigen::Rotation2Dd(Units::toRad(mData[ROTATION])) *
                                          Eigen::Scaling(scaleOf(mData[SCALE_EXPONENT]));
    store(imageFromPalm.affine(), mPartTransforms[0]);
    for (int finger = 0; finger < kFingers; ++finger) {
        const Eigen::Translation2d joint(mJoints[finger][0], mJoints[finger][1]);
        const Eigen::Rotation2Dd turn(Units::toRad(mData[FIRST_FINGER + finger]));
        // Read from the right: move the joint to the origin, turn, move it back, then apply the
        // palm. With a joint at (10, 0) and an angle of 90, the model point (20, 0) lands at (10,
        // 10) in the palm's frame.
        store((imageFromPalm * joint * turn * joint.inverse()).affine(), mPartTransforms[1 + finger]);
    }
}

void HandPose2d::computeDerivatives() {
    for (int part = 0; part < mNumParts; ++part) {
        const Eigen::Affine2d imageFromPart = planeMapOf(mPartTransforms[part]);
        const PlaneMap fromCentre = offsetsFrom({mData[X], mData[Y]}, imageFromPart);
        std::vector<math::Transform>& dT = mPartDerivatives[part];
        // The scale is a power of kScaleBase, so its derivative is the offset from the hand's
        // centre times the logarithm of the base.
        store(std::log(kScaleBase) * fromCentre, dT[SCALE_EXPONENT]);
        store(turnRate(fromCentre), dT[ROTATION]);
        dT[X](0, 3) = 1.0;
        dT[Y](1, 3) = 1.0;
        if (part > 0) {
            const Eigen::Vector2d joint(mJoints[part - 1][0], mJoints[part - 1][1]);
            // The joint's image does not move with its own finger's angle, so it serves as the
            // pivot. Derivatives for the other fingers' angles stay zero.
            store(turnRate(offsetsFrom(imageFromPart * joint, imageFromPart)), dT[FIRST_FINGER + part - 1]);
        }
    }
}

}  // namespace velnor::core::cvdata
