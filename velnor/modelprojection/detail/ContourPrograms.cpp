/*
 * Turns the GLSL sources of the contour sampling into linked programs, one for each stage and one
 * for the debug picture. The constructor picks the sources and hands them to a Builder, which asks
 * the registry for a program by name and compiles only if that program is not linked yet. A build
 * that fails ends in an exception, so a constructed ContourPrograms holds linked programs only.
 */
#include <GL/glew.h>

#include <velnor/modelprojection/ModelProjectionException.h>
#include <velnor/modelprojection/detail/ContourPrograms.h>

#include "EmbeddedShaders.h"

namespace velnor::modelprojection::detail {

using cvprocess::GlShaderMgr;

namespace {

// The same shader twice over, as a file name and as embedded text; Builder::fromFiles decides
// which is compiled. For stages 2 and 3 the file name of the vertex shader is also the program's
// name in the registry.
struct Shader {
    const char* file;
    const char* text;
};

constexpr Shader kStage1Vert{"featureEdgesStage1.vert", shaders::kFeatureEdgesStage1Vert};
constexpr Shader kStage1Frag{"featureEdgesStage1.frag", shaders::kFeatureEdgesStage1Frag};
constexpr Shader kStage2Vert{"featureEdgesStage2.vert", shaders::kFeatureEdgesStage2Vert};
constexpr Shader kStage2Silhouette{"featureEdgesStage2Silhouette.vert",
                                   shaders::kFeatureEdgesStage2SilhouetteVert};
constexpr Shader kStage2Frag{"featureEdgesStage2.frag", shaders::kFeatureEdgesStage2Frag};
constexpr Shader kStage3Vert{"featureEdgesStage3.vert", shaders::kFeatureEdgesStage3Vert};
constexpr Shader kStage3Silhouette{"featureEdgesStage3Silhouette.vert",
                                   shaders::kFeatureEdgesStage3SilhouetteVert};
constexpr Shader kStage3Frag{"featureEdgesStage3.frag", shaders::kFeatureEdgesStage3Frag};
constexpr Shader kStage4Vert{"featureEdgesStage4.vert", shaders::kFeatureEdgesStage4Vert};
constexpr Shader kStage4Frag{"featureEdgesStage4.frag", shaders::kFeatureEdgesStage4Frag};
constexpr Shader kStage5Vert{"featureEdgesStage5.vert", shaders::kFeatureEdgesStage5Vert};
constexpr Shader kStage5Frag{"featureEdgesStage5.frag", shaders::kFeatureEdgesStage5Frag};
constexpr Shader kDebugFrag{"featureEdgesDebugOut.frag", shaders::kFeatureEdgesDebugOutFrag};

bool isLinked(GLuint program) {
    // Starts as not linked, so a query that fails and writes nothing leads to a build.
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status != GL_FALSE;
}

void detachShaders(GLuint program) {
    // Two places are enough, because a program built here gets at most one vertex and one fragment
    // shader.
    GLuint attached[2] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 2, &count, attached);
    for (GLsizei i = 0; i < count; ++i) {
        glDetachShader(program, attached[i]);
    }
}

struct Builder {
    GlShaderMgr& registry;
    bool fromFiles;

    void load(GLuint program, GLenum type, const Shader& source) const {
        GLuint shader = 0;
        if (!fromFiles) {
            registry.loadAndAttachShaderFromString(program, type, source.text, shader);
        } else if (!registry.loadAndAttachShaderFromFile(program, type, source.file, shader)) {
            throw ModelProjectionException(std::string("ERROR: the shader file ") + source.file +
                                           " cannot be opened!");
        }
    }

    /// Without a vertex shader the program is the debug output, which writes an ordinary colour.
    GLuint operator()(const std::string& name, const Shader* vertex, const Shader& fragment) const {
        GLuint program = 0;
        registry.registerProgObj(name, program);
        // A linked program is returned as it is, so `fromFiles` has no effect on a name that was
        // built before.
        if (isLinked(program)) {
            return program;
        }
        detachShaders(program);  // those of an attempt that failed
        if (vertex) {
            // Must come before linking: OpenGL applies the location of an output variable only at
            // the next link.
            glBindFragDataLocationEXT(program, 0, "fragDataOut");
            load(program, GL_VERTEX_SHADER, *vertex);
        }
        load(program, GL_FRAGMENT_SHADER, fragment);
        GlShaderMgr::linkShadersToProgram(program);  // validation may fail while all samplers are on unit 0
        if (!isLinked(program)) {
            throw ModelProjectionException("ERROR: the program " + name + " does not link!");
        }
        return program;
    }
};

}  // namespace

ContourPrograms::ContourPrograms(GlShaderMgr& registry, bool fromFiles, bool silhouetteOnly) {
    const Builder build{registry, fromFiles};
    const Shader& stage2 = silhouetteOnly ? kStage2Silhouette : kStage2Vert;
    const Shader& stage3 = silhouetteOnly ? kStage3Silhouette : kStage3Vert;
    markTargets = build("featEdgeShaderStage1ProgObj", &kStage1Vert, kStage1Frag);
    // Named after the chosen vertex shader, so that the full and the silhouette variant can both
    // exist in one registry. Under a common name the second request would get back whichever was
    // linked first.
    drawEdges = build(stage2.file, &stage2, kStage2Frag);
    countCandidates = build(stage3.file, &stage3, kStage3Frag);
    sumIntervals = build("featEdgeShaderStage4ProgObj", &kStage4Vert, kStage4Frag);
    placeSamples = build("featEdgeShaderStage5ProgObj", &kStage5Vert, kStage5Frag);
    debugOutput = build("featEdgeShaderDebugProgObj", nullptr, kDebugFrag);
}

}  // namespace velnor::modelprojection::detail
