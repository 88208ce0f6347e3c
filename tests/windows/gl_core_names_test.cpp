// The GL names written by hand for the Windows loader, checked against the Khronos header.
// Everything is decided at compile time: included after the header, a constant with another
// value is a macro redefinition (an error: this file is built with -Werror), and every listed
// function must have exactly the type the header declares.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include "ffgl/gl_core_names.h"

#include <type_traits>

#define KNT_CHECK_SIGNATURE(result, name, params)                    \
  static_assert(std::is_same<decltype(&::name), result(*) params>::value, \
                #name " differs from its OpenGL signature");
FFGL_GL_FUNCTIONS(KNT_CHECK_SIGNATURE)
#undef KNT_CHECK_SIGNATURE

int main() { return 0; }
