// Back-projection, first pass: red and green keep the face's code, and blue says which target it belongs to.

uniform float targetId;  // (index of the state + 1) / 255

void main() {
    gl_FragColor = vec4(gl_Color.rg, targetId, gl_Color.a);
}
