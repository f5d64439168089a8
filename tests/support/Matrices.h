#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include <velnor/math/Matrix.h>

namespace velnor::tests {

/// The elements, row by row, for container matchers.
inline std::vector<double> valuesOf(const math::Matrix& matrix) {
    return {matrix.data(), matrix.data() + matrix.size()};
}

/// The elements as an OpenCV matrix, without a copy.
inline cv::Mat matOf(const math::Matrix& matrix) {
    return {static_cast<int>(matrix.rows()), static_cast<int>(matrix.cols()), CV_64F, matrix.data()};
}

/// Points as the columns of a matrix.
template <int Rows>
math::Matrix columnsOf(const std::vector<cv::Vec<double, Rows>>& points) {
    math::Matrix columns(Rows, points.size());
    cv::transpose(cv::Mat(points).reshape(1), matOf(columns));
    return columns;
}

}  // namespace velnor::tests
