/*
 * Converts between a state and flat vectors. The pose holds its own data and increment, while the
 * derivatives live here; pack() and unpack() join and split the two for the whole views. Callers
 * supply output vectors of the right length.
 */
#include <algorithm>

#include <velnor/core/trackingdata/State.h>

namespace velnor::core {

namespace {

// Used only inside assertions, so it would otherwise count as unused in builds without them. The
// int result compares with the dimensions without mixing signs.
[[maybe_unused]] int length(const math::Vector& v) {
    return static_cast<int>(v.dimension());
}

}  // namespace

// Order 3 gives two derivatives. Orders below 1 are treated as 1, which gives none and keeps the
// count from going negative. The clone brings the values of `pose` along, so resetAll() has to
// discard them.
State::State(const cvdata::Pose& pose, int order)
    : TrackingData(0.0), mPose(pose.clone()), mDerivatives(std::max(order, 1) - 1, math::Vector(pose.dof())) {
    resetAll();
}

State::State(const State& other)
    : TrackingData(other), mPose(other.mPose->clone()), mDerivatives(other.mDerivatives) {}

State& State::operator=(const State& other) {
    if (this != &other) {
        assert(poseDimension() == other.poseDimension() && stateIncDimension() == other.stateIncDimension() &&
               "ERROR: cannot assign states of different types!");
        // Assigns into the existing pose object instead of replacing it, so pointers handed out by
        // pose() stay valid.
        mPose->assign(*other.mPose);
        mDerivatives = other.mDerivatives;
        TrackingData::operator=(other);
    }
    return *this;
}

State* State::clone() const {
    return new State(*this);
}

void State::getPoseData(math::Vector& v) const {
    assert(length(v) == poseDimension() && "ERROR: finite state dimension does not match the input vector!");
    mPose->getData(v);
}

void State::setPoseData(const math::Vector& v) {
    assert(length(v) == poseDimension() && "ERROR: finite state dimension does not match the input vector!");
    mPose->setData(v);
}

void State::getStateData(math::Vector& v) const {
    assert(length(v) == stateDimension() && "ERROR: finite state dimension does not match the input vector!");
    math::Vector data(poseDimension());
    mPose->getData(data);
    // With a pose of 7 values, 6 degrees of freedom and order 3, the view has 7 + 2 * 6 = 19
    // elements; the incremental view has 3 * 6 = 18.
    pack(data, v);
}

void State::getStateIncData(math::Vector& v, int order) const {
    assert(order >= -1 && order < getMaxOrder() && "ERROR: too high AR order for this state!");
    assert(length(v) == (order == -1 ? stateIncDimension() : poseDoF()) &&
           "ERROR: incremental state dimension does not match the input vector!");
    if (order == -1) {
        math::Vector increment(poseDoF());
        mPose->getIncData(increment);
        pack(increment, v);
    } else if (order == 0) {
        mPose->getIncData(v);
    } else {
        // Order 1 is the first derivative, at index 0. Derivatives are the same in both views, so
        // only the pose's block differs between the finite and incremental methods.
        v = mDerivatives[order - 1];
    }
}

void State::setDataFromVector(const math::Vector& v, int order) {
    assert(order >= -1 && order < getMaxOrder() && "ERROR: too high AR order for this state!");
    if (order == -1) {
        assert(length(v) == stateDimension() && "ERROR: state dimension does not match the input vector!");
        // unpack() stores the derivatives as a side effect and returns the pose's block, so this
        // one line updates the whole state.
        mPose->setData(unpack(v, poseDimension()));
    } else if (order == 0) {
        assert(length(v) == poseDimension() && "ERROR: state dimension does not match the input vector!");
        mPose->setData(v);
    } else {
        assert(length(v) == poseDoF() && "ERROR: state dimension does not match the input vector!");
        mDerivatives[order - 1] = v;
    }
}

void State::setIncDataFromVector(const math::Vector& v, int order) {
    assert(order >= -1 && order < getMaxOrder() && "ERROR: too high AR order for this state!");
    assert(length(v) == (order == -1 ? stateIncDimension() : poseDoF()) &&
           "ERROR: incremental state dimension does not match the input vector!");
    if (order == -1) {
        // The pose's block is poseDoF() long here, not poseDimension(), which also shifts where
        // the derivatives start.
        mPose->setIncData(unpack(v, poseDoF()));
    } else if (order == 0) {
        mPose->setIncData(v);
    } else {
        mDerivatives[order - 1] = v;
    }
}

void State::resetIncData() {
    mPose->resetInc();
    for (math::Vector& derivative : mDerivatives) {
        derivative.fill(0.0);
    }
}

void State::resetAll() {
    mPose->reset();
    resetIncData();
}

// Each copy returns the position after its last element, where the next block starts. `view` is
// not resized, so it must already hold all blocks.
void State::pack(const math::Vector& poseBlock, math::Vector& view) const {
    double* next = std::copy_n(poseBlock.data(), poseBlock.size(), view.data());
    for (const math::Vector& derivative : mDerivatives) {
        next = std::copy_n(derivative.data(), derivative.size(), next);
    }
}

// The derivatives keep their sizes and determine how much is read. With a pose block of 7 and 6
// degrees of freedom, the first comes from elements 7 to 12 and the second from 13 to 18.
math::Vector State::unpack(const math::Vector& view, int poseBlockSize) {
    math::Vector poseBlock(poseBlockSize);
    std::copy_n(view.data(), poseBlockSize, poseBlock.data());
    const double* next = view.data() + poseBlockSize;
    for (math::Vector& derivative : mDerivatives) {
        std::copy_n(next, derivative.size(), derivative.data());
        next += derivative.size();
    }
    return poseBlock;
}

}  // namespace velnor::core
