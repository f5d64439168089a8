#pragma once

#include <velnor/platform/corebase/ParametricPose.h>

namespace velnor::core::cvdata {

/// Position and orientation of a rigid body in the world.
///
/// The data are the position of the model's origin in model units, and the rotation as its axis times its
/// angle in degrees. An increment moves the origin, and turns the body about its origin around the world's
/// axes, so the derivatives are regular at every orientation.
class RigidPose3d : public ParametricPose {
public:
    enum Element { X, Y, Z, ROTATION_X, ROTATION_Y, ROTATION_Z, DOF };

    /// @param numParts  number of parts, which all move together
    explicit RigidPose3d(int numParts = 1) : ParametricPose(POSE_3D_RIGID, DOF, numParts) {}
    RigidPose3d* clone() const override { return new RigidPose3d(*this); }

    /// Needs four different points, coplanar or not, that lie on one line neither in the model nor in the
    /// image.
    int initFromPoints(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                       const math::Vector* labels) override;

    void setPositionX(double x) override { setElement(X, x); }
    void setPositionY(double y) override { setElement(Y, y); }
    void changeFrame(const math::Transform& newFromOld) override;

    /// Sets the pose from a rigid transform.
    void setTransform(const math::Transform& worldFromPart);

private:
    void computeTransforms() override;
    void computeDerivatives() override;
    void applyIncrement() override;
};

}  // namespace velnor::core::cvdata
