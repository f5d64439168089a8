#pragma once

#include <vector>

#include <velnor/core/cvdata/Pose.h>
#include <velnor/platform/corebase/T_MEAS_FEAT.h>

namespace velnor::core::util {

/// Weighted least-squares updates of a pose.
class GaussNewton {
public:
    virtual ~GaussNewton() = default;

    /// Moves the pose by the increment that minimises the linearised, weighted residuals.
    ///
    /// Motions that the measurements do not determine are left out. Records whose sizes do not fit each
    /// other or the pose, or that have `varDim` set, throw core::Exception.
    ///
    /// @param measurements  linearised at `pose`
    /// @param pose          updated in place
    /// @param increment     if not null, receives the increment
    /// @param information   if not null, receives the sum of H R H' over all features
    /// @param covariance    if not null, receives a generalised inverse of that
    /// @return the length of the increment; NaN, with nothing changed, if the measurements are not finite
    double gaussNewtonUpdate(const std::vector<cvdata::T_MEAS_FEAT*>& measurements, cvdata::Pose& pose,
                             math::Vector* increment, math::SquareMatrix* information,
                             math::SquareMatrix* covariance);
};

}  // namespace velnor::core::util
