// An OpenGL 4.1 core context without a window, the headless host's stand-in for the GL context
// a VJ host owns. EGL on Mesa's surfaceless platform (llvmpipe renders on the CPU where there
// is no GPU); the default EGL display with a 1x1 pbuffer where that platform is missing.
#pragma once

#include <string>

namespace knt {

class GlContext {
 public:
  GlContext() = default;
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // Creates the context and makes it current on the calling thread. False, with the reason in
  // `error`, when no context of version 4.1 or later with the core profile can be had.
  bool create(std::string& error);
  // Releases the context and its display connection; safe to call when none exists.
  void destroy();

  bool valid() const { return context != nullptr; }
  // Makes the context current on the calling thread; false when it is not valid.
  bool makeCurrent() const;
  // "renderer | version" as the driver reports them, for logs.
  std::string description() const;

 private:
  void* display = nullptr;  // EGLDisplay
  void* context = nullptr;  // EGLContext
  void* surface = nullptr;  // EGLSurface, only for the pbuffer fallback
};

}  // namespace knt
