#extension GL_EXT_gpu_shader4 : enable
#extension GL_ARB_texture_rectangle : enable

// Sums one tile, whose corners (xmin, ymin, xmax, ymax) come as the texture coordinate.

uniform sampler2DRect texUnit0;
flat varying uvec4 counter;

// Sums of runs of texels in a row. They are written out because a driver may end a program's loops, without
// an error, after 65,535 iterations in all.
uvec4 sum1(float x, float y) { return uvec4(texture2DRect(texUnit0, vec2(x, y) + 0.5)); }
uvec4 sum2(float x, float y) { return sum1(x, y) + sum1(x + 1.0, y); }
uvec4 sum4(float x, float y) { return sum2(x, y) + sum2(x + 2.0, y); }
uvec4 sum8(float x, float y) { return sum4(x, y) + sum4(x + 4.0, y); }
uvec4 sum16(float x, float y) { return sum8(x, y) + sum8(x + 8.0, y); }

uvec4 sumRow(float x, float xmax, float y) {
    uvec4 sum = uvec4(0);
    for (; x + 16.0 <= xmax; x += 16.0) { sum += sum16(x, y); }
    if (x + 8.0 <= xmax) { sum += sum8(x, y); x += 8.0; }
    if (x + 4.0 <= xmax) { sum += sum4(x, y); x += 4.0; }
    if (x + 2.0 <= xmax) { sum += sum2(x, y); x += 2.0; }
    if (x + 1.0 <= xmax) { sum += sum1(x, y); }
    return sum;
}

void main() {
    vec4 tile = gl_MultiTexCoord0;
    uvec4 sum = uvec4(0);
    for (float y = tile.t; y < tile.q; ++y) {
        sum += sumRow(tile.s, tile.p, y);
    }
    counter = sum;
    gl_Position = ftransform();
}
