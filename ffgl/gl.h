// The one header through which the project reaches OpenGL (4.1 core profile).
#pragma once

#if defined(__APPLE__)
#define GL_SILENCE_DEPRECATION 1
#include <OpenGL/gl3.h>
#elif defined(_WIN32)
#include "ffgl/gl_loader.h"  // our own loader of the functions the plug-in uses
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif
