// The weighted sum of the 3 x 3 neighbourhood. The weights are given row by row, from offset (-1, -1).
vec4 correlate(float kernel[9]) {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 9; ++i) {
        sum += neighbour(vec2(i % 3 - 1, i / 3 - 1)) * kernel[i];
    }
    return sum;
}
