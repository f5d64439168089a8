#pragma once

#include <Eigen/Core>

#include <velnor/math/SquareMatrix.h>

/// What the closed-form pose fits ask of their input. Points are the columns of a matrix.
namespace velnor::core::cvdata::detail {

/// Whether P3 is 3 x N, P2 is 2 x N with N >= `minimum`, K is 3 x 3, and all of them are finite.
bool areCorrespondences(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                        std::size_t minimum);

/// The image points relative to the principal point, the origin of the 2-D poses.
Eigen::Matrix2Xd fromPrincipalPoint(const math::Matrix& P2, const math::SquareMatrix& K);

/// Whether the points lie on one line, or all in one place.
bool areCollinear(const Eigen::MatrixXd& points);

/// The points' root-mean-square distance from their mean.
double spread(const Eigen::MatrixXd& points);

}  // namespace velnor::core::cvdata::detail
