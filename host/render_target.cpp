/*
 * Owns the host's output colour texture and its framebuffer. clear and readBack bind the
 * framebuffer only for their own work and restore the bindings they found.
 */
#include "host/render_target.h"

#include <cstring>

#include "ffgl/gl.h"

namespace knt {

void RenderTarget::destroy() {
  framebuffer_.Release();
  colour.Release();
}

bool RenderTarget::create(int width, int height) {
  destroy();
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // This check runs after destroy, so a rejected size leaves no target behind.
  if (width < 1 || height < 1 || width > maxSize || height > maxSize) return false;
  if (!colour.Allocate(width, height, GL_LINEAR, GL_LINEAR) || !framebuffer_.Attach(colour)) {
    destroy();
    return false;
  }
  return true;
}

void RenderTarget::clear(float r, float g, float b, float a) const {
  const FFGLFramebufferBindings before = FFGLFramebufferBindings::Current();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_.GetGLID());
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  // Puts the clear colour back to GL's default of transparent black.
  glClearColor(0, 0, 0, 0);
  before.Restore();
}

bool RenderTarget::readBack(Image& out) const {
  if (!framebuffer_.IsReady()) return false;
  const int w = width(), h = height();
  const size_t stride = size_t(w) * 4;
  out.width = w;
  out.height = h;
  out.pixels.resize(stride * size_t(h));
  rows.resize(out.pixels.size());
  const FFGLFramebufferBindings before = FFGLFramebufferBindings::Current();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.GetGLID());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // No pack buffer and default row length, so rows arrive tightly packed at w*4 bytes into `rows`.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  before.Restore();
  // GL rows run from the bottom up; they are copied over so that row 0 is the top of the picture.
  for (int y = 0; y < h; ++y) std::memcpy(out.at(0, y), &rows[size_t(h - 1 - y) * stride], stride);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace knt
