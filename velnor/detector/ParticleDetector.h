#pragma once

#include <vector>

#include <velnor/core/cvdata/Image.h>
#include <velnor/detector/DetectorException.h>
#include <velnor/math/MeanShift.h>
#include <velnor/modelprojection/Warp.h>
#include <velnor/platform/detectorbase/Detector.h>

namespace velnor::detector {

/// Searches with an annealed particle filter, and makes a target of every cluster of the weighted particles.
///
/// The search runs on targets that serve as carriers of particles; the application keeps them, because a
/// detection replaces them in its list:
///
///     model.addNewTargets(1, carriers);
///     detector.initialize(carriers);
///     TargetList found = carriers;
///     detector.detect(image, carriers, found);
///
/// The new targets belong to the first model, whose poses must have one parameter per degree of freedom. An
/// empty list of targets or models, and targets that initialize() has not prepared, throw DetectorException
/// before anything is changed.
class ParticleDetector : public Detector {
public:
    struct Param {
        int reservedCount = 10;  ///< has no effect
        /// Per target. With 0 every target keeps its own number, and no particle is clustered.
        /// Objects compete for the particles, so allow a few hundred for each one expected.
        int nParticles = 300;
        std::vector<double> initRange;  ///< per degree of freedom, the full width of the first spread
        double noiseVariance = 0.0;     ///< of one layer's diffusion, in every degree of freedom
        double reservedValue = 5.0;     ///< has no effect
        /// Below 1, detect() clusters the particles as they are, with the weights that the last layer left,
        /// or equal ones after initialize().
        int nLayers = 10;
        double msBandwidth = 30.0;  ///< of the clustering, in the units of the pose data
        math::CV::MSKernelType msKernelType = math::CV::MS_GAUSSIAN;
    };

    /// Throws DetectorException without a likelihood, for a negative number of particles, or for a bandwidth
    /// that is not positive or whose square is no normal double (about 1.5e-154 to 1.3e154).
    ///
    /// @param likelihood   weighs the particles; not owned
    /// @param warp         not owned
    /// @param cameraIndex  has no effect: states are prepared for all cameras
    /// @param models       must outlive the detector
    /// @param param        copied; null for the defaults
    ParticleDetector(modalities::Likelihood* likelihood, modelprojection::Warp* warp, int cameraIndex,
                     models::ModelList& models, Param* param);

    /// Gives range and noise to the first model's dynamics, and draws every target's particles anew from the
    /// dynamics of its own model. Throws DetectorException if the range does not fit the first target's pose.
    /// @return 0
    int initialize(models::TargetList& targets);

    /// Filters the particles of `io`, then clusters those of the first target of `in`, which should be the
    /// same target. `io` ends with the new targets alone, the heaviest first and ready to be projected.
    virtual void detect(const core::cvdata::Image& image, const models::TargetList& in,
                        models::TargetList& io);

    /// In each layer: diffuses, weighs, lowers Likelihood::ANNEALING to 0.7 to the power of the layer and,
    /// but for the last layer, resamples. The first layer runs with the value that the likelihood has, which
    /// is what the last call left unless the application resets it. `image` is not read.
    void annealedParticleFilter(const core::cvdata::Image& image, models::TargetList& targets);

    /// Draws every target's particles from their weights, at evenly spaced thresholds without randomness.
    void resample(models::TargetList& targets);

    /// Replaces `*out` by one target per mode of the first target's particles, as the filter last weighed
    /// them.
    void clusterParticles(models::TargetList& src, models::TargetList* out);

protected:
    std::vector<double> mParticleWeights;  ///< of the clustering, one per particle index
    Param mParam;

private:
    models::ObjModel& firstModel() const;
    void requireInitialized(const models::TargetList& targets) const;
    void setNoiseCovariance(int dof) const;
    void drawParticles(models::Target& target) const;
    void diffuse(models::Target& target) const;
    void evaluate(models::TargetList& targets);
    void takeDetectorWeights();

    modelprojection::Warp* mWarp;
    bool mInitialized = false;
};

}  // namespace velnor::detector
