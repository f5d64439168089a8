// The filters that convert colours, and those that make colours from a raw Bayer picture.

#include <velnor/cvprocess/gpuStdShaders/BGR2GRAY.h>
#include <velnor/cvprocess/gpuStdShaders/BGR2HSV.h>
#include <velnor/cvprocess/gpuStdShaders/BayerRG2GRAY.h>
#include <velnor/cvprocess/gpuStdShaders/BayerRG2RGB.h>
#include <velnor/cvprocess/gpuStdShaders/RGB2GRAY.h>
#include <velnor/cvprocess/gpuStdShaders/RGB2HSV.h>

#include "EmbeddedShaders.h"

namespace velnor::cvprocess {

// This filter and RGB2GRAY build from the same fragment source and differ only in the name they
// pass, so an edit to that source changes both.
BGR2GRAY::BGR2GRAY() : GpuStdShaders(false) {
    buildProgram("cvprocess/gpuStdShaders/BGR2GRAY", shaders::kLuminanceFrag);
}

RGB2GRAY::RGB2GRAY() : GpuStdShaders(false) {
    buildProgram("cvprocess/gpuStdShaders/RGB2GRAY", shaders::kLuminanceFrag);
}

// Unlike the two grey filters, the HSV filters have a source each, so a change to the conversion
// has to be made in both.
BGR2HSV::BGR2HSV() : GpuStdShaders(false) {
    buildProgram("cvprocess/gpuStdShaders/BGR2HSV", shaders::kBGR2HSVFrag);
}

RGB2HSV::RGB2HSV() : GpuStdShaders(false) {
    buildProgram("cvprocess/gpuStdShaders/RGB2HSV", shaders::kRGB2HSVFrag);
}

BayerRG2RGB::BayerRG2RGB() : GpuStdShaders(false) {
    buildProgram("cvprocess/gpuStdShaders/BayerRG2RGB", shaders::kBayerRG2RGBFrag);
}

// Demosaicing and luminance are done by one program in one pass; no BayerRG2RGB object or
// intermediate texture is involved.
BayerRG2GRAY::BayerRG2GRAY() : GpuStdShaders(false) {
    buildProgram("cvprocess/gpuStdShaders/BayerRG2GRAY", shaders::kBayerRG2GRAYFrag);
}

}  // namespace velnor::cvprocess
