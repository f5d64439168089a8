#pragma once

#include <velnor/math/Vector.h>

namespace velnor::math {

/// A point or a direction in space, or a homogeneous point or line of an image.
class Vector3 : public FixedVector<3> {
public:
    Vector3() : Vector3(0.0, 0.0, 0.0) {}
    Vector3(double x, double y, double z) : FixedVector({x, y, z}) {}

    double dotProduct(const Vector3& b) const {
        const Vector3& a = *this;
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }

    Vector3 crossProduct(const Vector3& b) const {
        const Vector3& a = *this;
        return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }
};

}  // namespace velnor::math
