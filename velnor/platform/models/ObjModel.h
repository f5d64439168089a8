#pragma once

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <velnor/platform/corebase/ShapeAppearance.h>
#include <velnor/platform/models/Dynamics.h>
#include <velnor/platform/models/Target.h>

namespace velnor::models {

/// A kind of object to track: its shape, its pose class and its dynamics. It must outlive its targets.
class ObjModel {
public:
    /// Throws core::Exception without a shape, or if shape and pose differ in their number of parts.
    ///
    /// @param shape  shared with the caller
    /// @param pose   gives the pose class, and the centre from which the dynamics draws
    /// @param order  of the states' motion model
    ObjModel(boost::shared_ptr<core::cvdata::ShapeAppearance> shape, const core::cvdata::Pose& pose,
             int order = 1);
    ObjModel(const ObjModel&) = delete;
    ObjModel& operator=(const ObjModel&) = delete;

    /// A state of the model's pose class, in the neutral pose.
    boost::shared_ptr<core::State> newState() const;
    /// Appends `count` targets in the neutral pose, with ids that are unique in the process.
    void addNewTargets(unsigned int count, TargetList& targets);

    boost::shared_ptr<core::cvdata::ShapeAppearance> mShapeAppearance;
    boost::shared_ptr<Dynamics> mDynamics;  ///< the application may put its own in its place

private:
    std::unique_ptr<core::cvdata::Pose> mPose;
    int mOrder;
};

/// The application's models. Where it goes with a list of states, model i belongs to state i.
using ModelList = std::vector<ObjModel*>;

}  // namespace velnor::models
