#pragma once

#include <velnor/platform/corebase/ParametricPose.h>

namespace velnor::core::cvdata {

/// A model in the image plane: scaled along its own axes, then rotated, then moved.
///
/// The position is in pixels from the principal point, a scale is 1.01 to the power of its exponent, and the
/// rotation is in degrees, clockwise on the screen. The model's z stays as it is.
class Pose2d : public ParametricPose {
public:
    enum Element { X, Y, SCALE_EXPONENT_X, SCALE_EXPONENT_Y, ROTATION, DOF };

    /// @param numParts  number of parts, which all move together
    explicit Pose2d(int numParts = 1) : ParametricPose(POSE_2D, DOF, numParts) {}
    Pose2d* clone() const override { return new Pose2d(*this); }

    /// The exact least-squares fit. Needs three points that are not on one line; a mirror image gives -1.
    int initFromPoints(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                       const math::Vector* labels) override;

    void setPositionX(double x) override { setElement(X, x); }
    void setPositionY(double y) override { setElement(Y, y); }
    void setScaleExponentX(double exponent) override { setElement(SCALE_EXPONENT_X, exponent); }
    void setScaleExponentY(double exponent) override { setElement(SCALE_EXPONENT_Y, exponent); }
    void setRotation(double angleDeg) override { setElement(ROTATION, angleDeg); }

private:
    void computeTransforms() override;
    void computeDerivatives() override;
};

}  // namespace velnor::core::cvdata
