#include "extensions.glsl"
#include "twoSources.glsl"

void main() {
    vec4 difference = second() - first();
    gl_FragColor = any(lessThan(difference, vec4(0.0))) ? vec4(0.0) : difference;
}
