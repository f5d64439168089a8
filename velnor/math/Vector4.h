#pragma once

#include <velnor/math/Vector.h>

namespace velnor::math {

/// A homogeneous point (w = 1) or direction (w = 0), or any other four values, such as a colour.
class Vector4 : public FixedVector<4> {
public:
    /// The origin, (0, 0, 0, 1).
    Vector4() : Vector4(0.0, 0.0, 0.0, 1.0) {}
    Vector4(double x, double y, double z, double w) : FixedVector({x, y, z, w}) {}
};

}  // namespace velnor::math
