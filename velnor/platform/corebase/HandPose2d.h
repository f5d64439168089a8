#pragma once

#include <array>

#include <velnor/math/Vector2.h>
#include <velnor/platform/corebase/ParametricPose.h>

namespace velnor::core::cvdata {

/// A flat hand in the image plane. Part 0 is the palm, and parts 1 to 5 are fingers that turn about their
/// base joints; the whole hand is then scaled, rotated and moved.
///
/// All parts share the palm's frame while the finger angles are 0. The position is in pixels from the
/// principal point, the scale is 1.01 to the power of its exponent, and angles are in degrees, clockwise on
/// the screen. The model's z stays as it is.
class HandPose2d : public ParametricPose {
public:
    static constexpr int kFingers = 5;
    /// The angle of part k is element FIRST_FINGER + k - 1.
    enum Element { SCALE_EXPONENT, ROTATION, X, Y, FIRST_FINGER, DOF = FIRST_FINGER + kFingers };
    using Joints = std::array<math::Vector2, kFingers>;

    /// @param joints  the base joints of parts 1 to 5, in the palm's frame
    explicit HandPose2d(const Joints& joints)
        : ParametricPose(POSE_2D_HAND, DOF, 1 + kFingers), mJoints(joints) {}
    HandPose2d* clone() const override { return new HandPose2d(*this); }
    /// Takes the joints too.
    void assign(const Pose& other) override;

    /// Fits the palm to its points, then each finger, then everything together by least squares.
    ///
    /// Needs two palm points that are apart, in the model and in the image. A finger without data gets the
    /// angle 0. A label that names no part gives -1.
    int initFromPoints(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                       const math::Vector* labels) override;

    /// As initFromPoints(), and the ends of each segment are drawn towards its line. A line that disagrees
    /// with the other data loses its weight, because the two sides of a finger are easily confused.
    int initFromPointsAndLines(const math::Matrix& P3, const math::Matrix& P2, const math::Matrix& L3,
                               const math::Matrix& L2, const math::SquareMatrix& K,
                               const math::Vector* labels, const math::Vector* lineLabels) override;

    void setPositionX(double x) override { setElement(X, x); }
    void setPositionY(double y) override { setElement(Y, y); }
    void setRotation(double angleDeg) override { setElement(ROTATION, angleDeg); }

private:
    void computeTransforms() override;
    void computeDerivatives() override;

    Joints mJoints;
};

}  // namespace velnor::core::cvdata
