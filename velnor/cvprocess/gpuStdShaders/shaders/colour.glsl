float luminance(vec3 colour) {
    const vec3 lumCoeff = vec3(0.212671, 0.715160, 0.072169);  // ITU-R BT.709
    return dot(colour, lumCoeff);
}

// The hue is in turns, 0 to 1.
vec3 valueSaturationHue(vec3 colour) {
    float value = max(max(colour.r, colour.g), colour.b);
    float range = value - min(min(colour.r, colour.g), colour.b);

    float hueDeg;
    if (range == 0.0) {
        hueDeg = 0.0;
    } else if (value == colour.r) {
        hueDeg = 60.0 * (colour.g - colour.b) / range;
    } else if (value == colour.g) {
        hueDeg = 120.0 + 60.0 * (colour.b - colour.r) / range;
    } else {
        hueDeg = 240.0 + 60.0 * (colour.r - colour.g) / range;
    }
    if (hueDeg < 0.0) {
        hueDeg += 360.0;
    }
    return vec3(value, value == 0.0 ? 0.0 : range / value, hueDeg / 360.0);
}
