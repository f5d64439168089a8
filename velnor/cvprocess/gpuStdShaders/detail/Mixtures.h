#pragma once

#include <array>

#include <velnor/core/cvdata/features/GM.h>

namespace velnor::cvprocess::detail {

/// The 2 x 2 corner of a component's inverse covariance, row by row, as the classifiers' programs take it.
inline std::array<float, 4> inverseCovarianceOf(const core::cvdata::GM& component) {
    const auto at = [&](int row, int column) { return static_cast<float>(component.covInv(row, column)); };
    return {at(0, 0), at(0, 1), at(1, 0), at(1, 1)};
}

inline std::array<float, 2> meanOf(const core::cvdata::GM& component) {
    return {static_cast<float>(component.mean[0]), static_cast<float>(component.mean[1])};
}

}  // namespace velnor::cvprocess::detail
