#include "extensions.glsl"

#define FACTOR (1.0 / 65535.0)

uniform usampler2DRect inputTexture;

void main() {
    gl_FragData[0] = vec4(texture2DRect(inputTexture, gl_TexCoord[0].st)) * FACTOR;
}
