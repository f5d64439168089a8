#version 150 compatibility

// One point per block: its position is the block's first texel, its red and green the width and the height.

void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_FrontColor = gl_Color;
}
