#pragma once

#include <optional>

#include <Eigen/Core>

#include <velnor/math/Transform.h>

namespace velnor::core::cvdata::detail {

/// The camera-from-part transform that projects model points closest to their images, in closed form.
///
/// @param model  four or more points that are not on one line
/// @param rays   their images at unit focal length
/// @return nothing if no solution has all points in front of the camera
std::optional<math::Transform> fitRigidPose(const Eigen::Matrix3Xd& model, const Eigen::Matrix2Xd& rays);

}  // namespace velnor::core::cvdata::detail
