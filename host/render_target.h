// The host's output: a framebuffer with an RGBA8 colour texture of a given size, bound for
// drawing while the effect processes a frame, then read back into an Image.
#pragma once

#include <cstdint>
#include <vector>

#include "ffgl/framebuffer.h"
#include "ffgl/texture.h"
#include "host/image.h"

namespace knt {

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // (Re)creates the target at width x height with a GL context current; false when the size
  // is below 1 or too large, or the framebuffer is incomplete.
  bool create(int width, int height);
  // Deletes the framebuffer and texture (their context must be current).
  void destroy();

  // Binds the framebuffer for drawing and reading and sets the viewport to the whole target.
  void bind() const { framebuffer_.Bind(); }
  // Fills the target with one premultiplied colour (components 0..1).
  void clear(float r, float g, float b, float a) const;
  // Reads the target into `out` (rows from the top down), reusing its storage when the size
  // matches. Leaves the framebuffer bindings as it found them. False when there is none.
  bool readBack(Image& out) const;

  uint32_t framebuffer() const { return framebuffer_.GetGLID(); }
  int width() const { return colour.GetWidth(); }
  int height() const { return colour.GetHeight(); }

 private:
  // Declared in this order so that the framebuffer goes before the texture it draws into.
  FFGLTexture colour;
  FFGLFramebuffer framebuffer_;
  mutable std::vector<uint8_t> rows;  // the last read-back as GL gives it, bottom row first
};

}  // namespace knt
