#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include <velnor/math/Matrix.h>

namespace velnor::math {

/// A column vector: a matrix of dimension() x 1.
class Vector : public Matrix {
public:
    /// `dimension` zeros. Note that Vector{3} is the one value 3.
    explicit Vector(std::size_t dimension) : Matrix(dimension, 1) {}
    Vector(std::initializer_list<double> values) : Vector(values.size()) { setValues(values); }
    template <typename Number>
    explicit Vector(const std::vector<Number>& values) : Vector(values.size()) {
        std::copy(values.begin(), values.end(), data());
    }

    std::size_t dimension() const { return rows(); }
    double& operator[](std::size_t index) const {
        assert(index < dimension());
        return data()[index];
    }

protected:
    Vector(std::size_t dimension, double* storage) : Matrix(dimension, 1, storage) {}
};

/// The elements of a fixed-size matrix. A base class, so that they exist before the Matrix that points to
/// them.
template <std::size_t Count>
struct InlineElements {
    std::array<double, Count> mElements;
};

/// Base of Vector2, Vector3 and Vector4, which never touch the heap.
template <std::size_t Dimension>
class FixedVector : private InlineElements<Dimension>, public Vector {
public:
    FixedVector(const FixedVector& other) noexcept : FixedVector(other.mElements) {}
    FixedVector& operator=(const FixedVector& other) noexcept {
        InlineElements<Dimension>::operator=(other);
        return *this;
    }

protected:
    explicit FixedVector(const std::array<double, Dimension>& values)
        : InlineElements<Dimension>{values}, Vector(Dimension, this->mElements.data()) {}
};

}  // namespace velnor::math
