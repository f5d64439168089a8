/*
 * Passes sizes on to the likelihood, if there is one, and lists it repeatedly as instances.
 */
#include <velnor/platform/detectorbase/Detector.h>

namespace velnor::detector {

void Detector::resizeImplicitMeasurements(int count) {
    if (mLikelihood) {
        mLikelihood->resizeImplicitMeasurements(count);
    }
}

void Detector::addImplicitLikelihoodInstances(unsigned int count) {
    if (mLikelihood) {
        // Calls add up: counts 2 and then 3 leave five copies of one pointer.
        mImplicitInstances.insert(mImplicitInstances.end(), count, mLikelihood);
    }
}

void Detector::setMaxNoTargets(unsigned int count) {
    if (mLikelihood) {
        mLikelihood->setMaxNoTargets(count);
    }
}

}  // namespace velnor::detector
