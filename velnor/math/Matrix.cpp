/*
 * Implements the matrix operations by checking shapes first and then computing through Eigen views
 * of the elements. Because the checks precede every write, a mismatch leaves the output as it was.
 * The elements are reached through mData alone, whether they lie in mHeap or in a fixed-size
 * type's own member.
 */
#include <algorithm>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

#include <velnor/math/Matrix.h>
#include <velnor/math/detail/EigenView.h>

namespace velnor::math {

using detail::eigenView;

namespace {

std::string shapeText(std::size_t rows, std::size_t cols) {
    return std::to_string(rows) + "x" + std::to_string(cols);
}

std::size_t elementCount(std::size_t rows, std::size_t cols) {
    // Dividing avoids the overflow that rows * cols could suffer. A wrapped product would allocate
    // a small block for a matrix that claims a large shape.
    if (cols != 0 && rows > std::numeric_limits<std::size_t>::max() / cols) {
        throw std::invalid_argument("a " + shapeText(rows, cols) + " matrix is too large");
    }
    return rows * cols;
}

}  // namespace

// mData is initialised from mHeap, so mHeap must stay declared before it in the class.
Matrix::Matrix(std::size_t rows, std::size_t cols)
    : mRows(rows), mCols(cols), mHeap(elementCount(rows, cols)), mData(mHeap.data()) {}

// The copy has its own heap block even when the source is a fixed-size type. Sharing mData would
// leave two matrices on the same elements.
Matrix::Matrix(const Matrix& other)
    : mRows(other.mRows),
      mCols(other.mCols),
      mHeap(other.mData, other.mData + other.size()),
      mData(mHeap.data()) {}

Matrix& Matrix::operator=(const Matrix& other) {
    if (this != &other) {
        // Copies the elements and never the pointer, so views and pointers into this matrix stay
        // valid.
        copyFrom(other);
    }
    return *this;
}

void Matrix::copyFrom(const Matrix& other) {
    // Asked of the other matrix, so that the message names this shape as expected and the other as
    // received.
    other.requireShape(mRows, mCols);
    eigenView(*this) = eigenView(other);
}

void Matrix::setValues(std::initializer_list<double> values) {
    if (values.size() != size()) {
        throw std::invalid_argument(std::to_string(values.size()) + " values do not fill a " +
                                    shapeText(mRows, mCols) + " matrix");
    }
    std::copy(values.begin(), values.end(), mData);
}

void Matrix::fill(double value) {
    std::fill_n(mData, size(), value);
}

void Matrix::add(const Matrix& other, Matrix& out) const {
    other.requireShape(mRows, mCols);
    out.requireShape(mRows, mCols);
    // Each element depends only on those at its own position, so `out` may be an operand without a
    // temporary.
    eigenView(out) = eigenView(*this) + eigenView(other);
}

void Matrix::sub(const Matrix& other, Matrix& out) const {
    other.requireShape(mRows, mCols);
    out.requireShape(mRows, mCols);
    eigenView(out) = eigenView(*this) - eigenView(other);
}

void Matrix::mult(double factor, Matrix& out) const {
    out.requireShape(mRows, mCols);
    eigenView(out) = eigenView(*this) * factor;
}

void Matrix::mult(const Matrix& right, Matrix& out, Transpose) const {
    // Only the row count of the right operand is tested here; its column count is compared with
    // itself and sets the width of the result.
    right.requireShape(mCols, right.mCols);
    out.requireShape(mRows, right.mCols);

    // `out` may be an operand, so the product goes through a temporary: on the stack for the fixed-size
    // types.
    using Small = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor, 4, 4>;
    if (out.mRows <= 4 && out.mCols <= 4) {
        // lazyProduct computes coefficient by coefficient, and Small keeps at most 4x4 elements
        // inline. In the other branch Eigen's own product makes the temporary, on the heap if need
        // be.
        eigenView(out) = Small(eigenView(*this).lazyProduct(eigenView(right)));
    } else {
        eigenView(out) = eigenView(*this) * eigenView(right);
    }
}

void Matrix::setColumnSlice(const Vector& column, std::size_t col) {
    // The vector must be a column with one element per row of this matrix.
    column.requireShape(mRows, 1);
    for (std::size_t row = 0; row < mRows; ++row) {
        (*this)(row, col) = column[row];
    }
}

bool Matrix::isFinite() const {
    return eigenView(*this).allFinite();
}

void Matrix::requireShape(std::size_t rows, std::size_t cols) const {
    if (rows != mRows || cols != mCols) {
        throw std::invalid_argument("expected a " + shapeText(rows, cols) + " matrix, got " +
                                    shapeText(mRows, mCols));
    }
}

std::ostream& operator<<(std::ostream& out, const Matrix& matrix) {
    for (std::size_t row = 0; row < matrix.rows(); ++row) {
        out << (row > 0 ? "\n" : "");
        for (std::size_t col = 0; col < matrix.cols(); ++col) {
            out << (col > 0 ? " " : "") << matrix(row, col);
        }
    }
    return out;
}

}  // namespace velnor::math
