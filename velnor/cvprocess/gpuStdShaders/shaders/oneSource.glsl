uniform sampler2DRect inputTexture;

// The source at the fragment, and at an offset in texels from it.
vec4 texel() {
    return texture2DRect(inputTexture, gl_TexCoord[0].xy);
}

vec4 neighbour(vec2 offset) {
    return texture2DRect(inputTexture, gl_TexCoord[0].xy + offset);
}
