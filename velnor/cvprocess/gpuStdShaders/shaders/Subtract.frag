#include "extensions.glsl"
#include "twoSources.glsl"

void main() {
    gl_FragColor = abs(first() - second());
}
