/*
 * Runs a one-source shader whose kernel is picked by a uniform that each run sets from the
 * parameters.
 */
#include <GL/glew.h>

#include <velnor/cvprocess/gpuStdShaders/Laplacian.h>

#include "EmbeddedShaders.h"

namespace velnor::cvprocess {

Laplacian::Laplacian(Param* param) : GpuStdShaders(false), mParam(param ? *param : Param()) {
    buildProgram("cvprocess/gpuStdShaders/Laplacian", shaders::kLaplacianFrag);
}

void Laplacian::execute() {
    runStages([this] {
        // glUniform1i() acts on the current program, so this has to wait until the init stage has
        // bound it.
        glUniform1i(uniformLocation("kernelType"), mParam.kernelType);
        callDisplayList();
    });
}

}  // namespace velnor::cvprocess
