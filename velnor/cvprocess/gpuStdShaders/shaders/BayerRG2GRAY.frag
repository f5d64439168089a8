#include "extensions.glsl"
#include "oneSource.glsl"
#include "bayer.glsl"
#include "colour.glsl"

void main() {
    gl_FragData[0] = vec4(luminance(demosaic()), 0.0, 0.0, 0.0);
}
