#pragma once

#include <cstddef>

#include <velnor/core/cvdata/Pose.h>

/// The check of camera indices, which every operation that takes one makes before it changes anything.
namespace velnor::modelprojection::detail {

/// Throws ModelProjectionException unless `cam` is one of `cameraCount` cameras, counted from 0.
void requireCamera(int cam, std::size_t cameraCount);

/// The same against the cameras of a pose's cache: those of the sensor list when the cache was last built,
/// or none before the first build. For the operations that see poses but not the sensor list.
void requireCachedCamera(const core::cvdata::Pose& pose, int cam);

}  // namespace velnor::modelprojection::detail
