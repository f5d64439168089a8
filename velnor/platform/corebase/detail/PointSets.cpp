/*
 * Checks and measures point sets held one point per column; only areCorrespondences() tests sizes,
 * and the others index and divide without a check.
 */
#include <cmath>

#include <velnor/math/detail/EigenView.h>
#include <velnor/platform/corebase/detail/PointSets.h>

namespace velnor::core::cvdata::detail {

using math::detail::eigenView;

bool areCorrespondences(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                        std::size_t minimum) {
    return P3.rows() == 3 && P2.rows() == 2 && P3.cols() == P2.cols() && P3.cols() >= minimum &&
           K.rows() == 3 && P3.isFinite() && P2.isFinite() && K.isFinite();
}

Eigen::Matrix2Xd fromPrincipalPoint(const math::Matrix& P2, const math::SquareMatrix& K) {
    return eigenView(P2).colwise() - Eigen::Vector2d(K(0, 2), K(1, 2));
}

bool areCollinear(const Eigen::MatrixXd& points) {
    constexpr double kThinnest = 1e-6;  // width of the set over its length
    const Eigen::MatrixXd offsets = points.colwise() - points.col(0);
    Eigen::Index farthest = 0;
    const double length = offsets.colwise().norm().maxCoeff(&farthest);
    // For points all in one place the axis stays zero, and length and width are both 0.
    const Eigen::VectorXd axis = offsets.col(farthest).normalized();
    const double width = (offsets - axis * (axis.transpose() * offsets)).colwise().norm().maxCoeff();
    // Negated so that coinciding points, where 0 > 0 is false, count as collinear. At length 2, a
    // width up to 2e-6 does too.
    return !(width > kThinnest * length);
}

double spread(const Eigen::MatrixXd& points) {
    // The norm runs over all entries: offsets -1 and 1 give sqrt(2), over sqrt(2) for two points,
    // so 1.
    return (points.colwise() - points.rowwise().mean()).norm() /
           std::sqrt(static_cast<double>(points.cols()));
}

}  // namespace velnor::core::cvdata::detail
