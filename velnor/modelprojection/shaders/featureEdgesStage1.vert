#include "contourCommon.glsl"

// Stage 1: the faces fill the depth buffer and mark their pixels with their target.

flat varying unsigned int targetCode;

void main() {
    targetCode = unsigned int(gl_FogCoord) << 8u;
    gl_Position = ftransform();
}
