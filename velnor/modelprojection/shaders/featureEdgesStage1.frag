#include "contourCommon.glsl"

flat varying unsigned int targetCode;
varying out uvec4 fragDataOut;

void main() {
    fragDataOut = uvec4(0u, 0u, 0u, targetCode);
}
