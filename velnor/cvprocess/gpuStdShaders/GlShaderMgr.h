#pragma once

#include <map>
#include <string>
#include <vector>

#include <velnor/platform/corebase/gl/GlTypes.h>

namespace velnor::cvprocess {

/// Builds GLSL programs, keeps them by name and deletes them with itself. All but the file operations need
/// the context.
///
/// A shader that does not compile, a file that opens but cannot be read and an OpenGL error on attaching end
/// the process with code -1. Progress goes to the standard output.
class GlShaderMgr {
public:
    /// The text of one shader of a program.
    struct Stage {
        GLenum type;
        std::string source;
    };

    /// Ends the process with code 1 without OpenGL 2.0.
    GlShaderMgr();
    GlShaderMgr(const GlShaderMgr&) = delete;
    GlShaderMgr& operator=(const GlShaderMgr&) = delete;
    virtual ~GlShaderMgr();

    /// Gives the program of that name. @return true if it is new, and still has to be loaded and linked
    bool registerProgObj(const std::string& name, GLuint& program);

    /// Compiles a file, unless that path was loaded before, and attaches it. A file that opens but cannot be
    /// read ends the process, as in readShaderFile().
    /// @return false if the file does not open
    bool loadAndAttachShaderFromFile(const GLuint& program, GLenum type, const char* path, GLuint& shader);
    /// Compiles a text, unless that text was loaded before, and attaches it. @return true
    bool loadAndAttachShaderFromString(const GLuint& program, GLenum type, const std::string& source,
                                       GLuint& shader);

    /// Registers a program and, if it is new, loads its stages and links it.
    ///
    /// @param name            of the program
    /// @param stages          in the order of loading
    /// @param fragmentOutput  a user-defined output of the fragment shader to bind to colour 0, or null
    GLuint buildProgram(const std::string& name, const std::vector<Stage>& stages,
                        const char* fragmentOutput = nullptr);

    /// True, or ends the process with code 1.
    static bool checkSupportForProgrammableShaders();
    static bool compileGlsl(GLuint shader, const unsigned char* source);
    /// Links and validates; a failure of either is reported on the standard error stream.
    static bool linkShadersToProgram(GLuint program);
    static void printShaderInfoLog(GLuint shader);
    static void printProgramInfoLog(GLuint program);
    /// 0 selects the fixed-function pipeline.
    static void useProgObj(GLuint program);
    static void resetProgObj() { useProgObj(0); }

    /// 0.0 if the version cannot be read.
    static void getGlVersion(int& major, int& minor);
    /// 0.0 without GLSL, and 1.9 for the GLSL extension of OpenGL 1.x.
    static void getGlslVersion(int& major, int& minor);

    /// The file's text with a closing NUL, to be freed with delete[]; null if the file does not open. A path
    /// that opens but is no regular file (a directory, a FIFO, a device) ends the process with code -1,
    /// without waiting for a writer or reading on.
    static char* readShaderFile(const char* path);

    /// Writes C++ source that defines a std::string with the text of a shader file.
    ///
    /// The variable is named after `inPath`, with every character outside [A-Za-z0-9_] turned into an
    /// underscore and "shader_" in front of a leading digit or of a C++ keyword. The string holds the file's
    /// bytes, but for block comments over several lines, which become line comments; those within one line
    /// stay as they are.
    /// @return 1, or -1 if the input does not open, is no regular file or holds a NUL byte, if the output
    ///         is the input file or cannot be written
    static int convertShaderFileToString(const char* inPath, const char* outPath, bool append);

private:
    bool attachIfLoaded(GLuint program, const std::string& key, GLuint& shader) const;

    std::map<std::string, GLuint> mProgObjMap;
    std::map<std::string, GLuint> mShaderMap;  ///< by path, or by whole text
};

}  // namespace velnor::cvprocess
