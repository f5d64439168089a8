/*
 * Solves one weighted least-squares step for a pose and applies it. Each record is checked for
 * matching sizes and then added to a shared pair of normal equations, whose matrix is inverted
 * with the undetermined directions set to zero. The step reaches the pose as a pending increment
 * that update() adds. Pose and outputs are written after the checks, so a size mismatch or a NaN
 * result leaves them as they were.
 */
#include <algorithm>
#include <limits>

#include <Eigen/Eigenvalues>

#include <velnor/core/Exception.h>
#include <velnor/math/detail/EigenView.h>
#include <velnor/platform/corebase/GaussNewton.h>

namespace velnor::core::util {

using cvdata::T_MEAS_FEAT;
using math::detail::eigenView;
using math::detail::RowMajorMatrix;

namespace {

struct NormalEquations {
    math::SquareMatrix matrix;
    math::Vector rightSide;
};

// R holds one dim x dim block per point and H one list per pose parameter. With 10 points of dim
// 2, that makes 20 residuals, 40 weights and 20 entries in each list of H. The maps in
// accumulate() read the raw arrays by these sizes.
void requireConsistent(const T_MEAS_FEAT& record, int dof) {
    const std::size_t length = static_cast<std::size_t>(record.nPoints) * record.dim;
    const auto hasLength = [&](const std::vector<double>& list) { return list.size() == length; };
    if (record.varDim || record.nPoints < 0 || record.dim < 0 || !hasLength(record.residual) ||
        record.R.size() != length * record.dim || static_cast<int>(record.H.size()) != dof ||
        !std::all_of(record.H.begin(), record.H.end(), hasLength)) {
        throw Exception("ERROR: The sizes of the measurement record do not fit!");
    }
}

void accumulate(const T_MEAS_FEAT& record, NormalEquations& equations) {
    const Eigen::Index dim = record.dim;
    const Eigen::Map<const Eigen::VectorXd> residual(record.residual.data(), record.nPoints * dim);

    RowMajorMatrix jacobian(residual.size(), record.H.size());
    for (Eigen::Index k = 0; k < jacobian.cols(); ++k) {
        jacobian.col(k) = Eigen::Map<const Eigen::VectorXd>(record.H[k].data(), residual.size());
    }
    RowMajorMatrix weighted(jacobian.rows(), jacobian.cols());
    // Each pass weights the rows of one point with its own block. A dim of 0 leaves no rows, so
    // the loop does not run.
    for (Eigen::Index row = 0; row < jacobian.rows(); row += dim) {
        const Eigen::Map<const RowMajorMatrix> weight(&record.R[row * dim], dim, dim);
        weighted.middleRows(row, dim) = weight.lazyProduct(jacobian.middleRows(row, dim));
    }
    eigenView(equations.matrix) += weighted.transpose().lazyProduct(jacobian);
    // There is no minus sign here, so residuals must be measured minus predicted for the step to
    // reduce them.
    eigenView(equations.rightSide) += weighted.transpose().lazyProduct(residual);
}

/// The inverse of a positive semi-definite matrix on its range. The matrix is scaled to a unit diagonal
/// first, so that the units of the parameters do not decide what counts as singular.
Eigen::MatrixXd generalisedInverse(const Eigen::MatrixXd& matrix) {
    constexpr double kSmallestEigenvalue = 1e-12;
    if (matrix.size() == 0) {
        return matrix;
    }
    const Eigen::ArrayXd diagonal = matrix.diagonal();
    // A parameter without influence has a zero diagonal and gets scale 0 instead of an infinite
    // one. For diag(4, 0) the scales are 0.5 and 0, the eigenvalues 1 and 0, and the result is
    // diag(0.25, 0).
    const Eigen::VectorXd scale = (diagonal > 0.0).select(diagonal.rsqrt(), 0.0);
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scale.asDiagonal() * matrix *
                                                                scale.asDiagonal());
    const Eigen::ArrayXd values = solver.eigenvalues();
    const Eigen::VectorXd inverted = (values > kSmallestEigenvalue).select(values.inverse(), 0.0);
    const Eigen::MatrixXd basis = scale.asDiagonal() * solver.eigenvectors();
    return basis * inverted.asDiagonal() * basis.transpose();
}

}  // namespace

double GaussNewton::gaussNewtonUpdate(const std::vector<T_MEAS_FEAT*>& measurements, cvdata::Pose& pose,
                                      math::Vector* increment, math::SquareMatrix* information,
                                      math::SquareMatrix* covariance) {
    NormalEquations equations{math::SquareMatrix(pose.dof()), math::Vector(pose.dof())};
    for (const T_MEAS_FEAT* record : measurements) {
        requireConsistent(*record, pose.dof());
        accumulate(*record, equations);
    }
    if (!equations.matrix.isFinite() || !equations.rightSide.isFinite()) {
        return std::numeric_limits<double>::quiet_NaN();
    }

    math::SquareMatrix inverse(pose.dof());
    eigenView(inverse) = generalisedInverse(eigenView(equations.matrix));
    math::Vector step(pose.dof());
    inverse.mult(equations.rightSide, step);

    if (increment) {
        *increment = step;
    }
    if (information) {
        *information = equations.matrix;
    }
    if (covariance) {
        *covariance = inverse;
    }
    pose.setIncData(step);
    pose.update();
    return eigenView(step).norm();
}

}  // namespace velnor::core::util
