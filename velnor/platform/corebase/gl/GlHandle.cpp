/*
 * Pairs the OpenGL call that creates one name of a kind with the call that deletes it, for Handle
 * to use; a new kind needs a case in both switches.
 */
#include <GL/glew.h>

#include <velnor/platform/corebase/gl/GlHandle.h>

namespace velnor::core::gl {

GLuint createName(Kind kind) {
    GLuint name = 0;
    switch (kind) {
        case Kind::TEXTURE:
            glGenTextures(1, &name);
            break;
        case Kind::RENDER_BUFFER:
            glGenRenderbuffersEXT(1, &name);
            break;
        case Kind::DISPLAY_LIST:
            // Returns 0 when no list can be created, which Handle treats as owning nothing.
            name = glGenLists(1);
            break;
        case Kind::QUERY:
            glGenQueriesARB(1, &name);
            break;
    }
    return name;
}

void deleteName(Kind kind, GLuint name) {
    switch (kind) {
        case Kind::TEXTURE:
            glDeleteTextures(1, &name);
            break;
        case Kind::RENDER_BUFFER:
            glDeleteRenderbuffersEXT(1, &name);
            break;
        case Kind::DISPLAY_LIST:
            // Takes the first name and then the count, the reverse of the other calls.
            glDeleteLists(name, 1);
            break;
        case Kind::QUERY:
            glDeleteQueriesARB(1, &name);
            break;
    }
}

}  // namespace velnor::core::gl
