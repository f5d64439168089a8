#include "extensions.glsl"
#include "oneSource.glsl"
#include "colour.glsl"

void main() {
    gl_FragData[0] = vec4(valueSaturationHue(texel().bgr), 1.0);
}
