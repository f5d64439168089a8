/*
 * Moves and weighs particles in annealed layers, then turns the clusters of the first target's
 * particles into new targets. initialize() has to run first: it draws the particles and sizes the
 * weights and buffers that the later steps check for. Within a layer, weights go from each
 * target's likelihood slot to its mWeights, and those of the first target pass through
 * mDetectorWeights into mParticleWeights. The clustering reads these by particle index, so the
 * order of particles and weights must stay the same from the last weighing on. Steps that change
 * states call warpUpdate() on them before they are used again.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include <boost/make_shared.hpp>

#include <velnor/detector/ParticleDetector.h>

namespace velnor::detector {

using core::StateList;
using core::cvdata::Image;
using core::cvdata::Pose;
using models::Target;
using models::TargetList;

namespace {

constexpr int kAllCameras = -1;
constexpr double kAnnealingRate = 0.7;
constexpr double kMeanShiftEpsilon = 0.001;
constexpr int kMeanShiftIterations = 100;
constexpr const char* kNotInitialized = "ERROR: The targets have not been initialized by this detector!";

Target& firstOf(const TargetList& targets) {
    if (targets.empty()) {
        throw DetectorException("ERROR: No target has been provided to this detector!");
    }
    return *targets.front();
}

/// Throws unless every target has at least `count` particles, with their weights, back buffer and slots.
void requireParticles(const TargetList& targets, std::size_t count) {
    // evaluate() indexes all targets with one particle number and uses slot 0 of the states and
    // likelihoods, and resample() swaps the two state lists. A count of 0 checks just that each
    // target's own lists fit together.
    for (const auto& target : targets) {
        const std::size_t own = target->mStateVec->size();
        if (own < count || target->mWeights.size() != own || target->mStateAuxVec->size() != own ||
            target->mCurrentStates.empty() || target->mLikelihoods.empty()) {
            throw DetectorException(kNotInitialized);
        }
    }
}

/// Throws for a configuration that the filter or the clustering cannot run with.
void requireRunnable(const ParticleDetector::Param& param) {
    if (param.nParticles < 0) {
        throw DetectorException("ERROR: The number of particles is negative!");
    }
    // The clustering divides squared distances by the squared bandwidth.
    if (!(param.msBandwidth > 0.0) || !std::isnormal(param.msBandwidth * param.msBandwidth)) {
        // A bandwidth that is not a number ends here too, as it fails the first comparison. 1e200
        // passes that one, but its square overflows to infinity, which is not normal.
        throw DetectorException(
            "ERROR: The mean-shift bandwidth is not positive, or too small or large to be squared!");
    }
}

void setEqualWeights(std::vector<double>& weights, std::size_t count) {
    // The check avoids a division by zero and leaves an empty list for a count of 0.
    weights.assign(count, count > 0 ? 1.0 / static_cast<double>(count) : 0.0);
}

/// Fills the back buffer with copies of the particles, each about as often as its weight says.
void selectIntoBackBuffer(Target& target) {
    // The states are assigned by value into the existing back buffer, so a particle chosen twice
    // becomes two states that can diffuse apart.
    const StateList& particles = *target.mStateVec;
    const std::size_t count = particles.size();
    std::vector<double> cumulative(count);
    std::partial_sum(target.mWeights.begin(), target.mWeights.end(), cumulative.begin());
    std::size_t chosen = 0;
    for (std::size_t slot = 0; slot < count; ++slot) {
        // The thresholds lie strictly between 0 and 1. With weights 0.7, 0.2 and 0.1 they are
        // 0.25, 0.5 and 0.75, against sums of 0.7, 0.9 and 1, so particles 0, 0 and 1 are chosen.
        const double threshold = static_cast<double>(slot + 1) / static_cast<double>(count + 1);
        // Thresholds and sums both rise, so `chosen` never has to go back. The second condition
        // keeps it in range when the sum ends below the threshold.
        while (threshold > cumulative[chosen] && chosen + 1 < count) {
            ++chosen;
        }
        *(*target.mStateAuxVec)[slot] = *particles[chosen];
    }
}

/// The pose data of the first `count` particles, as columns.
math::Matrix poseColumns(const Target& target, std::size_t count) {
    math::Matrix columns(target.mEstimate->poseDoF(), count);
    for (std::size_t i = 0; i < count; ++i) {
        Pose& pose = *(*target.mStateVec)[i]->pose();
        // mData is read directly below, so a pose whose data is marked stale has to be refreshed
        // first.
        if (pose.getUpdateFlag() == Pose::DATA_STALE) {
            pose.refreshData();
        }
        columns.setColumnSlice(pose.mData, i);
    }
    return columns;
}

}  // namespace

ParticleDetector::ParticleDetector(modalities::Likelihood* likelihood, modelprojection::Warp* warp,
                                   int /*cameraIndex*/, models::ModelList& models, Param* param)
    : Detector(models), mParam(param ? *param : Param()), mWarp(warp) {
    if (!likelihood) {
        throw DetectorException("ERROR: No likelihood has been provided to this detector!");
    }
    requireRunnable(mParam);
    mLikelihood = likelihood;
    // This one instance is the mImplicitInstances.front() that evaluate() weighs with and the
    // filter anneals.
    Detector::addImplicitLikelihoodInstances(1);
}

int ParticleDetector::initialize(TargetList& targets) {
    const int dof = firstOf(targets).mEstimate->poseDoF();
    // Checked before the dynamics are touched, so a range of the wrong size changes nothing.
    if (static_cast<int>(mParam.initRange.size()) != dof) {
        throw DetectorException(
            "ERROR: size of uniform initial range values is different from the pose size!");
    }
    // The dynamics must be set up before drawParticles(), whose initState() calls draw from them.
    models::Dynamics& dynamics = *firstModel().mDynamics;
    dynamics.setFactor(1.0);
    setNoiseCovariance(dof);
    dynamics.setInitialRange(math::Vector(mParam.initRange));

    // This length is the number of particles that clusterParticles() will read, and the least that
    // requireInitialized() accepts in the first target.
    setEqualWeights(mParticleWeights, mParam.nParticles);
    for (const auto& target : targets) {
        drawParticles(*target);
    }
    mInitialized = true;
    return 0;
}

void ParticleDetector::detect(const Image& image, const TargetList& in, TargetList& io) {
    requireInitialized(in);
    annealedParticleFilter(image, io);
    TargetList copies;
    for (const auto& target : in) {
        // Copied after the filter, so that targets shared by `in` and `io` bring their filtered
        // particles. The separate list also survives when clusterParticles() clears `io`.
        copies.push_back(boost::make_shared<Target>(*target));
    }
    clusterParticles(copies, &io);
}

void ParticleDetector::annealedParticleFilter(const Image& /*image*/, TargetList& targets) {
    requireInitialized(targets);
    requireParticles(targets, targets.front()->mStateVec->size());
    // Set again on each call because the dynamics belong to the model, where the noise may have
    // been changed since initialize().
    setNoiseCovariance(targets.front()->mEstimate->poseDoF());

    double annealing = 1.0;
    for (int layer = 1; layer <= mParam.nLayers; ++layer) {
        for (const auto& target : targets) {
            diffuse(*target);
        }
        evaluate(targets);
        takeDetectorWeights();
        annealing *= kAnnealingRate;
        // Set after the weighing, so it takes effect in the next layer: layer 2 weighs with 0.7,
        // layer 3 with 0.49, layer 4 with 0.343.
        mImplicitInstances.front()->setParameter<double>(modalities::Likelihood::ANNEALING, annealing);
        // Resampling after the last layer would reorder the particles, and mParticleWeights would
        // no longer match them by index.
        if (layer < mParam.nLayers) {
            resample(targets);
        }
    }
}

void ParticleDetector::resample(TargetList& targets) {
    // Checks all targets before the first is changed, so a failure does not leave the list half
    // resampled.
    requireParticles(targets, 0);
    for (const auto& target : targets) {
        selectIntoBackBuffer(*target);
        // A particle's weight is now expressed by its number of copies; keeping the old weights
        // would count it twice.
        setEqualWeights(target->mWeights, target->mStateVec->size());
        // The chosen copies become the particles, and the old ones serve as the next back buffer
        // without a new allocation.
        std::swap(target->mStateVec, target->mStateAuxVec);
        mWarp->warpUpdate(*target->mStateVec, kAllCameras);
    }
}

void ParticleDetector::clusterParticles(TargetList& src, TargetList* out) {
    requireInitialized(src);
    models::ObjModel& model = firstModel();

    // The number of weights also sets the number of columns, so particles of the first target
    // beyond it are left out.
    const math::Vector weights(mParticleWeights);
    std::vector<math::Vector*> modes;
    std::vector<int> labels;
    const int count = math::CV::meanShiftClustering(poseColumns(*src.front(), weights.dimension()), modes,
                                                    labels, mParam.msBandwidth, mParam.msKernelType,
                                                    kMeanShiftEpsilon, kMeanShiftIterations, &weights, false);
    // The modes arrive as raw pointers. Owning them at once frees them even if a later call
    // throws.
    const std::vector<std::unique_ptr<math::Vector>> centres(modes.begin(), modes.end());

    // Cleared after the clustering, so that an exception there leaves the list as it was. Starting
    // from empty also makes target k match mode k.
    out->clear();
    model.addNewTargets(count, *out);
    for (int k = 0; k < count; ++k) {
        core::State& estimate = *(*out)[k]->mEstimate;
        estimate.setPoseData(*centres[k]);
        mWarp->warpUpdate(estimate, kAllCameras);
    }
}

models::ObjModel& ParticleDetector::firstModel() const {
    if (mObjModels.empty()) {
        throw DetectorException("ERROR: No object model has been provided to this detector!");
    }
    return *mObjModels.front();
}

void ParticleDetector::requireInitialized(const TargetList& targets) const {
    // The size test alone would pass before initialize(), when mParticleWeights is still empty,
    // hence the flag. firstOf() rejects an empty list first.
    if (firstOf(targets).mStateVec->size() < mParticleWeights.size() || !mInitialized) {
        throw DetectorException(kNotInitialized);
    }
}

// Puts the same variance on every diagonal entry: a variance of 4 means a standard deviation of 2
// per degree of freedom.
void ParticleDetector::setNoiseCovariance(int dof) const {
    math::SquareMatrix covariance(dof);
    for (int k = 0; k < dof; ++k) {
        covariance(k, k) = mParam.noiseVariance;
    }
    firstModel().mDynamics->setNoiseCovariance(covariance);
}

void ParticleDetector::drawParticles(Target& target) const {
    if (mParam.nParticles != 0) {
        target.resizeStateVec(mParam.nParticles);
    }
    const StateList& particles = *target.mStateVec;
    // Sized from the particles and not from nParticles, which may be 0 while the target keeps its
    // own number.
    target.resizeStateAuxVec(particles.size());
    // One slot is enough, because evaluate() presents a single particle of each target at a time.
    target.mCurrentStates.assign(1, nullptr);
    target.mLikelihoods.assign(1, 0.0);
    for (const auto& particle : particles) {
        target.mObjModel->mDynamics->initState(particle.get());
    }
    setEqualWeights(target.mWeights, particles.size());
    mWarp->warpUpdate(particles, kAllCameras);
    mWarp->warpUpdate(*target.mEstimate, kAllCameras);
}

void ParticleDetector::diffuse(Target& target) const {
    for (const auto& particle : *target.mStateVec) {
        target.mObjModel->mDynamics->propagate(particle.get(), true, nullptr, nullptr, nullptr);
    }
    mWarp->warpUpdate(*target.mStateVec, kAllCameras);
}

/// One particle index at a time across all targets, so that the likelihood sees them together.
void ParticleDetector::evaluate(TargetList& targets) {
    // The first target's count holds for all; annealedParticleFilter() has checked that none has
    // fewer particles.
    const std::size_t count = targets.front()->mStateVec->size();
    for (std::size_t j = 0; j < count; ++j) {
        for (const auto& target : targets) {
            target->mCurrentStates[0] = (*target->mStateVec)[j];
        }
        mImplicitInstances.front()->implicitModel(targets, 0);
        // Slot 0 is reused for the next particle, so the likelihoods must be saved before j
        // advances.
        for (const auto& target : targets) {
            target->mWeights[j] = target->mLikelihoods[0];
        }
    }
    for (const auto& target : targets) {
        target->normalizeWeights();
    }
    *mDetectorWeights = targets.front()->mWeights;
}

void ParticleDetector::takeDetectorWeights() {
    // The lists can differ in length: with 500 detector weights and room for 300, the first 300
    // are taken.
    std::copy_n(mDetectorWeights->begin(), std::min(mDetectorWeights->size(), mParticleWeights.size()),
                mParticleWeights.begin());
    // A shortened list no longer sums to 1, so it is scaled again: 0.2 and 0.2 become 0.5 and 0.5.
    // A sum of 0 leaves the weights alone instead of dividing by it.
    const double sum = std::accumulate(mParticleWeights.begin(), mParticleWeights.end(), 0.0);
    if (sum > 0.0) {
        for (double& weight : mParticleWeights) {
            weight /= sum;
        }
    }
}

}  // namespace velnor::detector
