// The one header through which the project reaches OpenGL (4.1 core profile; OpenGL ES 3.0
// in the browser build).
#pragma once

#if defined(__APPLE__)
#ifndef GL_SILENCE_DEPRECATION
#define GL_SILENCE_DEPRECATION 1  // OpenGL is marked deprecated on macOS, and still works
#endif
#include <OpenGL/gl3.h>
#elif defined(_WIN32)
#include "ffgl/gl_loader.h"  // our own loader of the functions beyond OpenGL 1.1
#elif defined(__EMSCRIPTEN__)
// The browser build: OpenGL ES 3.0, which WebGL 2 offers, holds every function the project
// calls; the shaders are compiled as GLSL ES 3.00 there (render/shader_sources.cpp).
#include <GLES3/gl3.h>
#ifndef GL_COMPLETION_STATUS_KHR
#define GL_COMPLETION_STATUS_KHR 0x91B1  // GL_KHR_parallel_shader_compile
#endif
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif

#if !defined(_WIN32)
// Makes the GL functions the project calls usable in the current context; true when they
// all are. macOS and Linux link them directly, so there is nothing to load.
inline bool ffglLoadGL() { return true; }
#endif
