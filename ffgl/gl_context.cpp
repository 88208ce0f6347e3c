#include "ffgl/gl_context.h"

#if defined(__APPLE__)
// CGL is marked deprecated along with the rest of OpenGL on macOS; the warning would stop a
// -Werror build.
#ifndef GL_SILENCE_DEPRECATION
#define GL_SILENCE_DEPRECATION 1
#endif
#include <OpenGL/OpenGL.h>

void* ffglCurrentContext() { return CGLGetCurrentContext(); }

#elif defined(_WIN32)
#include <windows.h>

void* ffglCurrentContext() { return wglGetCurrentContext(); }

#elif defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>

#include <cstdint>

// The WebGL context of the page: a small non-zero handle, 0 when none is current.
void* ffglCurrentContext() {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(emscripten_webgl_get_current_context()));
}

#else
#include <dlfcn.h>

#include <atomic>

namespace {

using GetCurrentContextFn = void* (*)();

// Finds `symbol` among the libraries the process already has; loads nothing. A library the
// host opened privately is found by its file name without being loaded a second time.
GetCurrentContextFn lookUp(const char* symbol, const char* const* libraries) {
  if (void* found = dlsym(RTLD_DEFAULT, symbol)) return reinterpret_cast<GetCurrentContextFn>(found);
  for (const char* const* library = libraries; *library != nullptr; ++library) {
    void* handle = dlopen(*library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) continue;
    // When found, the reference NOLOAD took is kept, so the function stays valid even if
    // the host closes its own handle.
    if (void* found = dlsym(handle, symbol)) return reinterpret_cast<GetCurrentContextFn>(found);
    dlclose(handle);
  }
  return nullptr;
}

// Found functions are kept; a miss is retried next time, since the host may load its GL
// library after the plug-in first asked.
GetCurrentContextFn cached(std::atomic<GetCurrentContextFn>& slot, const char* symbol,
                           const char* const* libraries) {
  GetCurrentContextFn fn = slot.load(std::memory_order_acquire);
  if (fn == nullptr) {
    fn = lookUp(symbol, libraries);
    if (fn != nullptr) slot.store(fn, std::memory_order_release);
  }
  return fn;
}

const char* const EGL_LIBRARIES[] = {"libEGL.so.1", "libEGL.so", nullptr};
const char* const GLX_LIBRARIES[] = {"libGLX.so.0", "libGL.so.1", "libGLX.so", "libGL.so", nullptr};

std::atomic<GetCurrentContextFn> g_eglGetCurrentContext{nullptr};
std::atomic<GetCurrentContextFn> g_glXGetCurrentContext{nullptr};

}  // namespace

void* ffglCurrentContext() {
  if (GetCurrentContextFn egl = cached(g_eglGetCurrentContext, "eglGetCurrentContext", EGL_LIBRARIES)) {
    if (void* context = egl()) return context;
  }
  if (GetCurrentContextFn glx = cached(g_glXGetCurrentContext, "glXGetCurrentContext", GLX_LIBRARIES)) {
    if (void* context = glx()) return context;
  }
  return nullptr;
}
#endif
