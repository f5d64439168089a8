#include "contourCommon.glsl"
#include "edgeImage.glsl"
#include "placedSamples.glsl"

uniform sampler2D texUnit2;        // the depth of the edge image
uniform float edgeSearchInterval;  // pixels; 0 for no search

varying out uvec4 fragDataOut;

// The index of the candidate that has `rank` visible ones before it.
int findCandidate(int rank) {
    int candidate = 0;
    uvec4 words = bitPattern;
    for (int word = 0; word < BIT_PATTERN_ARRAY_ELEMENTS && rank >= 0; ++word) {
        for (unsigned int bits = words.x; bits != 0u && rank >= 0; bits &= bits - 1u) {
            candidate = word * BITS_PER_WORD + int(round(log2(float(bits & ~(bits - 1u)))));  // the lowest bit
            --rank;
        }
        words = words.yzwx;
    }
    return candidate;
}

float depthAt(vec2 position) {
    return texture2D(texUnit2, position).r;
}

// Whether `position` shows a nearly parallel edge of this target in front of the sample. Of two at one depth,
// the lower number is in front.
bool showsNearerParallelEdge(vec2 position, vec2 normal, float ownDepth) {
    uvec4 texel = edgeTexel(position);
    float depth = depthAt(position);
    return texel.g != 0u && texel.g != edgeCode.x && texel.a == edgeCode.y &&
           abs(dot(normal, decodeNormal(texel.b))) > 0.95 &&
           (depth < ownDepth || (depth == ownDepth && texel.g < edgeCode.x));
}

bool hasNearerParallelEdge(vec2 position) {
    vec2 normal = normalize(vec2(-spacing.w, spacing.z));
    float ownDepth = depthAt(position);
    bool found = false;
    for (float pixels = 1.0; pixels < edgeSearchInterval && !found; ++pixels) {
        vec2 aside = normal * pixels / imageExtent();
        found = showsNearerParallelEdge(position + aside, normal, ownDepth) ||
                showsNearerParallelEdge(position - aside, normal, ownDepth);
    }
    return found;
}

void main() {
    vec2 position = spacing.xy + spacing.zw * float(findCandidate(int(sampleIndex)));
    if (hasNearerParallelEdge(position)) {
        discard;
    }
    fragDataOut = texelOfEdgePoint(position, spacing.zw, edgeCode.y);
}
