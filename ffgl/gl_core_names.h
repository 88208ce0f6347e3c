// The OpenGL names beyond version 1.1 that the project calls, written from the GL 4.1 core
// signatures: the constants as macros and the functions as one list. On Windows the loader
// (gl_loader.h) turns the list into function pointers filled from the current context.
// This header includes nothing and needs the GL types (GLchar, GLsizeiptr, ...) only where
// the list is expanded, so a test can compare it with the Khronos header on Linux.
//
// A GL function used anywhere in ffgl/, render/ or plugin/ that is not in OpenGL 1.1 must
// be listed here, or the Windows build does not compile.
#pragma once

// Buffers.
#define GL_ARRAY_BUFFER 0x8892
#define GL_STATIC_DRAW 0x88E4

// Shaders and programs.
#define GL_FRAGMENT_SHADER 0x8B30
#define GL_VERTEX_SHADER 0x8B31
#define GL_COMPILE_STATUS 0x8B81
#define GL_LINK_STATUS 0x8B82
#define GL_INFO_LOG_LENGTH 0x8B84

// F(return type, name, parameter list) for every function beyond 1.1, in name order.
#define FFGL_GL_FUNCTIONS(F)                                                                     \
  F(void, glAttachShader, (GLuint program, GLuint shader))                                       \
  F(void, glBindAttribLocation, (GLuint program, GLuint index, const GLchar* name))              \
  F(void, glBindBuffer, (GLenum target, GLuint buffer))                                          \
  F(void, glBindVertexArray, (GLuint array))                                                     \
  F(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))        \
  F(void, glCompileShader, (GLuint shader))                                                      \
  F(GLuint, glCreateProgram, (void))                                                             \
  F(GLuint, glCreateShader, (GLenum type))                                                       \
  F(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                                   \
  F(void, glDeleteProgram, (GLuint program))                                                     \
  F(void, glDeleteShader, (GLuint shader))                                                       \
  F(void, glDeleteVertexArrays, (GLsizei n, const GLuint* arrays))                               \
  F(void, glDetachShader, (GLuint program, GLuint shader))                                       \
  F(void, glEnableVertexAttribArray, (GLuint index))                                             \
  F(void, glGenBuffers, (GLsizei n, GLuint* buffers))                                            \
  F(void, glGenVertexArrays, (GLsizei n, GLuint* arrays))                                        \
  F(void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog)) \
  F(void, glGetProgramiv, (GLuint program, GLenum pname, GLint* params))                         \
  F(void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog)) \
  F(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint* params))                           \
  F(GLint, glGetUniformLocation, (GLuint program, const GLchar* name))                           \
  F(void, glLinkProgram, (GLuint program))                                                       \
  F(void, glShaderSource,                                                                        \
    (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))            \
  F(void, glUseProgram, (GLuint program))                                                        \
  F(void, glVertexAttribPointer,                                                                 \
    (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,                \
     const void* pointer))
