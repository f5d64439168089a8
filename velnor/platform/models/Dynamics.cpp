/*
 * Draws start poses and random-walk steps, both as an increment in mStep that the pose then
 * applies. setNoiseCovariance() factors the covariance in advance, which leaves propagate() one
 * matrix-vector product per step. Both kinds of draw share the generator and mStep, so calls on
 * one object must not overlap.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include <velnor/platform/models/Dynamics.h>

namespace velnor::models {

Dynamics::Dynamics(core::cvdata::Pose& pose)
    : mInitialCentre(pose.dimension()),
      mInitialRange(pose.dof()),
      mCovariance(pose.dof()),
      mNoiseAxes(pose.dof()),
      mUnitNoise(pose.dof()),
      mStep(pose.dof()) {
    pose.getData(mInitialCentre);
}

void Dynamics::seed(unsigned int value) {
    mGenerator.seed(value);
    // The distribution may hold a spare value from its last draw, which would make equal seeds
    // give different sequences.
    mNormal.reset();
}

void Dynamics::setNoiseCovariance(const math::SquareMatrix& covariance) {
    mCovariance = covariance;
    math::SquareMatrix axes(covariance.rows());
    math::Vector variances(covariance.rows());
    covariance.eigenDecomposition(axes, variances);
    for (std::size_t axis = 0; axis < axes.rows(); ++axis) {
        // Row `axis` of the eigenvectors becomes a column, scaled by its standard deviation:
        // variance 9 gives length 3. Rounding can turn a zero variance slightly negative, and its
        // root would be NaN.
        for (std::size_t k = 0; k < axes.cols(); ++k) {
            mNoiseAxes(k, axis) = axes(axis, k) * std::sqrt(std::max(variances[axis], 0.0));
        }
    }
}

void Dynamics::initState(core::State* state) {
    std::uniform_real_distribution<double> fraction(-0.5, 0.5);
    for (std::size_t k = 0; k < mStep.dimension(); ++k) {
        // A range of 4 gives offsets from -2 up to 2.
        mStep[k] = mInitialRange[k] * fraction(mGenerator);
    }
    state->resetIncData();
    state->pose()->setData(mInitialCentre);
    state->pose()->setIncData(mStep);
    state->pose()->update();
}

void Dynamics::propagate(core::State* state, bool addNoise, math::Vector* increment,
                         math::SquareMatrix* transition, math::SquareMatrix* noiseCovariance) {
    const std::size_t dof = mStep.dimension();
    // Without noise nothing is drawn, so the generator does not advance.
    std::generate_n(mUnitNoise.data(), dof, [&] { return addNoise ? mNormal(mGenerator) : 0.0; });
    for (std::size_t k = 0; k < dof; ++k) {
        mStep[k] = mFactor * std::inner_product(mNoiseAxes[k], mNoiseAxes[k] + dof, mUnitNoise.data(), 0.0);
    }
    if (increment) {
        *increment = mStep;
    }
    if (transition) {
        transition->setIdentity();
    }
    if (noiseCovariance) {
        // The factor scales deviations, hence its square here: factor 2 gives four times the
        // covariance.
        mCovariance.mult(mFactor * mFactor, *noiseCovariance);
    }
    state->pose()->setIncData(mStep);
    state->pose()->update();
}

}  // namespace velnor::models
