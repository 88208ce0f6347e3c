// Framebuffers: the bindings and viewport a pass must put back, and a framebuffer object that
// draws into one texture.
#pragma once

#include "ffgl/gl.h"
#include "ffgl/texture.h"

// The draw and read framebuffer bindings and the viewport as they stood when taken. A pass
// that binds a target of its own puts them back afterwards, so that the host finds its
// framebuffer and viewport as it left them.
struct FFGLFramebufferBindings {
  GLint drawFramebuffer = 0;
  GLint readFramebuffer = 0;
  GLint viewport[4] = {0, 0, 0, 0};

  static FFGLFramebufferBindings Current();
  void Restore() const;
};

// A framebuffer owned by the object, drawing into level 0 of one texture (colour attachment
// 0). Deleted by Release or the destructor, with its context current; an object that holds
// nothing makes no GL call.
class FFGLFramebuffer {
 public:
  FFGLFramebuffer() = default;
  ~FFGLFramebuffer() { Release(); }
  FFGLFramebuffer(const FFGLFramebuffer&) = delete;
  FFGLFramebuffer& operator=(const FFGLFramebuffer&) = delete;

  // Replaces what is held by a framebuffer drawing into `texture`, which must outlive it. The
  // bindings are as before afterwards. False, holding nothing, when GL gave no framebuffer
  // name or the framebuffer is incomplete.
  bool Attach(const FFGLTexture& texture);
  // Binds the framebuffer for drawing and reading, the viewport on the whole texture.
  void Bind() const;
  // Deletes the framebuffer and forgets it.
  void Release();

  bool IsReady() const { return framebuffer != 0; }
  GLuint GetGLID() const { return framebuffer; }  // 0 when none

 private:
  GLuint framebuffer = 0;
  GLsizei width = 0, height = 0;
};
