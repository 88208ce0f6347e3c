// One GLSL program built from a vertex and a fragment source. Attribute locations are fixed
// before linking: 0 vPosition, 1 vUV, matching FFGLScreenQuad. The GL calls need the
// context the program belongs to; the destructor makes none, so a program made in another
// context is never deleted by accident: release it with FreeGLResources.
#pragma once

#include "ffgl/gl.h"

class FFGLShader {
 public:
  FFGLShader() = default;
  ~FFGLShader() = default;
  FFGLShader(const FFGLShader&) = delete;
  FFGLShader& operator=(const FFGLShader&) = delete;

  // Compiles both sources and links them, replacing any program held. On failure frees every
  // object it made, prints the compiler or linker log to stderr and returns false.
  bool Compile(const char* vertexSource, const char* fragmentSource);
  // Whether a linked program is held.
  bool IsReady() const { return program != 0; }
  // The GL program name, 0 when none.
  GLuint GetGLID() const { return program; }
  // Location of the named uniform, -1 when the program lacks it (or none is held).
  GLint FindUniform(const char* name) const;
  // Deletes the program (with its context current) and forgets it.
  void FreeGLResources();

 private:
  GLuint program = 0;
};
