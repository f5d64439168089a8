#include "extensions.glsl"

uniform sampler2DRect texUnit0;

void main() {
    gl_FragColor = 1.0 - texture2DRect(texUnit0, gl_TexCoord[0].xy);
}
