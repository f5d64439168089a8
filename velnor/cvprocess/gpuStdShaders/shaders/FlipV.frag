#include "extensions.glsl"
#include "oneSource.glsl"

// A plain copy: the quad's texture coordinates do the flipping.

void main() {
    gl_FragData[0] = texel();
}
