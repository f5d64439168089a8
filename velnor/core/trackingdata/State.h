#pragma once

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <velnor/core/cvdata/Pose.h>
#include <velnor/core/trackingdata/TrackingData.h>

namespace velnor::core {

/// One hypothesis about a target: a pose of its own and the derivatives of an autoregressive motion model.
///
/// A state can be packed into one vector in two ways. The *finite* view is the pose's data followed by the
/// derivatives; the *incremental* view has the pose's increment in place of its data. An `order` argument
/// selects the whole view (-1), the pose's block (0) or one derivative (1, 2, ...). Vector sizes and orders
/// are asserted.
class State : public TrackingData {
public:
    /// A state in the neutral pose.
    ///
    /// @param pose   gives the pose class; its values are not kept
    /// @param order  of the motion model: the state has `order` - 1 derivatives
    State(const cvdata::Pose& pose, int order);
    /// The copy has no projection cache.
    State(const State& other);
    /// @pre both states have the same pose class and order
    State& operator=(const State& other);
    State* clone() const override;

    /// The state's own pose, which may be changed in place.
    cvdata::Pose* pose() const { return mPose.get(); }
    int poseDimension() const { return mPose->dimension(); }
    int poseDoF() const { return mPose->dof(); }
    int getMaxOrder() const { return static_cast<int>(mDerivatives.size()) + 1; }
    /// The length of the finite view.
    int stateDimension() const { return poseDimension() + (getMaxOrder() - 1) * poseDoF(); }
    /// The length of the incremental view.
    int stateIncDimension() const { return getMaxOrder() * poseDoF(); }

    void getPoseData(math::Vector& v) const;
    void setPoseData(const math::Vector& v);

    void getStateData(math::Vector& v) const;
    void getStateIncData(math::Vector& v, int order) const;
    void setDataFromVector(const math::Vector& v, int order);
    void setIncDataFromVector(const math::Vector& v, int order);

    /// Zeroes the pose's increment and the derivatives.
    void resetIncData();
    /// Also goes to the neutral pose.
    void resetAll();

private:
    /// Writes `poseBlock` and then the derivatives into `view`.
    void pack(const math::Vector& poseBlock, math::Vector& view) const;
    /// Takes the derivatives from `view`, and returns the `poseBlockSize` values in front of them.
    math::Vector unpack(const math::Vector& view, int poseBlockSize);

    std::unique_ptr<cvdata::Pose> mPose;
    std::vector<math::Vector> mDerivatives;
};

using StateList = std::vector<boost::shared_ptr<State>>;

}  // namespace velnor::core
