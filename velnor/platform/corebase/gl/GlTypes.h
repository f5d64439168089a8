#pragma once

// The public headers include no OpenGL header, so that an application may include GLEW, gl.h or another
// loader before or after them. These three are declared exactly as all of those declare them.
using GLenum = unsigned int;
using GLint = int;
using GLuint = unsigned int;
