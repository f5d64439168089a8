#extension GL_EXT_gpu_shader4 : enable

// What all stages of the contour sampling share. docs/architecture.md shows how they work together.

#define MAX_NUMBER_OF_TARGETS_PER_SCENE 200
#define DATA_ELEM_PER_ART_OBJ 2
#define EDGE_SUM_INTERVAL_SIZE 40
#define SUB_SAMPLING_SAFETY_FACTOR 1.2
#define UNSIGNED_INT_BIT_WIDTH 31.0
#define BIT_PATTERN_ARRAY_ELEMENTS 4
#define PI 3.142

const int BITS_PER_WORD = int(UNSIGNED_INT_BIT_WIDTH);

// A texel of the edge image holds: red, the place along the edge from 0 to 65535; green, the edge's number
// from 1, or 0; blue, the encoded normal; alpha, the target's index times 256.
const uvec4 EMPTY_TEXEL = uvec4(0, 0, 0, 1);

// Both ends of a line that is to give no fragment.
const vec4 NOWHERE = vec4(2.0, 2.0, 2.0, 1.0);

uniform ivec4 sampleAttrib;  // image width, image height, most samples of a target, number of targets

vec2 imageExtent() {
    return vec2(sampleAttrib.xy);
}

// The angle of a normal in normalised device coordinates. The code is never 0.
unsigned int encodeNormal(vec2 normal) {
    return unsigned int(round((atan(normal.y, normal.x) + PI) * 32767.0 / (2.0 * PI)) + 32767.0);
}

vec2 decodeNormal(unsigned int code) {
    float angle = (float(code) - 32767.0) * (2.0 * PI / 32767.0) - PI;
    return vec2(cos(angle), sin(angle));
}

// A line from rowPosition(a, r) to rowPosition(b, r) covers the texels a to b - 1 of row r. Its ends keep away
// from the texels' centres and borders, where rounding and the rasteriser would decide which texel is meant.
vec4 rowPosition(int column, int row) {
    return vec4(2.0 * (vec2(column, row) + vec2(0.125, 0.75)) / imageExtent() - 1.0, 0.0, 1.0);
}
