// OpenGL on Windows. opengl32.dll exports OpenGL 1.1 only (its functions come from
// <GL/gl.h>); every later function the project calls is a pointer of the same name, filled
// from the current context by ffglLoadGL. The rest of the code calls glCreateShader(...) and
// uses GL_VERTEX_SHADER exactly as on the other platforms.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN 1
#endif
#ifndef NOMINMAX
#define NOMINMAX 1
#endif
#include <windows.h>

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

// Types added after OpenGL 1.1.
typedef char GLchar;
typedef ptrdiff_t GLsizeiptr;
typedef ptrdiff_t GLintptr;
typedef int64_t GLint64;
typedef uint64_t GLuint64;
typedef struct __GLsync* GLsync;

#include "ffgl/gl_core_names.h"

// One pointer type and one pointer per listed function: `glCreateShader` is a variable of
// type FFGLProc_glCreateShader, null until ffglLoadGL has filled it.
#define FFGL_GL_DECLARE_POINTER(result, name, params) \
  typedef result(APIENTRY* FFGLProc_##name) params;   \
  extern FFGLProc_##name name;
FFGL_GL_FUNCTIONS(FFGL_GL_DECLARE_POINTER)
#undef FFGL_GL_DECLARE_POINTER

// Fills every listed function from the calling thread's current WGL context. True when all
// were found; false, leaving the pointers as they were, when no context is current or any
// function is missing (which it names in the host's log). Cheap when the context is the one
// loaded last. Call it with the context current before the first GL call of an instance.
bool ffglLoadGL();
