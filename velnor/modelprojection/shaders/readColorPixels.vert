#extension GL_EXT_gpu_shader4 : enable

// Back-projection, second pass: query point number p goes to pixel (p mod width, p div width).

uniform ivec2 imageRes;

void main() {
    int p = int(gl_Vertex.x);
    vec2 pixelCentre = vec2(p % imageRes.x, p / imageRes.x) + 0.5;
    gl_Position = vec4(2.0 * pixelCentre / vec2(imageRes) - 1.0, 0.0, 1.0);
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
