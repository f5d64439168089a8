// Stage 2: the feature edges are drawn over the faces, against their depth. Each pixel says where on which
// edge it lies.

#include "featureEdge.glsl"

varying float placeOnEdge;
flat varying uvec3 edgeData;  // number, encoded normal, target code

void main() {
    EdgeType type = classifyEdge(gl_ProjectionMatrix);
    bool drawn = SILHOUETTE_ONLY ? type.silhouette || type.boundary : isFeature(type);

    vec4 p0 = gl_ModelViewProjectionMatrix * EDGE_START;
    vec4 p1 = gl_ModelViewProjectionMatrix * EDGE_END;
    vec2 tangent = p1.xy * p0.w - p0.xy * p1.w;  // undivided, so that an end may lie behind the camera
    vec2 normal = type.facing.x >= type.facing.y ? vec2(tangent.y, -tangent.x) : vec2(-tangent.y, tangent.x);

    edgeData = uvec3(EDGE_NUMBER, encodeNormal(normal), TARGET_CODE);
    placeOnEdge = IS_END_VERTEX ? 65535.0 : 0.0;
    gl_Position = drawn ? (IS_END_VERTEX ? p1 : p0) : NOWHERE;
}
