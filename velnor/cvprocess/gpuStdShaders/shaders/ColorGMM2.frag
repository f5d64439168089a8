#include "extensions.glsl"
#include "oneSource.glsl"
#include "gaussian.glsl"

// The filter defines CLASSES and MAX_MIXTURES in front of this text.

uniform int nOfClasses;
uniform struct {
    float det[MAX_MIXTURES];
    mat2 icov[MAX_MIXTURES];
    vec2 mean[MAX_MIXTURES];
    float minP;
    int nOfMixtures;
    float weight[MAX_MIXTURES];
} gmms[CLASSES];

void main() {
    vec4 c = texel();
    float best = -1.0;
    int cls = 0;
    for (int j = 0; j < nOfClasses; ++j) {
        float p = 0.0;
        for (int i = 0; i < gmms[j].nOfMixtures; ++i) {
            p += gmms[j].weight[i] * gaussian(c, gmms[j].mean[i], gmms[j].icov[i], gmms[j].det[i]);
        }
        if (p > best) {
            best = p;
            cls = j;
        }
    }
    gl_FragColor = nOfClasses > 1 ? vec4(float(cls), 0.0, 0.0, 0.0) : vec4(best > gmms[0].minP);
}
