#include "host/render_target.h"

#include <algorithm>

#include "ffgl/gl.h"

namespace knt {

RenderTarget::~RenderTarget() { destroy(); }

void RenderTarget::destroy() {
  if (fbo) {
    GLuint f = fbo;
    glDeleteFramebuffers(1, &f);
  }
  if (colour) {
    GLuint t = colour;
    glDeleteTextures(1, &t);
  }
  fbo = colour = 0;
  w = h = 0;
}

bool RenderTarget::create(int width, int height) {
  destroy();
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (width < 1 || height < 1 || width > maxSize || height > maxSize) return false;

  GLuint t = 0, f = 0;
  glGenTextures(1, &t);
  glGenFramebuffers(1, &f);
  colour = t;
  fbo = f;
  if (!t || !f) {
    destroy();
    return false;
  }
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);

  GLint drawFbo = 0, readFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, f);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
  if (!complete) {
    destroy();
    return false;
  }
  w = width;
  h = height;
  return true;
}

void RenderTarget::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, w, h);
}

void RenderTarget::clear(float r, float g, float b, float a) const {
  GLint drawFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
}

bool RenderTarget::readBack(Image& out) const {
  if (!fbo) return false;
  if (out.width != w || out.height != h || out.pixels.size() != size_t(w) * h * 4) {
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * h * 4);
  }
  GLint readFbo = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
  // GL rows run from the bottom up; turn them so that row 0 is the top of the picture.
  const size_t stride = size_t(w) * 4;
  for (int y = 0; y < h / 2; ++y)
    std::swap_ranges(out.pixels.begin() + y * stride, out.pixels.begin() + (y + 1) * stride,
                     out.pixels.begin() + (h - 1 - y) * stride);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace knt
