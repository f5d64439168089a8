#pragma once

namespace velnor::math {

constexpr double kPi = 3.141592653589793;

/// Conversions between radians and degrees.
struct Units {
    static constexpr double toDeg(double angleRad) { return angleRad * 180.0 / kPi; }
    static constexpr double toRad(double angleDeg) { return angleDeg * kPi / 180.0; }
};

}  // namespace velnor::math
