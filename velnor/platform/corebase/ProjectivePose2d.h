#pragma once

#include <velnor/platform/corebase/ParametricPose.h>

namespace velnor::core::cvdata {

/// A homography from the model's x-y plane to pixels from the principal point.
///
/// The data are the first eight elements of the 3x3 matrix, row by row; the ninth is 1.
class ProjectivePose2d : public ParametricPose {
public:
    enum Element { H00, H01, X, H10, H11, Y, H20, H21, DOF };

    /// @param numParts  number of parts, which all move together
    explicit ProjectivePose2d(int numParts = 1);
    ProjectivePose2d* clone() const override { return new ProjectivePose2d(*this); }

    /// Goes to the identity.
    void reset() override;

    /// Needs four points of which no three are on one line. The fit has single precision; a refinement
    /// brings it to double precision.
    int initFromPoints(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                       const math::Vector* labels) override;

    void setPositionX(double x) override { setElement(X, x); }
    void setPositionY(double y) override { setElement(Y, y); }

private:
    void computeTransforms() override;
    void computeDerivatives() override;
};

}  // namespace velnor::core::cvdata
