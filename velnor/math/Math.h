#pragma once

namespace velnor::math {

/// Minimum, maximum and limiting of scalars.
struct Math {
    template <typename T>
    static constexpr T getMin(T a, T b) {
        return b < a ? b : a;
    }

    template <typename T>
    static constexpr T getMax(T a, T b) {
        return a < b ? b : a;
    }

    /// `value` limited to [low, high]; `low` wins when the interval is empty.
    template <typename T>
    static constexpr T getCrop(T value, T low, T high) {
        return getMax(low, getMin(value, high));
    }
};

}  // namespace velnor::math
