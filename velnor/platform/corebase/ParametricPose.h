#pragma once

#include <velnor/core/cvdata/Pose.h>

namespace velnor::core::cvdata {

/// Base of the pose classes whose transforms are a function of the data, with one parameter per degree of
/// freedom. It keeps the flags; a derived class supplies the transforms, their derivatives and a fit to
/// points.
class ParametricPose : public Pose {
public:
    void setData(const math::Vector& data) override;
    void setIncData(const math::Vector& increment) override;
    /// Sets every parameter to 0.
    void reset() override;
    void resetInc() override;
    void getTransform(math::Transform& worldFromPart, int part) override;
    void update() override;

    /// Uses the points alone, unless a class says otherwise.
    int initFromPointsAndLines(const math::Matrix& P3, const math::Matrix& P2, const math::Matrix& L3,
                               const math::Matrix& L2, const math::SquareMatrix& K,
                               const math::Vector* labels, const math::Vector* lineLabels) override;

    void refreshTransforms() override;
    /// The data of these classes are never stale.
    void refreshData() override {}
    /// Nor is their increment.
    void refreshIncData() override {}
    void refreshDerivatives() override;
    void assign(const Pose& other) override;
    void applyData() override;

    void setPositionX(double x) override;
    void setPositionY(double y) override;
    void setScaleExponentX(double exponent) override;
    void setScaleExponentY(double exponent) override;
    void setRotation(double angleDeg) override;
    void changeFrame(const math::Transform& newFromOld) override;

    /// A scale is stored as an exponent to this base, so that one unit is about one percent.
    static constexpr double kScaleBase = 1.01;
    static double scaleOf(double exponent);
    static double exponentOf(double scale);

protected:
    ParametricPose(DataReprType type, int dof, int numParts) : Pose(type, dof, dof, numParts) {}

    /// Writes mPartTransforms from mData.
    virtual void computeTransforms() = 0;
    /// Writes mPartDerivatives, which hold zeros before the call; mPartTransforms is current.
    virtual void computeDerivatives() = 0;
    /// Folds mIncData into mData; by addition, unless a class says otherwise.
    virtual void applyIncrement();

    void setElement(int index, double value);
};

}  // namespace velnor::core::cvdata
