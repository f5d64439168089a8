// The filters that find and thin gradients.

#include <velnor/cvprocess/gpuStdShaders/GRAY2Sobel.h>
#include <velnor/cvprocess/gpuStdShaders/NonMaxSupression.h>

#include "EmbeddedShaders.h"

namespace velnor::cvprocess {

// The base's constructor is told that there is no second source, so this filter is prepared with
// the two-texture prepareExecution().
GRAY2Sobel::GRAY2Sobel() : GpuStdShaders(false) {
    buildProgram("cvprocess/gpuStdShaders/GRAY2Sobel", shaders::kGRAY2SobelFrag);
}

// Only the shader sets this filter apart: false declares one source, and the base's execute() runs
// it unchanged.
NonMaxSupression::NonMaxSupression(Param*) : GpuStdShaders(false) {
    buildProgram("cvprocess/gpuStdShaders/NonMaxSupression", shaders::kNonMaxSupressionFrag);
}

}  // namespace velnor::cvprocess
