#pragma once

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <velnor/core/trackingdata/State.h>

namespace velnor::models {

class ObjModel;

/// One tracked object: its estimate and its weighted hypotheses, the particles.
class Target {
public:
    /// A target with one particle of weight 1, whose one current state is its estimate.
    Target(ObjModel* model, int id);
    /// Copies every state deeply; the copies have no projection cache.
    Target(const Target& other);
    Target& operator=(const Target&) = delete;

    /// Scales the weights to sum 1; leaves them as they are if their sum is not positive.
    void normalizeWeights();
    /// Sets the number of particles and weights. New particles have the neutral pose and weight 0.
    void resizeStateVec(std::size_t count);
    /// Sets the number of states in the back buffer.
    void resizeStateAuxVec(std::size_t count);

    ObjModel* mObjModel;  ///< not owned
    int mID;
    boost::shared_ptr<core::State> mEstimate;
    std::unique_ptr<core::StateList> mStateVec;     ///< the particles
    std::unique_ptr<core::StateList> mStateAuxVec;  ///< back buffer, exchanged with mStateVec by resampling
    std::vector<double> mWeights;                   ///< one per particle
    core::StateList mCurrentStates;                 ///< handles of the states being evaluated or drawn
    std::vector<double> mLikelihoods;               ///< one per current state
};

using TargetList = std::vector<boost::shared_ptr<Target>>;

}  // namespace velnor::models
