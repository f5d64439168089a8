// The filters for mask arithmetic.

#include <velnor/cvprocess/gpuStdShaders/And.h>
#include <velnor/cvprocess/gpuStdShaders/Classify.h>
#include <velnor/cvprocess/gpuStdShaders/Not.h>
#include <velnor/cvprocess/gpuStdShaders/Or.h>
#include <velnor/cvprocess/gpuStdShaders/Subtract.h>
#include <velnor/cvprocess/gpuStdShaders/Xor.h>

#include "EmbeddedShaders.h"

namespace velnor::cvprocess {

// True declares a second source, so this filter is prepared with the three-texture
// prepareExecution().
And::And() : GpuStdShaders(true) {
    buildProgram("cvprocess/gpuStdShaders/And", shaders::kAndFrag);
}

Or::Or(Param*) : GpuStdShaders(true) {
    buildProgram("cvprocess/gpuStdShaders/Or", shaders::kOrFrag);
}

// The one filter here with a single source.
Not::Not(Param*) : GpuStdShaders(false) {
    buildProgram("cvprocess/gpuStdShaders/Not", shaders::kNotFrag);
}

Subtract::Subtract() : GpuStdShaders(true) {
    buildProgram("cvprocess/gpuStdShaders/Subtract", shaders::kSubtractFrag);
}

// The order of the sources matters, unlike for Subtract: with 0.2 in all channels of the first and
// 0.7 in the second the result is 0.5, and the other way round it is 0. Xor compiles the same
// source, so a change to that shader changes both filters.
Classify::Classify() : GpuStdShaders(true) {
    buildProgram("cvprocess/gpuStdShaders/Classify", shaders::kClippedDifferenceFrag);
}

Xor::Xor() : GpuStdShaders(true) {
    buildProgram("cvprocess/gpuStdShaders/Xor", shaders::kClippedDifferenceFrag);
}

}  // namespace velnor::cvprocess
