#include "contourCommon.glsl"

flat varying unsigned int count;
varying out uvec4 fragDataOut;

void main() {
    fragDataOut = uvec4(count, 0u, 0u, 0u);
}
