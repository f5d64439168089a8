#include "extensions.glsl"
#include "twoSources.glsl"

void main() {
    gl_FragColor = clamp(first() + second(), 0.0, 1.0);
}
