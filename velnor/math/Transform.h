#pragma once

#include <velnor/math/SquareMatrix.h>
#include <velnor/math/Vector3.h>
#include <velnor/math/Vector4.h>

namespace velnor::math {

/// A 4x4 homogeneous transform that acts on column vectors. It never touches the heap.
class Transform : private InlineElements<16>, public SquareMatrix {
public:
    /// The identity.
    Transform()
        : InlineElements{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
          SquareMatrix(4, mElements.data()) {}
    Transform(const Transform& other) noexcept : InlineElements(other), SquareMatrix(4, mElements.data()) {}
    Transform& operator=(const Transform& other) noexcept {
        InlineElements::operator=(other);
        return *this;
    }

    /// A rotation followed by a translation.
    ///
    /// @param translation  where the origin goes
    /// @param rotationDeg  the axis of a right-handed rotation times its angle in degrees
    static Transform rigid(const Vector3& translation, const Vector3& rotationDeg);

    /// The axis times the angle (0 to 180 degrees) of a rigid transform's rotation.
    Vector3 rotationDeg() const;
    Vector3 translation() const { return {(*this)(0, 3), (*this)(1, 3), (*this)(2, 3)}; }
    Transform inverse() const;
    bool isIdentity() const { return mElements == Transform().mElements; }

    Transform operator*(const Transform& right) const;
    Vector4 operator*(const Vector4& point) const;
};

}  // namespace velnor::math
