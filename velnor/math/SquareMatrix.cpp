/*
 * Supplies the identity, the inverse and the symmetric eigendecomposition by way of Eigen. Results
 * are rearranged to the order and signs promised in the header, which makes them repeatable for
 * callers that compare axes.
 */
#include <stdexcept>

#include <Eigen/Eigenvalues>
#include <Eigen/LU>

#include <velnor/math/SquareMatrix.h>
#include <velnor/math/detail/EigenView.h>

namespace velnor::math {

using detail::eigenView;

namespace {

/// Eigen orders its eigenvalues upwards and has the eigenvectors as columns.
template <typename Solver>
void storeLargestFirst(const Solver& solver, SquareMatrix& eigenVectors, Vector& eigenValues) {
    eigenView(eigenValues) = solver.eigenvalues().reverse();
    auto rows = eigenView(eigenVectors);
    // The transpose turns eigenvectors into rows, and reversing each column then reverses the
    // order of those rows, to match the eigenvalues.
    rows = solver.eigenvectors().transpose().colwise().reverse();
    for (auto row : rows.rowwise()) {
        // True when the component of largest magnitude is negative: (0.6, -0.8) becomes (-0.6,
        // 0.8).
        if (row.maxCoeff() < -row.minCoeff()) {
            row = -row;
        }
    }
}

}  // namespace

void SquareMatrix::setIdentity() {
    eigenView(*this).setIdentity();
}

SquareMatrix SquareMatrix::invert(InversionMethod) const {
    SquareMatrix inverse(rows());
    eigenView(inverse) = Eigen::MatrixXd(eigenView(*this)).partialPivLu().inverse();
    // partialPivLu does not report singularity; a zero pivot shows up as infinite or NaN elements.
    if (!inverse.isFinite()) {
        throw std::domain_error("a singular matrix has no inverse");
    }
    return inverse;
}

void SquareMatrix::eigenDecomposition(SquareMatrix& eigenVectors, Vector& eigenValues) const {
    // One call checks both outputs, as the vectors' rows and the number of values must each equal
    // this size.
    requireShape(eigenVectors.rows(), eigenValues.dimension());
    if (rows() == 2) {  // image moments: a closed form that allocates nothing
        Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> solver;
        storeLargestFirst(solver.computeDirect(Eigen::Matrix2d(eigenView(*this))), eigenVectors, eigenValues);
    } else if (rows() > 0) {
        storeLargestFirst(Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(eigenView(*this)), eigenVectors,
                          eigenValues);
    }
}

}  // namespace velnor::math
