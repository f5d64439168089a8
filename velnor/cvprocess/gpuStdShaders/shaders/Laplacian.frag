#version 120
#include "extensions.glsl"
#include "oneSource.glsl"
#include "kernel.glsl"

uniform int kernelType;

const float negLaplacian[9] = float[](-1, -1, -1,     -1, 8, -1,   -1, -1, -1);
const float mask4Neighbours[9] = float[](0, 1, 0,     1, -4, 1,    0, 1, 0);
const float mask8Neighbours[9] = float[](-1, 2, -1,   2, -4, 2,    -1, 2, -1);

void main() {
    float kernel[9] = negLaplacian;
    if (kernelType == 1) {
        kernel = mask4Neighbours;
    } else if (kernelType == 2) {
        kernel = mask8Neighbours;
    }
    gl_FragData[0] = abs(correlate(kernel));
}
