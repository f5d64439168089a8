/*
 * Copies a texture upside down by drawing one quad with its vertical texture coordinates swapped.
 */
#include <velnor/cvprocess/gpuStdShaders/FlipV.h>

#include "EmbeddedShaders.h"

namespace velnor::cvprocess {

FlipV::FlipV() : GpuStdShaders(false) {
    buildProgram("cvprocess/gpuStdShaders/FlipV", shaders::kFlipVFrag);
}

void FlipV::prepareDisplayList() {
    compileDisplayList([this] {
        // The destination's row 0 samples the source at `mYresSrcTex1`, and its far edge at 0.
        core::gl::drawQuad({0, 0, mXresDstTex1, mYresDstTex1}, {0, mYresSrcTex1, mXresSrcTex1, 0});
    });
}

}  // namespace velnor::cvprocess
