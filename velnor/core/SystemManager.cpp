/*
 * Opens a hidden GLUT window, loads the OpenGL functions through GLEW and, on request, checks the
 * extensions and prints the limits of the context. The order matters: GLUT must be initialised
 * before a window exists, the window supplies the current context that GLEW needs, and the queries
 * need both. A missing required extension ends the process, while optional ones are merely
 * reported.
 */
#include <GL/glew.h>

#include <cstdlib>
#include <initializer_list>
#include <iostream>

#include <GL/glut.h>

#include <velnor/core/SystemManager.h>

namespace velnor::core {

namespace {

// Returns only if every listed extension is present; the first one missing prints the message and
// ends the process.
void requireExtensions(std::initializer_list<const char*> extensions, const char* message) {
    for (const char* extension : extensions) {
        if (!glewIsSupported(extension)) {
            std::cerr << message << std::endl;
            std::exit(-1);
        }
    }
}

// Prints at most one name, so the list is in order of preference: with both geometry shader
// extensions present, only the EXT one appears. With none, nothing is printed.
void reportFirstSupported(std::initializer_list<const char*> extensions) {
    for (const char* extension : extensions) {
        if (glewIsSupported(extension)) {
            std::cout << extension << std::endl;
            return;
        }
    }
}

GLint limit(GLenum name) {
    // glGetIntegerv writes nothing when it rejects a name, so such a limit reads as 0.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLint nativeFragmentInstructions() {
    GLint value = 0;
    // GLEW leaves this pointer null if the driver does not offer the function; calling it then
    // would crash, so the count stays 0.
    if (glGetProgramivARB) {
        glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB, &value);
    }
    return value;
}

void reportCapabilities() {
    const GLint rectangleSize = limit(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB);
    std::cout << "GL_TEXTURE_RECTANGLE_ARB\n"
              << "GL_MAX_RECTANGLE_TEXTURE_SIZE_EXT: " << rectangleSize << "x" << rectangleSize << std::endl;
    reportFirstSupported({"GL_ARB_vertex_buffer_object"});
    reportFirstSupported({"GL_EXT_geometry_shader4", "GL_NV_geometry_shader4"});
    std::cout << "GL_MAX_DRAW_BUFFERS:\t" << limit(GL_MAX_DRAW_BUFFERS_ARB) << '\n'
              << "GL_MAX_TEXTURE_UNITS:\t\t" << limit(GL_MAX_TEXTURE_UNITS) << '\n'
              << "GL_MAX_TEXTURE_COORDS:\t" << limit(GL_MAX_TEXTURE_COORDS) << '\n'
              << "GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB:\t\t" << nativeFragmentInstructions() << '\n'
              << "GL_MAX_MODELVIEW_STACK_DEPTH:\t" << limit(GL_MAX_MODELVIEW_STACK_DEPTH) << '\n'
              << "GL_MAX_VARYING_COMPONENTS_EXT: " << limit(GL_MAX_VARYING_COMPONENTS_EXT) << '\n'
              << "GL_MAX_VERTEX_UNIFORM_COMPONENTS: " << limit(GL_MAX_VERTEX_UNIFORM_COMPONENTS) << '\n'
              << "GL_MAX_FRAGMENT_UNIFORM_COMPONENTS: " << limit(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS)
              << std::endl;
}

void checkCapabilities() {
    std::cout << "GPU Vendor: " << glGetString(GL_VENDOR) << std::endl;
    requireExtensions({"GL_ARB_fragment_shader", "GL_ARB_vertex_shader", "GL_ARB_shader_objects",
                       "GL_ARB_shading_language_100"},
                      "ERROR: GPU does not support required Shader capabilities.");
    requireExtensions({"GL_EXT_framebuffer_object"},
                      "ERROR: Framebuffer Objects (GL_EXT_framebuffer_object) are not supported.");
    requireExtensions({"GL_ARB_texture_rectangle"}, "GL_ARB_texture_rectangle is not supported");
    // Comes after the requirements because the rectangle texture limit is a valid query only with
    // that extension.
    reportCapabilities();
}

}  // namespace

void SystemManager::initOpenGLContext(int width, int height, int posX, int posY, const char* title,
                                      bool checkCaps) {
    if (!mGlutInitialized) {
        mGlutInitialized = true;
        int argc = 1;
        char argument[] = "dummy argument";
        char* argv[] = {argument, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowPosition(posX, posY);
        glutInitWindowSize(width, height);
    }
    glutSetWindow(glutCreateWindow(title));
    glutHideWindow();

    // Runs again for each new window, since GLEW looks up functions and extensions in the context
    // that is current.
    const GLenum result = glewInit();
    if (result != GLEW_OK) {
        std::cout << "ERROR: GLScene::initOpenGLContext(): " << glewGetErrorString(result) << std::endl;
        std::exit(-1);
    }
    std::cout << "Using GLEW version: " << glewGetString(GLEW_VERSION) << std::endl;

    if (checkCaps) {
        checkCapabilities();
    }
}

}  // namespace velnor::core
