#pragma once

#include <memory>
#include <vector>

#include <velnor/platform/modalities/Likelihood.h>
#include <velnor/platform/models/ObjModel.h>

namespace velnor::detector {

/// Base of the detectors: the models whose targets they create, and the likelihood of those that use one.
///
/// In a detector without a likelihood the three operations have no effect.
class Detector {
public:
    /// Keeps the address of the list, which must outlive the detector.
    explicit Detector(models::ModelList& models) : mObjModels(models) {}
    Detector(const Detector&) = delete;
    Detector& operator=(const Detector&) = delete;
    virtual ~Detector() = default;

    /// Tells the likelihood the number of measurements per target.
    virtual void resizeImplicitMeasurements(int count);
    /// Appends `count` instances. Evaluations run one after another, so every instance is the application's
    /// own likelihood, and sees the image and the parameters that the application gives it later.
    virtual void addImplicitLikelihoodInstances(unsigned int count);
    /// Tells the likelihood the most targets that it will have to evaluate at once.
    virtual void setMaxNoTargets(unsigned int count);

protected:
    models::ModelList& mObjModels;
    modalities::Likelihood* mLikelihood = nullptr;            ///< not owned
    std::vector<modalities::Likelihood*> mImplicitInstances;  ///< not owned
    /// The particle weights of the first target, as the last evaluation left them.
    std::unique_ptr<std::vector<double>> mDetectorWeights = std::make_unique<std::vector<double>>();
};

}  // namespace velnor::detector
