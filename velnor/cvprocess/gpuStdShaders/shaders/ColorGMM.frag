#include "extensions.glsl"
#include "oneSource.glsl"
#include "gaussian.glsl"

// The filter defines COMPONENTS and MASK_OUTPUT in front of this text.
#if COMPONENTS < 1 || COMPONENTS > 3
#error a mixture has one to three components
#endif

uniform vec4 cov1, cov2, cov3;  // inverse covariances, row by row
uniform vec2 mean1, mean2, mean3;
uniform float weight1, weight2, weight3;
uniform float det1, det2, det3;
uniform float minP;

void main() {
    vec4 c = texel();
    float pAll = weight1 * gaussian(c, mean1, mat2(cov1), det1);
#if COMPONENTS >= 2
    pAll += weight2 * gaussian(c, mean2, mat2(cov2), det2);
#endif
#if COMPONENTS >= 3
    pAll += weight3 * gaussian(c, mean3, mat2(cov3), det3);
#endif
    vec4 accepted = MASK_OUTPUT == 1 ? vec4(1.0) : c;
    gl_FragColor = pAll > minP ? accepted : vec4(0.0);
}
