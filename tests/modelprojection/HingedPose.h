#pragma once

#include <velnor/math/Units.h>
#include <velnor/platform/corebase/ParametricPose.h>

namespace velnor::tests {

/// Two parts that move apart. The data are their common position, and the angle in degrees by which part 1
/// turns about its z axis. Its closed form finds nothing new, so that only a refinement moves it.
class HingedPose : public core::cvdata::ParametricPose {
public:
    explicit HingedPose(DataReprType type = DataReprType(FAMILY_3D | 0x3f)) : ParametricPose(type, 4, 2) {}
    HingedPose* clone() const override { return new HingedPose(*this); }

    int initFromPoints(const math::Matrix&, const math::Matrix&, const math::SquareMatrix&,
                       const math::Vector*) override {
        return 0;
    }

private:
    void computeTransforms() override {
        for (const int part : {0, 1}) {
            mPartTransforms[part] =
                math::Transform::rigid({mData[0], mData[1], mData[2]}, {0, 0, part * mData[3]});
        }
    }

    void computeDerivatives() override {
        for (int axis = 0; axis < 3; ++axis) {
            mPartDerivatives[0][axis](axis, 3) = mPartDerivatives[1][axis](axis, 3) = 1.0;
            mPartDerivatives[1][3](0, axis) = math::Units::toRad(-mPartTransforms[1](1, axis));
            mPartDerivatives[1][3](1, axis) = math::Units::toRad(mPartTransforms[1](0, axis));
        }
    }
};

}  // namespace velnor::tests
