/*
 * Makes the states and targets of one kind of object from its own clone of the pose, so later
 * changes to the caller's pose do not reach them.
 */
#include <utility>

#include <boost/make_shared.hpp>

#include <velnor/core/Exception.h>
#include <velnor/platform/models/ObjModel.h>

namespace velnor::models {

ObjModel::ObjModel(boost::shared_ptr<core::cvdata::ShapeAppearance> shape, const core::cvdata::Pose& pose,
                   int order)
    : mShapeAppearance(std::move(shape)), mPose(pose.clone()), mOrder(order) {
    // The null test must come first, as the part count is read through the pointer.
    if (!mShapeAppearance || mShapeAppearance->mPartCount != pose.mNumParts) {
        throw core::Exception(
            "ERROR: An object model needs a shape and a pose with the same number of parts!");
    }
    mDynamics = boost::make_shared<Dynamics>(*mPose);
}

boost::shared_ptr<core::State> ObjModel::newState() const {
    return boost::make_shared<core::State>(*mPose, mOrder);
}

void ObjModel::addNewTargets(unsigned int count, TargetList& targets) {
    // Shared by all models: three targets from one and then two from another get ids 0 to 2 and 3
    // to 4.
    static int nextId = 0;
    for (unsigned int i = 0; i < count; ++i) {
        targets.push_back(boost::make_shared<Target>(this, nextId++));
    }
}

}  // namespace velnor::models
