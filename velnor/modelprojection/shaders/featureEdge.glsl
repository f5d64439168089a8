// The edge that a vertex of the scene's feature-edge lists stands for, and its classification.

uniform vec2 thetaCosCrease;  // limits on the cosine between the two normals: of a ridge, of a valley

// In the frame of the edge's part:
#define EDGE_START gl_Vertex
#define EDGE_END gl_MultiTexCoord1
#define FIRST_FACE_CORNER gl_MultiTexCoord2   // not on the edge
#define SECOND_FACE_CORNER gl_MultiTexCoord3  // likewise; EDGE_START if there is no second face
#define FIRST_NORMAL gl_MultiTexCoord4
#define SECOND_NORMAL gl_MultiTexCoord5  // zero if there is no second face

#define IS_END_VERTEX (gl_MultiTexCoord7.x > 0.5)  // this vertex provides the line's flat data
#define EDGE_NUMBER int(gl_MultiTexCoord7.y)
#define TARGET int(gl_FogCoord)
#define TARGET_CODE (unsigned int(gl_FogCoord) << 8u)

struct EdgeType {
    bool crease;  // a ridge or a valley
    bool silhouette;
    bool boundary;
    vec2 facing;  // of the two faces: the normal times the view vector
};

EdgeType classifyEdge(mat4 projection) {
    bool orthographic = projection[2][3] == 0.0;
    vec3 viewVec = orthographic ? vec3(0.0, 0.0, -1.0) : -(gl_ModelViewMatrix * EDGE_START).xyz;
    float cosine = dot(FIRST_NORMAL, SECOND_NORMAL);
    bool convex = dot(SECOND_FACE_CORNER - FIRST_FACE_CORNER, FIRST_NORMAL) <= 0.0;

    EdgeType type;
    type.facing = vec2(dot((gl_ModelViewMatrix * FIRST_NORMAL).xyz, viewVec),
                       dot((gl_ModelViewMatrix * SECOND_NORMAL).xyz, viewVec));
    type.crease = cosine < (convex ? thetaCosCrease.x : thetaCosCrease.y);
    type.silhouette = sign(type.facing.x) != sign(type.facing.y);
    type.boundary = SECOND_FACE_CORNER == EDGE_START;
    return type;
}

bool isFeature(EdgeType type) {
    return type.crease || type.silhouette || type.boundary;
}
