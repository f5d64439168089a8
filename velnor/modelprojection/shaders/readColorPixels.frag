// Back-projection, second pass: copies the code and the depth that lie under one query point.

uniform sampler2D texUnit0;  // picking codes
uniform sampler2D texUnit1;  // depths

void main() {
    gl_FragColor = texture2D(texUnit0, gl_TexCoord[0].xy);
    gl_FragDepth = texture2D(texUnit1, gl_TexCoord[0].xy).r;
}
