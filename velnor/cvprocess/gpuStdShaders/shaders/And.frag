#include "extensions.glsl"
#include "twoSources.glsl"

void main() {
    gl_FragColor = vec4(greaterThan(min(first(), second()), vec4(0.0)));
}
