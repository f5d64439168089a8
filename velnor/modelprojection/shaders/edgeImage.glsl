// Reading the edge image that stages 1 and 2 have drawn.

uniform usampler2D texUnit0;

// `position` runs from 0 to 1 across the image. Outside there is nothing.
uvec4 edgeTexel(vec2 position) {
    bool inside = all(greaterThanEqual(position, vec2(0.0))) && all(lessThan(position, vec2(1.0)));
    uvec4 texel = texelFetch2D(texUnit0, inside ? ivec2(position * imageExtent()) : ivec2(0), 0);
    return inside ? texel : EMPTY_TEXEL;
}

// The texel for a point of an edge that runs along `direction`.
//
// An edge is drawn two pixels wide. On a curved surface the face at the silhouette is thinner than a pixel, and
// the next face, which is nearer, can cover the inner of the two. The outer one then speaks for the edge.
uvec4 texelOfEdgePoint(vec2 position, vec2 direction, unsigned int targetCode) {
    vec2 run = abs(direction) * imageExtent();
    vec2 across = run.x > run.y ? vec2(0.0, 1.0) : vec2(1.0, 0.0);
    vec2 towardsOther = across * (2.0 * step(0.5, fract(position * imageExtent())) - 1.0);

    uvec4 texel = edgeTexel(position);
    bool showsOwnFace = texel.g == 0u && texel.a == targetCode;
    return showsOwnFace ? edgeTexel(position + towardsOther / imageExtent()) : texel;
}
