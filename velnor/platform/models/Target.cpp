/*
 * Manages the states behind a target's estimate, particles and back buffer. Lists hold shared
 * handles, and one state may sit in several places, so copying a target has to reproduce that
 * sharing as well as the states.
 */
#include <map>
#include <numeric>

#include <velnor/platform/models/ObjModel.h>
#include <velnor/platform/models/Target.h>

namespace velnor::models {

using core::State;
using core::StateList;

namespace {

void resize(StateList& states, std::size_t count, const ObjModel& model) {
    states.resize(count);
    // Only empty slots get a new state; those kept by the resize retain their pose.
    for (auto& state : states) {
        if (!state) {
            state = model.newState();
        }
    }
}

/// Copies states so that handles to one state become handles to one copy.
class StateCopier {
public:
    boost::shared_ptr<State> operator()(const boost::shared_ptr<State>& state) {
        // A first lookup inserts an empty handle, and the reference lets the clone land in the
        // map. A null state stays null.
        boost::shared_ptr<State>& copy = mCopies[state.get()];
        if (state && !copy) {
            copy.reset(state->clone());
        }
        return copy;
    }

    StateList operator()(StateList states) {
        for (auto& state : states) {
            state = (*this)(state);
        }
        return states;
    }

private:
    std::map<const State*, boost::shared_ptr<State>> mCopies;
};

}  // namespace

// The estimate and the first particle are separate states, while mCurrentStates shares the
// estimate's handle.
Target::Target(ObjModel* model, int id)
    : mObjModel(model),
      mID(id),
      mEstimate(model->newState()),
      mStateVec(std::make_unique<StateList>(1, model->newState())),
      mStateAuxVec(std::make_unique<StateList>()),
      mWeights{1.0},
      mCurrentStates{mEstimate},
      mLikelihoods{0.0} {}

Target::Target(const Target& other)
    : mObjModel(other.mObjModel), mID(other.mID), mWeights(other.mWeights), mLikelihoods(other.mLikelihoods) {
    // One copier serves all members; with several, the copied mCurrentStates would no longer refer
    // to the copied estimate or particles.
    StateCopier copy;
    mEstimate = copy(other.mEstimate);
    mStateVec = std::make_unique<StateList>(copy(*other.mStateVec));
    mStateAuxVec = std::make_unique<StateList>(copy(*other.mStateAuxVec));
    mCurrentStates = copy(other.mCurrentStates);
}

void Target::normalizeWeights() {
    const double sum = std::accumulate(mWeights.begin(), mWeights.end(), 0.0);
    // Weights 1 and 3 become 0.25 and 0.75; a zero sum would divide to NaN.
    if (sum > 0.0) {
        for (double& weight : mWeights) {
            weight /= sum;
        }
    }
}

void Target::resizeStateVec(std::size_t count) {
    resize(*mStateVec, count, *mObjModel);
    mWeights.resize(count, 0.0);
}

void Target::resizeStateAuxVec(std::size_t count) {
    resize(*mStateAuxVec, count, *mObjModel);
}

}  // namespace velnor::models
