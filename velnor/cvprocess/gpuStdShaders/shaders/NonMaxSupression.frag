#include "extensions.glsl"
#include "oneSource.glsl"

const float threshold = 1.4142;

void main() {
    vec3 here = texel().rgb;
    float magnitude = here.r;
    vec2 along = magnitude == 0.0 ? vec2(0.0) : (here.gb * 2.0 - 1.0) / (magnitude * threshold);
    bool isPeak = neighbour(along).r < magnitude && neighbour(-along).r < magnitude;
    gl_FragData[0] = vec4(vec3(isPeak ? magnitude * threshold : 0.0), 0.0);
}
