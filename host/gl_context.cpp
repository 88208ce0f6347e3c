/*
 * Creates a windowless OpenGL 4.1 core context through EGL. It tries Mesa's surfaceless platform
 * display first and falls back to the default display, binds desktop OpenGL, picks an 8-bit RGBA
 * config usable for pbuffers, and creates the context. The context is made current without a
 * surface, or, when that is refused, with a 1×1 pbuffer. `create()` then reads the version and
 * profile back and rejects anything below 4.1 core. Every failure path calls `destroy()`, which
 * releases the surface and context but leaves the display initialised, so `create()` may be called
 * again.
 */
#include "host/gl_context.h"

#include <cstdio>
#include <cstring>

// Defined before the EGL headers so their platform types are not built on X11 headers.
#define EGL_NO_X11 1
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "ffgl/gl.h"

namespace knt {

namespace {

// Extension lists are space-separated, so a bare `strstr` hit may be a prefix of a longer name.
// For example, "EGL_X" in "EGL_X_ext EGL_X" is rejected at the first hit (followed by '_') and
// accepted at the second.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// Reads `eglGetError` at once, so it must be called right after the failing EGL call. `snprintf`
// cuts the message at 95 characters.
std::string eglFailure(const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what, unsigned(eglGetError()));
  return text;
}

// The surfaceless Mesa display, or EGL_NO_DISPLAY when the platform is not offered.
EGLDisplay surfacelessDisplay() {
  // Client extensions are queried on `EGL_NO_DISPLAY`. Implementations without client extensions
  // answer null, which `hasExtension` treats as absent.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

GlContext::~GlContext() { destroy(); }

bool GlContext::create(std::string& error) {
  destroy();
  EGLDisplay dpy = surfacelessDisplay();
  EGLint major = 0, minor = 0;
  // Either a missing surfaceless platform or a failed initialisation sends control to the default
  // display.
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
    dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
      error = eglFailure("no EGL display: eglInitialize");
      return false;
    }
  }
  display = dpy;

  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = eglFailure("eglBindAPI(OpenGL)");
    destroy();
    return false;
  }
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                  EGL_ALPHA_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Only one config is asked for. A zero count means none matched even when the call itself
  // succeeds.
  if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) {
    error = eglFailure("eglChooseConfig(OpenGL, pbuffer)");
    destroy();
    return false;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 4,
                                   EGL_CONTEXT_MINOR_VERSION, 1,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    // Stored as nullptr so `valid()` stays false and `destroy()` does not try to destroy it.
    context = nullptr;
    error = eglFailure("eglCreateContext(OpenGL 4.1 core)");
    destroy();
    return false;
  }

  // Surfaceless where the display allows it, else a 1x1 pbuffer; drawing goes to framebuffers.
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    surface = eglCreatePbufferSurface(dpy, config, pbufferAttribs);
    if (surface == EGL_NO_SURFACE) {
      surface = nullptr;
      error = eglFailure("eglCreatePbufferSurface");
      destroy();
      return false;
    }
    if (!eglMakeCurrent(dpy, surface, surface, context)) {
      error = eglFailure("eglMakeCurrent");
      destroy();
      return false;
    }
  }

  GLint glMajor = 0, glMinor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &glMajor);
  glGetIntegerv(GL_MINOR_VERSION, &glMinor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // Version folded into one number: 4.1 gives 41 and passes, 3.3 gives 33 and fails, 4.6 gives 46
  // and passes. The core profile bit must also be set.
  if (glMajor * 10 + glMinor < 41 || !(profile & GL_CONTEXT_CORE_PROFILE_BIT)) {
    char text[96];
    std::snprintf(text, sizeof text, "context is OpenGL %d.%d (profile mask %d), need 4.1 core",
                  glMajor, glMinor, profile);
    error = text;
    destroy();
    return false;
  }
  return true;
}

void GlContext::destroy() {
  if (!display) return;
  // The context is released from the thread before its surface and context are destroyed.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (surface) eglDestroySurface(display, surface);
  if (context) eglDestroyContext(display, context);
  // No eglTerminate: an EGL display is one per process, and terminating it would pull the
  // ground from under any other context made on it.
  display = nullptr;
  context = nullptr;
  surface = nullptr;
}

bool GlContext::makeCurrent() const {
  if (!valid()) return false;
  // Null surface means surfaceless creation succeeded, so the context is bound with no surface, as
  // in `create()`.
  EGLSurface s = surface ? surface : EGL_NO_SURFACE;
  return eglMakeCurrent(display, s, s, context) == EGL_TRUE;
}

std::string GlContext::description() const {
  if (!valid()) return "no context";
  // `glGetString` answers for the context current on the calling thread, which may not be this
  // one.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(renderer ? renderer : "?") + " | " + (version ? version : "?");
}

}  // namespace knt
