/*
 * Classifies texels against several Gaussian mixtures in a single shader pass. The constructor
 * checks the models and fixes the shader's array sizes from them. Each run uploads one uniform
 * structure per model and then draws, so changed model values count from the next run on, while
 * the array sizes stay as built.
 */
#include <GL/glew.h>

#include <algorithm>
#include <cassert>
#include <string>

#include <velnor/core/Exception.h>
#include <velnor/cvprocess/gpuStdShaders/ColorGMM2.h>
#include <velnor/cvprocess/gpuStdShaders/detail/Mixtures.h>

#include "EmbeddedShaders.h"

namespace velnor::cvprocess {

ColorGMM2::ColorGMM2(std::vector<core::cvdata::ColorGMM*>& gmms) : GpuStdShaders(false), gmms(gmms) {
    const auto isEmpty = [](const core::cvdata::ColorGMM* model) { return model->mixture.empty(); };
    // This check comes first because the code below dereferences `gmms[0]->mixture[0]`, and later
    // `mixture[0]` of each model.
    if (gmms.empty() || std::any_of(gmms.begin(), gmms.end(), isEmpty)) {
        throw core::Exception("ERROR: ColorGMM2 needs at least one model, and a component in each!");
    }
    // Read only by assertions, which vanish under NDEBUG; the attribute keeps such a build free of
    // a warning.
    [[maybe_unused]] const unsigned int dim = gmms[0]->mixture[0]->dimension;
    for (const core::cvdata::ColorGMM* model : gmms) {
        assert(model->mixture[0]->dimension == dim && "DIFFERENT DIMENSION IN THE GMMs... PLEASE CHECK");
        // The largest model sets the array length for all: models with 2, 5 and 3 components give
        // MAX_MIXTURES 5.
        mMaxMixtures = std::max(mMaxMixtures, model->dimension());
    }
    assert(dim <= 4 && "CHECK DIMENSIONS");
    assert(dim == 2 && " NOT IMPLEMENTED YET");
    assert(mMaxMixtures < 10 && "not supported number of mixtures");
    assert(gmms.size() < 12 && "not supported number of gmms!");

    const std::string sizes =
        define("CLASSES", static_cast<int>(gmms.size())) + define("MAX_MIXTURES", mMaxMixtures);
    buildProgram("cvprocess/gpuStdShaders/ColorGMM2", sizes + shaders::kColorGMM2Frag);
}

void ColorGMM2::execute() {
    runStages([this] {
        glUniform1i(uniformLocation("nOfClasses"), static_cast<GLint>(gmms.size()));
        for (std::size_t j = 0; j < gmms.size(); ++j) {
            loadClass(j);
        }
        callDisplayList();
    });
}

void ColorGMM2::loadClass(std::size_t index) const {
    const core::cvdata::ColorGMM& model = *gmms[index];
    // A model may have grown since construction. With arrays built for 3 components, a model that
    // now has 5 sends its first 3, and `nOfMixtures` says 3, so no index passes the end of the
    // shader's arrays.
    const int components = std::min(model.dimension(), mMaxMixtures);
    const std::string prefix = "gmms[" + std::to_string(index) + "].";
    glUniform1f(uniformLocation(prefix + "minP"), static_cast<float>(model.minP));
    glUniform1i(uniformLocation(prefix + "nOfMixtures"), components);

    for (int i = 0; i < components; ++i) {
        // Builds the full name of an array element inside a structure, for example
        // `gmms[1].icov[2]` for the third component of the second model.
        const auto element = [&](const char* array) {
            return uniformLocation(prefix + array + "[" + std::to_string(i) + "]");
        };
        const core::cvdata::GM& component = *model.mixture[i];
        glUniform1f(element("det"), component.det);
        glUniformMatrix2fv(element("icov"), 1, GL_FALSE, detail::inverseCovarianceOf(component).data());
        glUniform2fv(element("mean"), 1, detail::meanOf(component).data());
        glUniform1f(element("weight"), component.weight);
    }
}

}  // namespace velnor::cvprocess
