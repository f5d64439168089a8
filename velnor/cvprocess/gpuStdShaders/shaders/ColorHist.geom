// Counts the colours of one block, and emits the counts as points of four cells each. A driver limits how
// much one invocation emits, so a pass covers only the PASS_TEXELS result texels from firstTexel on.
// The filter puts the version and the definition of PASS_TEXELS in front of this text.

layout(points) in;
layout(points, max_vertices = PASS_TEXELS) out;

uniform sampler2DRect texUnit0;
uniform sampler2DRect texUnit1;  // the mask, which is not read
uniform int nbins1, nbins2, nbins3;
uniform int xres, yres;
uniform int firstTexel;

int cellOf(vec3 colour) {
    ivec3 nbins = ivec3(nbins1, nbins2, nbins3);
    ivec3 bin = clamp(ivec3(floor(colour * vec3(nbins))), ivec3(0), nbins - 1);
    return bin.x + nbins1 * (bin.y + nbins2 * bin.z);
}

void main() {
    vec2 resolution = vec2(xres, yres);
    vec2 origin = round((gl_in[0].gl_Position.xy + 1.0) * resolution / 2.0);
    ivec2 size = ivec2(gl_in[0].gl_FrontColor.rg);

    int hist[4 * PASS_TEXELS];
    for (int i = 0; i < hist.length(); ++i) {
        hist[i] = 0;
    }
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            int i = cellOf(texture(texUnit0, origin + vec2(x, y) + 0.5).rgb) - 4 * firstTexel;
            if (i >= 0 && i < hist.length()) {
                ++hist[i];
            }
        }
    }

    for (int i = 0; i < PASS_TEXELS; ++i) {
        vec4 counts = vec4(hist[4 * i], hist[4 * i + 1], hist[4 * i + 2], hist[4 * i + 3]);
        if (counts != vec4(0.0)) {
            vec2 centre = vec2((firstTexel + i) % xres, (firstTexel + i) / xres) + 0.5;
            gl_Position = vec4(centre * 2.0 / resolution - 1.0, 0.0, 1.0);
            gl_FrontColor = counts;
            EmitVertex();
        }
    }
    EndPrimitive();
}
