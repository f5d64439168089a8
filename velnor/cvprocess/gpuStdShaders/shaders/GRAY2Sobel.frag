#version 120
#include "extensions.glsl"
#include "oneSource.glsl"
#include "kernel.glsl"

const float sobelH[9] = float[](-1, -2, -1,   0, 0, 0,    1, 2, 1);
const float sobelV[9] = float[](1, 0, -1,     2, 0, -2,   1, 0, -1);

void main() {
    vec2 gradient = vec2(correlate(sobelH).r, correlate(sobelV).r);
    gl_FragData[0] = vec4(gradient, length(gradient), 0.0);
}
