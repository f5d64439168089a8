// Stage 3: every feature edge writes the number of its visible candidates into its slot.

#include "edgeImage.glsl"
#include "edgeSlots.glsl"
#include "featureEdge.glsl"
#include "edgeCandidates.glsl"

flat varying unsigned int count;

// Whether the target's own faces are seen on both sides of the edge.
bool liesInsideTarget(Candidates candidates) {
    vec2 middle = candidatePosition(candidates, 0.5 * float(candidates.count));
    vec2 aside = normalize(vec2(candidates.step.y, -candidates.step.x)) * 3.0 / imageExtent();
    return edgeTexel(middle + aside).a == TARGET_CODE && edgeTexel(middle - aside).a == TARGET_CODE;
}

int countVisible() {
    Candidates candidates = spaceCandidates(1.0);
    if (SILHOUETTE_ONLY && liesInsideTarget(candidates)) {
        return 0;
    }
    int visible = 0;
    for (int i = 0; i < candidates.count; ++i) {
        visible += int(isVisible(candidates, i));
    }
    return visible;
}

void main() {
    EdgeType type = classifyEdge(PROJECTION);
    bool counted = SILHOUETTE_ONLY ? type.silhouette : isFeature(type);

    count = 0u;
    if (counted && IS_END_VERTEX) {
        count = unsigned int(countVisible());
    }
    // The slots have been cleared, so the other edges need no line.
    ivec2 texel = slotTexel(firstSlot(TARGET) + EDGE_NUMBER - 1);
    gl_Position = counted ? rowPosition(texel.x + int(IS_END_VERTEX), texel.y) : NOWHERE;
}
