#include "contourCommon.glsl"
#include "edgeSlots.glsl"

uniform usampler2D texUnit0;  // the counts

flat varying int width;
varying out uvec4 fragDataOut;

// An interval belongs to the target that holds its last slot, and sums only that target's slots.
void main() {
    int first = int(gl_FragCoord.x) * width;
    int end = first + width;

    int target = 0;
    while (target < sampleAttrib.w - 1 && endSlot(target) < end) {
        ++target;
    }
    bool complete = endSlot(target) >= end;  // the others are never read
    fragDataOut = uvec4(sumOfSlots(texUnit0, max(first, firstSlot(target)), complete ? end : 0), 0, 0, 0);
}
