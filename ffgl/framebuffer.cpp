/*
 * Wraps one GL framebuffer object that renders into a texture's level-0 colour attachment. Attach
 * builds it, saving the caller's draw and read bindings and viewport through
 * FFGLFramebufferBindings and restoring them afterwards. Bind makes it current with a viewport of
 * the full texture size. Release deletes it and zeroes the size.
 */
#include "ffgl/framebuffer.h"

FFGLFramebufferBindings FFGLFramebufferBindings::Current() {
  FFGLFramebufferBindings b;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &b.drawFramebuffer);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &b.readFramebuffer);
  glGetIntegerv(GL_VIEWPORT, b.viewport);
  return b;
}

void FFGLFramebufferBindings::Restore() const {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

bool FFGLFramebuffer::Attach(const FFGLTexture& texture) {
  // Dropping any earlier object first keeps one GL framebuffer per wrapper. A failed attach leaves
  // the wrapper empty with size 0.
  Release();
  glGenFramebuffers(1, &framebuffer);
  if (framebuffer == 0) return false;
  const FFGLFramebufferBindings before = FFGLFramebufferBindings::Current();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.GetGLID(), 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The host's bindings come back whether or not the attachment turned out complete.
  before.Restore();
  if (!complete) {
    Release();
    return false;
  }
  width = texture.GetWidth();
  height = texture.GetHeight();
  return true;
}

void FFGLFramebuffer::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
}

void FFGLFramebuffer::Release() {
  if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
  framebuffer = 0;
  width = height = 0;
}
