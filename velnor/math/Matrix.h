#pragma once

#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <vector>

namespace velnor::math {

class Vector;

/// A dense matrix of doubles, stored row by row in one block. A new matrix holds zeros.
///
/// The shape is fixed for life. An operation on shapes that do not fit throws std::invalid_argument and
/// changes nothing; element indices are only asserted. As with a pointer, `const` protects the shape and
/// not the elements.
class Matrix {
public:
    enum Transpose { NO_TRANSPOSE = 0 };
    enum InversionMethod { LU_DECOMPOSITION = 0 };

    Matrix(std::size_t rows, std::size_t cols);
    Matrix(const Matrix& other);
    virtual ~Matrix() = default;

    Matrix& operator=(const Matrix& other);
    /// Takes the values of a matrix of the same shape.
    virtual void copyFrom(const Matrix& other);
    /// Takes rows() x cols() values, row by row.
    void setValues(std::initializer_list<double> values);
    void fill(double value);

    std::size_t rows() const { return mRows; }
    std::size_t cols() const { return mCols; }
    std::size_t size() const { return mRows * mCols; }
    double* data() const { return mData; }

    virtual double& at(std::size_t row, std::size_t col) { return (*this)(row, col); }
    double& operator()(std::size_t row, std::size_t col) const {
        assert(row < mRows && col < mCols);
        return mData[row * mCols + col];
    }
    /// The first element of a row, so that m[row][col] addresses an element.
    double* operator[](std::size_t row) const { return &(*this)(row, 0); }

    /// @name Arithmetic
    /// `out` has the shape of the result and may be one of the operands.
    /// @{
    void add(const Matrix& other, Matrix& out) const;
    void sub(const Matrix& other, Matrix& out) const;
    void mult(double factor, Matrix& out) const;
    void mult(const Matrix& right, Matrix& out, Transpose transpose = NO_TRANSPOSE) const;
    /// @}

    void setColumnSlice(const Vector& column, std::size_t col);

    /// Whether no element is infinite or NaN.
    bool isFinite() const;

protected:
    /// For the fixed-size types, which hold the elements in a member of their own.
    Matrix(std::size_t rows, std::size_t cols, double* storage) : mRows(rows), mCols(cols), mData(storage) {}

    void requireShape(std::size_t rows, std::size_t cols) const;

private:
    std::size_t mRows;
    std::size_t mCols;
    std::vector<double> mHeap;  ///< empty in the fixed-size types
    double* mData;
};

/// Prints one row per line, without a line end after the last.
std::ostream& operator<<(std::ostream& out, const Matrix& matrix);

}  // namespace velnor::math
