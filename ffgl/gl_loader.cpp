// The Windows loader of the GL functions beyond 1.1 (see gl_loader.h).
#include "ffgl/gl_loader.h"

#include "ffgl/log.h"

#include <mutex>

#define FFGL_GL_DEFINE_POINTER(result, name, params) FFGLProc_##name name = nullptr;
FFGL_GL_FUNCTIONS(FFGL_GL_DEFINE_POINTER)
#undef FFGL_GL_DEFINE_POINTER

namespace {

std::mutex g_loadMutex;
HGLRC g_loadedFor = nullptr;  // the context the pointers were last filled from

// The function `name` of the current context, or null. Some drivers answer a small number
// or -1 instead of null for a function they do not have.
void (*lookUp(const char* name))() {
  PROC found = wglGetProcAddress(name);
  const intptr_t value = reinterpret_cast<intptr_t>(found);
  if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) return nullptr;
  // void (*)() is the type any function pointer may pass through.
  return reinterpret_cast<void (*)()>(found);
}

}  // namespace

bool ffglLoadGL() {
  HGLRC context = wglGetCurrentContext();
  if (context == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_loadMutex);
  if (context == g_loadedFor) return true;

  // Everything is looked up first, so that a context lacking a function leaves the
  // pointers other instances are drawing with untouched.
  struct Table {
#define FFGL_GL_FIELD(result, name, params) FFGLProc_##name name;
    FFGL_GL_FUNCTIONS(FFGL_GL_FIELD)
#undef FFGL_GL_FIELD
  } found;
  bool complete = true;
#define FFGL_GL_LOOK_UP(result, name, params)                                            \
  found.name = reinterpret_cast<FFGLProc_##name>(lookUp(#name));                         \
  if (found.name == nullptr) {                                                           \
    complete = false;                                                                    \
    LogToHost("OpenGL function " #name " is missing: the effect needs OpenGL 4.1");      \
  }
  FFGL_GL_FUNCTIONS(FFGL_GL_LOOK_UP)
#undef FFGL_GL_LOOK_UP
  if (!complete) return false;

  // Contexts of one driver answer the same addresses: a pointer is only written when a
  // context of another driver answers differently.
#define FFGL_GL_STORE(result, name, params) \
  if (::name != found.name) ::name = found.name;
  FFGL_GL_FUNCTIONS(FFGL_GL_STORE)
#undef FFGL_GL_STORE
  g_loadedFor = context;
  return true;
}
