#pragma once

#include <random>

#include <velnor/core/trackingdata/State.h>

namespace velnor::models {

/// How the states of a model start and move: drawn from a uniform box, then a Gaussian random walk.
///
/// Ranges and noise are in the units of the pose's increment, and are zero until they are set. A vector or
/// matrix of another size than the pose's throws std::invalid_argument.
class Dynamics {
public:
    /// @param pose  gives the sizes, and with its data the first centre of the box
    explicit Dynamics(core::cvdata::Pose& pose);
    virtual ~Dynamics() = default;

    /// Restarts the random generator. New objects all start from the same seed.
    void seed(unsigned int value);
    /// Scales the standard deviation of the noise; 1 at first.
    void setFactor(double factor) { mFactor = factor; }
    /// The covariance of one step; symmetric and positive semi-definite.
    void setNoiseCovariance(const math::SquareMatrix& covariance);
    /// The centre of the box, as pose data.
    void setInitialCentre(const math::Vector& poseData) { mInitialCentre = poseData; }
    /// The full width of the box along each degree of freedom: it reaches half of that to either side.
    void setInitialRange(const math::Vector& range) { mInitialRange = range; }

    /// Draws a pose from the box and zeroes the state's derivatives.
    virtual void initState(core::State* state);

    /// Moves a state one step. The three outputs may be null.
    ///
    /// @param state            moved in place
    /// @param addNoise         false predicts the mean, which for a random walk is where the state is
    /// @param increment        receives the increment that was applied
    /// @param transition       receives the derivative of the new pose by the old one
    /// @param noiseCovariance  receives the covariance of the step, with the factor
    virtual void propagate(core::State* state, bool addNoise, math::Vector* increment,
                           math::SquareMatrix* transition, math::SquareMatrix* noiseCovariance);

private:
    std::mt19937 mGenerator;
    std::normal_distribution<double> mNormal;
    double mFactor = 1.0;
    math::Vector mInitialCentre;
    math::Vector mInitialRange;
    math::SquareMatrix mCovariance;
    math::SquareMatrix mNoiseAxes;  ///< A with A A' = mCovariance
    math::Vector mUnitNoise;        ///< scratch, so that a step allocates nothing
    math::Vector mStep;             ///< scratch
};

}  // namespace velnor::models
