uniform sampler2DRect texUnit0;
uniform sampler2DRect texUnit1;

// The two sources at the fragment.
vec4 first() {
    return texture2DRect(texUnit0, gl_TexCoord[0].xy);
}

vec4 second() {
    return texture2DRect(texUnit1, gl_TexCoord[0].xy);
}
