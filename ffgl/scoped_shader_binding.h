// Uses a GL program for the lifetime of the object and stops using it (program 0) at the
// end of the scope, so a draw leaves no program bound for the host.
#pragma once

#include "ffgl/gl.h"
#include "ffgl/shader.h"

class ScopedShaderBinding {
 public:
  explicit ScopedShaderBinding(GLuint program) { glUseProgram(program); }
  explicit ScopedShaderBinding(const FFGLShader& shader) : ScopedShaderBinding(shader.GetGLID()) {}
  ~ScopedShaderBinding() { glUseProgram(0); }

  ScopedShaderBinding(const ScopedShaderBinding&) = delete;
  ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;
};
