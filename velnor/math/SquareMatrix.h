#pragma once

#include <velnor/math/Vector.h>

namespace velnor::math {

/// A matrix with as many rows as columns.
class SquareMatrix : public Matrix {
public:
    explicit SquareMatrix(std::size_t size) : Matrix(size, size) {}

    void setIdentity();

    /// The inverse; throws std::domain_error for a singular matrix.
    SquareMatrix invert(InversionMethod method = LU_DECOMPOSITION) const;

    /// Decomposes a symmetric matrix, largest eigenvalue first.
    ///
    /// @param eigenVectors  receives the unit eigenvectors as its rows, each with the sign that makes its
    ///                      largest component positive
    /// @param eigenValues   receives the eigenvalues
    virtual void eigenDecomposition(SquareMatrix& eigenVectors, Vector& eigenValues) const;

protected:
    SquareMatrix(std::size_t size, double* storage) : Matrix(size, size, storage) {}
};

}  // namespace velnor::math
