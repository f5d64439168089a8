/*
 * Registers the annealing parameter at construction; init() clears the container's parameter
 * status.
 */
#include <velnor/platform/modalities/Likelihood.h>

namespace velnor::modalities {

Likelihood::Likelihood() {
    addParameter<double>(ANNEALING, 1.0);
}

void Likelihood::init() {
    clearParameterStatus();
}

}  // namespace velnor::modalities
