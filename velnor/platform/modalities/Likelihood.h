#pragma once

#include <velnor/core/util/ParameterContainer.h>
#include <velnor/platform/models/Target.h>

namespace velnor::modalities {

/// How well a state explains what the cameras see. The application implements it, and gives it the images.
class Likelihood : public core::util::ParameterContainer {
public:
    enum Parameter : unsigned int {
        /// double, 1 at first. The particle detector lowers it from layer to layer; the lower it is, the more
        /// sharply the likelihood should peak.
        ANNEALING = ONLINE
    };

    Likelihood();

    void init() override;

    /// For every target, evaluates `mCurrentStates[slot]` and leaves a finite value that is not negative in
    /// `mLikelihoods[slot]`. The states are ready to be projected into every camera.
    virtual void implicitModel(models::TargetList& targets, int slot) = 0;

    /// @name For a likelihood that allocates its buffers in advance
    /// @{

    /// Announces the number of measurements per target.
    virtual void resizeImplicitMeasurements(int /*count*/) {}
    /// Announces the most targets that one evaluation will get.
    virtual void setMaxNoTargets(unsigned int /*count*/) {}
    /// @}
};

}  // namespace velnor::modalities
