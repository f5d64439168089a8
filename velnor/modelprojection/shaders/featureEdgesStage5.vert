#include "contourCommon.glsl"

// Stage 5: every visible edge becomes a line in its target's row, one column per sample. The counts of stage 3
// say where the line starts, and by how much the spacing must change for the target to fill its row.

#include "edgeImage.glsl"
#include "edgeSlots.glsl"
#include "featureEdge.glsl"
#include "edgeCandidates.glsl"
#include "placedSamples.glsl"

uniform usampler2D texUnit1;  // the counts and their interval sums

// The counts of the target's slots before `slot`, and of all its slots.
ivec2 countBeforeAndInAll(int slot) {
    int first = firstSlot(TARGET);
    ivec2 ends = ivec2(slot, endSlot(TARGET));
    int width = intervalWidth();
    ivec3 intervals = ivec3((vec3(ends, first) + 0.5) / float(width));

    ivec2 sums = ivec2(0);
    for (int interval = intervals.z; interval < intervals.y; ++interval) {
        int sum = int(texelFetch2D(texUnit1, ivec2(interval, sampleAttrib.y - 1), 0).r);
        sums += ivec2(interval < intervals.x ? sum : 0, sum);
    }
    return sums + ivec2(sumOfSlots(texUnit1, max(intervals.x * width, first), ends.x),
                        sumOfSlots(texUnit1, max(intervals.y * width, first), ends.y));
}

// Fills the bit pattern and the spacing, and returns the number of visible candidates.
int markVisible(float factor) {
    Candidates candidates = spaceCandidates(factor);
    spacing = vec4(candidates.first, candidates.step);

    int marked = 0;
    for (int i = 0; i < candidates.count; ++i) {
        int word = int(float(i) / UNSIGNED_INT_BIT_WIDTH);
        int visible = int(isVisible(candidates, i));
        unsigned int bit = unsigned int(visible << (i - word * BITS_PER_WORD));
        bitPattern |= uvec4(equal(ivec4(word), ivec4(0, 1, 2, 3))) * bit;
        marked += visible;
    }
    return marked;
}

void main() {
    sampleIndex = 0.0;
    bitPattern = uvec4(0u);
    spacing = vec4(0.0);
    edgeCode = uvec2(EDGE_NUMBER, TARGET_CODE);
    gl_Position = NOWHERE;

    // Stage 3 has classified and clipped the edge: whatever it rejected has no count.
    int slot = firstSlot(TARGET) + EDGE_NUMBER - 1;
    if (texelFetch2D(texUnit1, slotTexel(slot), 0).r != 0u) {
        vec2 counts = vec2(countBeforeAndInAll(slot));
        float factor = counts.y / float(sampleAttrib.z);
        float firstColumn = factor > 1.0 ? floor(counts.x / factor) : ceil(counts.x / factor);
        if (IS_END_VERTEX) {
            sampleIndex = float(markVisible(factor));
        }
        gl_Position = rowPosition(int(firstColumn + sampleIndex), TARGET);
    }
}
