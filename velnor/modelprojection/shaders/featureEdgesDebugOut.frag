#extension GL_EXT_gpu_shader4 : enable

// Shows the edge image: the first target's edges fade from blue to magenta along their length, on blue, and
// every other target is green.

uniform usampler2D texUnit0;

void main() {
    uvec4 texel = texture2D(texUnit0, gl_TexCoord[0].xy);
    gl_FragColor = texel.a < 255u ? vec4(float(texel.r) / 65535.0, 0.0, 1.0, 0.0) : vec4(0.0, 1.0, 0.0, 0.0);
}
