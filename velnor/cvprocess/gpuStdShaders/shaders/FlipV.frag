#include "extensions.glsl"

// A plain copy: the quad's texture coordinates do the flipping.

uniform sampler2DRect inputTexture;

void main() {
    gl_FragData[0] = texture2DRect(inputTexture, gl_TexCoord[0].xy);
}
