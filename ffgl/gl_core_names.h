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
// Target under which a buffer receives the pixels that glReadPixels writes, so they go into the
// buffer rather than into client memory and are reached later by mapping it.
#define GL_PIXEL_PACK_BUFFER 0x88EB
// Usage hints for glBufferData: static for data written once and drawn many times, stream read for
// data the GL writes once and the application reads back.
#define GL_STATIC_DRAW 0x88E4
#define GL_STREAM_READ 0x88E1
// Access bit for glMapBufferRange that maps the range for reading; the returned pointer stays
// valid until glUnmapBuffer.
#define GL_MAP_READ_BIT 0x0001

// Textures and samplers.
#define GL_CLAMP_TO_EDGE 0x812F
// Texture units are consecutive from GL_TEXTURE0, so GL_TEXTURE0 + n selects unit n; for example
// 0x84C0 + 2 gives GL_TEXTURE2. glActiveTexture takes these values, while glBindSampler and
// sampler uniforms set with glUniform1i take the plain unit number n.
#define GL_TEXTURE0 0x84C0
#define GL_TEXTURE1 0x84C1
#define GL_TEXTURE2 0x84C2
// A 16-bit floating point internal format; GL_HALF_FLOAT is the pixel type for uploading or
// reading such data in that width.
#define GL_RGBA16F 0x881A
#define GL_HALF_FLOAT 0x140B
// Texture parameter that bounds the highest mipmap level sampled and the last level
// glGenerateMipmap fills.
#define GL_TEXTURE_MAX_LEVEL 0x813D

// Framebuffers.
#define GL_FRAMEBUFFER 0x8D40
// Separate targets for the framebuffer drawn into and the one read from; binding GL_FRAMEBUFFER
// sets both at once.
#define GL_READ_FRAMEBUFFER 0x8CA8
#define GL_DRAW_FRAMEBUFFER 0x8CA9
// Queried with glGetIntegerv to learn the current bindings; the draw binding has the same value as
// the older GL_FRAMEBUFFER_BINDING.
#define GL_DRAW_FRAMEBUFFER_BINDING 0x8CA6
#define GL_READ_FRAMEBUFFER_BINDING 0x8CAA
#define GL_COLOR_ATTACHMENT0 0x8CE0
// The answer glCheckFramebufferStatus gives when the bound framebuffer can be drawn into; every
// other answer names a reason it cannot.
#define GL_FRAMEBUFFER_COMPLETE 0x8CD5

// Shaders and programs.
#define GL_FRAGMENT_SHADER 0x8B30
#define GL_VERTEX_SHADER 0x8B31
// Asked through glGetShaderiv and glGetProgramiv, and each answers GL_TRUE or GL_FALSE.
#define GL_COMPILE_STATUS 0x8B81
#define GL_LINK_STATUS 0x8B82
// Length of a shader's or program's log including its terminating nul, or 0 when there is no log,
// so a buffer of this size takes the whole text from the info-log calls.
#define GL_INFO_LOG_LENGTH 0x8B84
// Asked like GL_COMPILE_STATUS, but answers whether compiling or linking has finished, without
// waiting for it to finish, where the driver offers the extension.
#define GL_COMPLETION_STATUS_KHR 0x91B1  // GL_KHR_parallel_shader_compile (ARB: the same value)

// Queries.
#define GL_NUM_EXTENSIONS 0x821D

// Fences.
#define GL_SYNC_GPU_COMMANDS_COMPLETE 0x9117
// Two of the results of glClientWaitSync: the timeout passed before the fence was reached, or the
// wait itself failed. A timeout of 0 only tests the fence and does not wait.
#define GL_TIMEOUT_EXPIRED 0x911B
#define GL_WAIT_FAILED 0x911D

// F(return type, name, parameter list) for every function beyond 1.1, in name order.
#define FFGL_GL_FUNCTIONS(F)                                                                     \
  F(void, glActiveTexture, (GLenum texture))                                                     \
  F(void, glAttachShader, (GLuint program, GLuint shader))                                       \
  F(void, glBindAttribLocation, (GLuint program, GLuint index, const GLchar* name))              \
  F(void, glBindBuffer, (GLenum target, GLuint buffer))                                          \
  F(void, glBindFramebuffer, (GLenum target, GLuint framebuffer))                                \
  F(void, glBindSampler, (GLuint unit, GLuint sampler))                                          \
  F(void, glBindVertexArray, (GLuint array))                                                     \
  F(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))        \
  F(GLenum, glCheckFramebufferStatus, (GLenum target))                                           \
  F(GLenum, glClientWaitSync, (GLsync sync, GLbitfield flags, GLuint64 timeout))                 \
  F(void, glCompileShader, (GLuint shader))                                                      \
  F(GLuint, glCreateProgram, (void))                                                             \
  F(GLuint, glCreateShader, (GLenum type))                                                       \
  F(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                                   \
  F(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))                         \
  F(void, glDeleteProgram, (GLuint program))                                                     \
  F(void, glDeleteSamplers, (GLsizei count, const GLuint* samplers))                             \
  F(void, glDeleteShader, (GLuint shader))                                                       \
  F(void, glDeleteSync, (GLsync sync))                                                           \
  F(void, glDeleteVertexArrays, (GLsizei n, const GLuint* arrays))                               \
  F(void, glDetachShader, (GLuint program, GLuint shader))                                       \
  F(void, glEnableVertexAttribArray, (GLuint index))                                             \
  F(GLsync, glFenceSync, (GLenum condition, GLbitfield flags))                                   \
  F(void, glFramebufferTexture2D,                                                                \
    (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))           \
  F(void, glGenBuffers, (GLsizei n, GLuint* buffers))                                            \
  F(void, glGenFramebuffers, (GLsizei n, GLuint* framebuffers))                                  \
  F(void, glGenSamplers, (GLsizei count, GLuint* samplers))                                      \
  F(void, glGenVertexArrays, (GLsizei n, GLuint* arrays))                                        \
  F(void, glGenerateMipmap, (GLenum target))                                                     \
  F(void, glGetProgramInfoLog,                                                                   \
    (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog))                         \
  F(void, glGetProgramiv, (GLuint program, GLenum pname, GLint* params))                         \
  F(void, glGetShaderInfoLog,                                                                    \
    (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog))                          \
  F(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint* params))                           \
  F(const GLubyte*, glGetStringi, (GLenum name, GLuint index))                                   \
  F(GLint, glGetUniformLocation, (GLuint program, const GLchar* name))                           \
  F(GLboolean, glIsProgram, (GLuint program))                                                    \
  F(void, glLinkProgram, (GLuint program))                                                       \
  F(void*, glMapBufferRange,                                                                     \
    (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access))                      \
  F(void, glSamplerParameteri, (GLuint sampler, GLenum pname, GLint param))                      \
  F(void, glShaderSource,                                                                        \
    (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))            \
  F(void, glUniform1i, (GLint location, GLint v0))                                               \
  F(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1))                                 \
  F(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat* value))                   \
  F(GLboolean, glUnmapBuffer, (GLenum target))                                                   \
  F(void, glUseProgram, (GLuint program))                                                        \
  F(void, glVertexAttribPointer,                                                                 \
    (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,                \
     const void* pointer))
