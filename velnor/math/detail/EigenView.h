#pragma once

#include <Eigen/Core>

#include <velnor/math/Vector.h>

namespace velnor::math::detail {

using RowMajorMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

/// The elements of `matrix` as an Eigen object, without a copy.
inline Eigen::Map<RowMajorMatrix> eigenView(const Matrix& matrix) {
    return {matrix.data(), static_cast<Eigen::Index>(matrix.rows()),
            static_cast<Eigen::Index>(matrix.cols())};
}

inline Eigen::Map<Eigen::VectorXd> eigenView(const Vector& vector) {
    return {vector.data(), static_cast<Eigen::Index>(vector.dimension())};
}

}  // namespace velnor::math::detail
