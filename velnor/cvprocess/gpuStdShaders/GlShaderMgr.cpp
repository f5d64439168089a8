/*
 * Compiles shaders, links them into programs and caches both, programs by name and shaders by path
 * or whole text. A build runs from registerProgObj() through a loader, which attaches a cached
 * shader or compiles a new one, to linkShadersToProgram(). The OpenGL ids stay in the two maps
 * until the destructor deletes them, so callers hold plain numbers that they must not delete. The
 * logs and the error checks around them go through GlFbo::checkGlErrors(), which clears the
 * pending errors as it reports them.
 */
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>

#include <velnor/core/util/detail/RegularFile.h>
#include <velnor/cvprocess/gpuStdShaders/GlFbo.h>
#include <velnor/cvprocess/gpuStdShaders/GlShaderMgr.h>

namespace velnor::cvprocess {

using core::util::detail::FileRead;
using core::util::detail::readRegularFile;

namespace {

// std::exit() does not unwind the stack, so local objects of the callers, a manager among them,
// are not destroyed.
[[noreturn]] void fatal(const std::string& message, int exitCode) {
    std::cerr << message << std::endl;
    std::exit(exitCode);
}

// The preset 0 stays if OpenGL rejects the query, and callers then read it as "not compiled" or
// "no log".
GLint shaderProperty(GLuint shader, GLenum name) {
    GLint value = 0;
    glGetShaderiv(shader, name, &value);
    return value;
}

GLint programProperty(GLuint program, GLenum name) {
    GLint value = 0;
    glGetProgramiv(program, name, &value);
    return value;
}

bool compile(GLuint shader, const char* source) {
    return GlShaderMgr::compileGlsl(shader, reinterpret_cast<const unsigned char*>(source));
}

// Both loaders call printShaderInfoLog() just before this, which clears older errors, so an error
// found here comes from the attaching.
void attach(GLuint program, GLuint shader) {
    glAttachShader(program, shader);
    if (GlFbo::checkGlErrors(nullptr)) {
        std::exit(-1);
    }
}

bool isAttached(GLuint program, GLuint shader) {
    std::vector<GLuint> attached(programProperty(program, GL_ATTACHED_SHADERS));
    glGetAttachedShaders(program, static_cast<GLsizei>(attached.size()), nullptr, attached.data());
    return std::find(attached.begin(), attached.end(), shader) != attached.end();
}

// The length counts the closing NUL, so 1 is an empty log and 0 is none, and neither prints a
// title. `fetch` is the shader or the program variant, which share one signature.
void printLog(const char* title, GLuint object, GLint length, PFNGLGETSHADERINFOLOGPROC fetch,
              const char* outOfMemory) {
    if (length <= 1) {
        return;
    }
    const std::unique_ptr<char[]> log(new (std::nothrow) char[length]);
    if (!log) {
        fatal(outOfMemory, 1);
    }
    fetch(object, length, nullptr, log.get());
    std::cout << title << '\n' << log.get() << std::endl;
}

// glGetString() gives null on an error, for instance without a context; the empty text lets
// sscanf() and strstr() run all the same.
const char* glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Reads only the leading pair of numbers: "4.60 vendor text" gives 4 and 60, and "2.1.2" gives 2
// and 1. If only one number is found, it is reset too, so the result is a full pair or 0.0.
void parseVersion(GLenum name, int& major, int& minor, const char* complaint) {
    if (std::sscanf(glText(name), "%d.%d", &major, &minor) != 2) {
        major = minor = 0;
        std::cerr << complaint << std::endl;
    }
}

}  // namespace

GlShaderMgr::GlShaderMgr() {
    checkSupportForProgrammableShaders();
}

GlShaderMgr::~GlShaderMgr() {
    // A program in use would only be marked for deletion, so none may be current here. Deleting
    // the programs detaches their shaders, which can then go at once.
    resetProgObj();
    for (const auto& [name, program] : mProgObjMap) {
        glDeleteProgram(program);
    }
    for (const auto& [key, shader] : mShaderMap) {
        glDeleteShader(shader);
    }
}

bool GlShaderMgr::registerProgObj(const std::string& name, GLuint& program) {
    // emplace() leaves a known name's entry alone, so the 0 is only a placeholder for a new one
    // and glCreateProgram() runs once per name.
    const auto [entry, isNew] = mProgObjMap.emplace(name, 0);
    if (isNew) {
        entry->second = glCreateProgram();
    }
    program = entry->second;
    return isNew;
}

bool GlShaderMgr::loadAndAttachShaderFromFile(const GLuint& program, GLenum type, const char* path,
                                              GLuint& shader) {
    // A known path is not read again, so later changes to the file have no effect during the life
    // of this manager.
    if (attachIfLoaded(program, path, shader)) {
        return true;
    }
    const std::unique_ptr<char[]> source(readShaderFile(path));
    // Nothing has been created or cached yet, so a later call with the same path tries the file
    // again.
    if (!source) {
        return false;
    }
    shader = mShaderMap[path] = glCreateShader(type);
    if (!compile(shader, source.get())) {
        fatal(std::string("ERROR: Unable to compile ") + path + ".", -1);
    }
    printShaderInfoLog(shader);
    attach(program, shader);
    std::cout << "Attached shader: " << path << std::endl;
    return true;
}

bool GlShaderMgr::loadAndAttachShaderFromString(const GLuint& program, GLenum type, const std::string& source,
                                                GLuint& shader) {
    if (attachIfLoaded(program, source, shader)) {
        return true;
    }
    shader = mShaderMap[source] = glCreateShader(type);
    const bool compiled = compile(shader, source.c_str());
    // Printed before the result is looked at, so that the compiler's messages appear before the
    // process ends.
    printShaderInfoLog(shader);
    if (!compiled) {
        fatal("ERROR: Unable to compile shader Id: " + std::to_string(shader), -1);
    }
    attach(program, shader);
    std::cout << "Attached shader Id: " << shader << std::endl;
    return true;
}

GLuint GlShaderMgr::buildProgram(const std::string& name, const std::vector<Stage>& stages,
                                 const char* fragmentOutput) {
    GLuint program = 0;
    if (registerProgObj(name, program)) {
        // The binding takes effect at the next link, so it has to come before
        // linkShadersToProgram(). For a name already registered, neither the output nor the stages
        // are looked at.
        if (fragmentOutput) {
            glBindFragDataLocationEXT(program, 0, fragmentOutput);
        }
        for (const Stage& stage : stages) {
            GLuint shader = 0;
            loadAndAttachShaderFromString(program, stage.type, stage.source, shader);
        }
        linkShadersToProgram(program);
    }
    return program;
}

bool GlShaderMgr::attachIfLoaded(GLuint program, const std::string& key, GLuint& shader) const {
    const auto entry = mShaderMap.find(key);
    if (entry == mShaderMap.end()) {
        return false;
    }
    std::cout << "shader already loaded" << std::endl;
    shader = entry->second;
    // Attaching a shader twice to one program is an OpenGL error, which would stay pending until
    // the next check.
    if (!isAttached(program, shader)) {
        glAttachShader(program, shader);
    }
    return true;
}

bool GlShaderMgr::checkSupportForProgrammableShaders() {
    if (!glewIsSupported("GL_VERSION_2_0")) {
        fatal("ERROR: OpenGL 2.0 not found.", 1);
    }
    std::cout << "Ready for OpenGL 2.x programmable shaders." << std::endl;
    return true;
}

bool GlShaderMgr::compileGlsl(GLuint shader, const unsigned char* source) {
    const auto* text = reinterpret_cast<const GLchar*>(source);
    // The null lengths tell OpenGL that the text ends at its NUL, so `source` must have one.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shaderProperty(shader, GL_COMPILE_STATUS) != 0;
}

bool GlShaderMgr::linkShadersToProgram(GLuint program) {
    glLinkProgram(program);
    // Comes before the status check, so that the linker's messages show on failure as well.
    printProgramInfoLog(program);
    if (programProperty(program, GL_LINK_STATUS) == 0) {
        std::cerr << "ERROR: Linking failed." << std::endl;
        return false;
    }
    std::cout << "Shader validation" << std::endl;
    // Validation judges the program against the OpenGL state of this moment and writes the log
    // anew, hence the second printing below.
    glValidateProgram(program);
    if (programProperty(program, GL_VALIDATE_STATUS) == 0) {
        std::cerr << "ERROR: Validation failed." << std::endl;
        return false;
    }
    printProgramInfoLog(program);
    return true;
}

void GlShaderMgr::printShaderInfoLog(GLuint shader) {
    // Reports and clears what earlier calls left, so that the check at the end shows only errors
    // from fetching the log.
    GlFbo::checkGlErrors("printShaderInfoLog");
    printLog("Shader InfoLog:", shader, shaderProperty(shader, GL_INFO_LOG_LENGTH), glGetShaderInfoLog,
             "Could not allocate InfoLog buffer");
    GlFbo::checkGlErrors("printShaderInfoLog");
}

void GlShaderMgr::printProgramInfoLog(GLuint program) {
    const GLint length = programProperty(program, GL_INFO_LOG_LENGTH);
    GlFbo::checkGlErrors("printProgramInfoLog");
    printLog("Program InfoLog:", program, length, glGetProgramInfoLog,
             "ERROR: Could not allocate InfoLog buffer");
    GlFbo::checkGlErrors("printProgramInfoLog");
}

void GlShaderMgr::useProgObj(GLuint program) {
    glUseProgram(program);
}

void GlShaderMgr::getGlVersion(int& major, int& minor) {
    parseVersion(GL_VERSION, major, minor, "Invalid GL_VERSION format!!");
}

void GlShaderMgr::getGlslVersion(int& major, int& minor) {
    int glMajor = 0;
    int glMinor = 0;
    getGlVersion(glMajor, glMinor);
    // An unreadable OpenGL version arrives as major 0, takes neither branch below and leaves 0.0.
    major = minor = 0;
    if (glMajor >= 2) {
        parseVersion(GL_SHADING_LANGUAGE_VERSION, major, minor,
                     "Invalid GL_SHADING_LANGUAGE_VERSION format!");
    } else if (glMajor == 1 && std::strstr(glText(GL_EXTENSIONS), "GL_ARB_shading_language_100")) {
        major = 1;
        minor = 9;
    }
}

char* GlShaderMgr::readShaderFile(const char* path) {
    std::string text;
    const FileRead read = readRegularFile(path, text);
    if (read == FileRead::NotOpened) {
        return nullptr;
    }
    if (read == FileRead::NotReadable) {
        fatal(std::string("ERROR: Could not load shader file: ") + path, -1);
    }
    // The extra byte takes the closing NUL from c_str(): a text of 3 bytes fills a buffer of 4.
    // compileGlsl() passes no length and relies on it.
    char* buffer = new char[text.size() + 1];
    std::copy_n(text.c_str(), text.size() + 1, buffer);
    return buffer;
}

}  // namespace velnor::cvprocess
