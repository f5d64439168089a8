// Evenly spaced candidate samples along an edge, and which of them the edge image shows. Stage 3 counts them
// and stage 5, with another spacing, picks them.

uniform int visPixels[MAX_NUMBER_OF_TARGETS_PER_SCENE];  // the length of each target's visible contour

// During these stages the camera's projection is kept in the texture matrix.
#define PROJECTION gl_TextureMatrix[0]

const float MAX_CANDIDATES = UNSIGNED_INT_BIT_WIDTH * float(BIT_PATTERN_ARRAY_ELEMENTS);

// Positions run from 0 to 1 across the image.
struct Candidates {
    vec2 first;  // position of candidate 0
    vec2 step;   // from one to the next
    int count;
};

// Narrows `range`, in fractions of the edge, to where a value that runs from `a` to `b` is not negative.
void keepInside(float a, float b, inout vec2 range) {
    float crossing = a == b ? 2.0 : a / (a - b);
    if (a < 0.0) {
        range.x = max(range.x, b < 0.0 ? 2.0 : crossing);
    } else if (b < 0.0) {
        range.y = min(range.y, crossing);
    }
}

// Cuts the edge to the view. Returns false if nothing of it is left.
bool findStretch(out vec2 start, out vec2 tangent) {
    vec4 a = PROJECTION * (gl_ModelViewMatrix * EDGE_START);
    vec4 b = PROJECTION * (gl_ModelViewMatrix * EDGE_END);
    vec2 range = vec2(0.0, 1.0);
    keepInside(a.w + a.x, b.w + b.x, range);
    keepInside(a.w - a.x, b.w - b.x, range);
    keepInside(a.w + a.y, b.w + b.y, range);
    keepInside(a.w - a.y, b.w - b.y, range);
    keepInside(a.w + a.z, b.w + b.z, range);

    vec4 first = mix(a, b, range.x);
    vec4 last = mix(a, b, range.y);
    start = 0.5 * (first.xy / first.w + 1.0);
    tangent = 0.5 * (last.xy / last.w + 1.0) - start;
    return range.x < range.y && length(tangent) > 0.0;
}

// `factor` scales the spacing that would give the target about its most samples.
Candidates spaceCandidates(float factor) {
    vec2 start;
    vec2 tangent;
    bool inView = findStretch(start, tangent);

    float stretch = length(tangent);
    float intervalPixels = max(float(visPixels[TARGET]) * factor / float(sampleAttrib.z), 1.0);
    float pixelsPerUnit = mix(imageExtent().y, imageExtent().x, abs(tangent.x) / stretch);
    float wanted = max(round(stretch * pixelsPerUnit / intervalPixels), 1.0);
    float thinning = ceil(wanted / MAX_CANDIDATES);
    float count = floor(wanted / thinning);

    // As fractions of the stretch. A step is longer than the interval, so the last candidates lie beyond the
    // end, where they are not visible.
    float step = SUB_SAMPLING_SAFETY_FACTOR * thinning / wanted;
    float offset = count > 1.0 ? 0.48 * mod(1.0, step) : 0.5;
    return Candidates(start + tangent * offset, tangent * step, inView ? int(count) : 0);
}

vec2 candidatePosition(Candidates candidates, float index) {
    return candidates.first + candidates.step * index;
}

bool isVisible(Candidates candidates, int index) {
    uvec4 texel = texelOfEdgePoint(candidatePosition(candidates, float(index)), candidates.step, TARGET_CODE);
    return texel.a == TARGET_CODE && int(texel.g) == EDGE_NUMBER;
}
