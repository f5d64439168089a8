/*
 * Filters texels with a shader that evaluates a mixture of Gaussians. The constructor compiles the
 * component count and the output mode into the program and looks up the uniform locations once. A
 * run then sends the threshold and the component values from the model and draws. The model is
 * read through a pointer, so edits to its values reach the next run without a rebuild.
 */
#include <GL/glew.h>

#include <iostream>
#include <string>

#include <velnor/cvprocess/gpuStdShaders/ColorGMM.h>
#include <velnor/cvprocess/gpuStdShaders/detail/Mixtures.h>

#include "EmbeddedShaders.h"

namespace velnor::cvprocess {

ColorGMM::ColorGMM(core::cvdata::ColorGMM* model, Param* param)
    : GpuStdShaders(false), mParam(param ? *param : Param()), mModel(model) {
    const int components = mModel->dimension();
    if (components < 1 || components > 3) {
        std::cout << "not yet supported number of Gauss!!" << std::endl;
    }
    // Both settings become preprocessor definitions placed ahead of the source, so changing
    // `mParam.maskOutput` afterwards has no effect on the built program.
    buildProgram("cvprocess/gpuStdShaders/ColorGMM", define("COMPONENTS", components) +
                                                         define("MASK_OUTPUT", mParam.maskOutput ? 1 : 0) +
                                                         shaders::kColorGMMFrag);

    // The shader numbers its uniforms from 1: entry 0 holds the locations of `cov1`, `mean1`,
    // `weight1` and `det1`.
    for (std::size_t k = 0; k < mLocations.size(); ++k) {
        const std::string number = std::to_string(k + 1);
        mLocations[k] = {uniformLocation("cov" + number), uniformLocation("mean" + number),
                         uniformLocation("weight" + number), uniformLocation("det" + number)};
    }
}

void ColorGMM::execute() {
    // Uniform values go to the program in use, so they are set inside the run, and before the draw
    // that reads them.
    runStages([this] {
        glUniform1f(uniformLocation("minP"), static_cast<float>(mModel->minP));
        GlFbo::checkGlErrors("1.CP");
        loadComponents();
        callDisplayList();
    });
}

void ColorGMM::loadComponents() const {
    const auto components = static_cast<std::size_t>(mModel->dimension());
    if (components < 1 || components > mLocations.size()) {
        std::cerr << "not implemented number of mixtures" << std::endl;
        return;
    }
    for (std::size_t k = 0; k < components; ++k) {
        const core::cvdata::GM& component = *mModel->mixture[k];
        // The 2 x 2 inverse covariance travels as one vector of four floats.
        glUniform4fv(mLocations[k].cov, 1, detail::inverseCovarianceOf(component).data());
        glUniform2fv(mLocations[k].mean, 1, detail::meanOf(component).data());
        glUniform1f(mLocations[k].weight, component.weight);
        glUniform1f(mLocations[k].det, component.det);
    }
}

}  // namespace velnor::cvprocess
