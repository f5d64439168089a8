#include "contourCommon.glsl"

varying float placeOnEdge;  // interpolated with perspective correction, so it is the place along the 3-D edge
flat varying uvec3 edgeData;
varying out uvec4 fragDataOut;

void main() {
    // A wide line reaches a little beyond its ends.
    fragDataOut = uvec4(unsigned int(clamp(round(placeOnEdge), 0.0, 65535.0)), edgeData);
}
