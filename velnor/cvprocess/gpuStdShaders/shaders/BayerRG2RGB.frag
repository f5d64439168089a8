#include "extensions.glsl"
#include "oneSource.glsl"
#include "bayer.glsl"

void main() {
    gl_FragData[0] = vec4(demosaic(), 0.0);
}
