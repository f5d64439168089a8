// The sum of the two raw samples at an offset and opposite it.
float pairSum(float dx, float dy) {
    return neighbour(vec2(dx, dy)).r + neighbour(vec2(-dx, -dy)).r;
}

// How far a sample lies from the mean of itself and a pair of its own colour, relative to that mean.
float deviation(float own, float pair) {
    float lowPass = (pair + own) * (1.0 / 3.0);
    return lowPass == 0.0 ? 0.0 : (own - lowPass) / lowPass;
}

// Red, green and blue at the fragment, from an RGGB mosaic.
vec3 demosaic() {
    float own = texel().r;
    float deviationX = deviation(own, pairSum(2.0, 0.0));
    float deviationY = deviation(own, pairSum(0.0, 2.0));
    bool horizontal = abs(deviationX) <= abs(deviationY);
    float gain = 1.0 + (horizontal ? deviationX : deviationY);

    float inRow = 0.5 * pairSum(1.0, 0.0) * gain;
    float inColumn = 0.5 * pairSum(0.0, 1.0) * gain;
    float diagonal = 0.5 * pairSum(1.0, 1.0) * gain;
    float green = horizontal ? inRow : inColumn;

    ivec2 parity = ivec2(gl_TexCoord[0].xy) % 2;
    if (parity.y == 0) {
        return parity.x == 0 ? vec3(own, green, diagonal) : vec3(inRow, own, inColumn);
    }
    return parity.x == 0 ? vec3(inColumn, own, inRow) : vec3(diagonal, green, own);
}
