#include "contourCommon.glsl"
#include "edgeSlots.glsl"

// Stage 4: one line along the top row, in which column j receives the sum of the counts of interval j.

flat varying int width;

void main() {
    width = intervalWidth();
    gl_Position = rowPosition(int(gl_Vertex.x) * sampleAttrib.x, sampleAttrib.y - 1);
}
