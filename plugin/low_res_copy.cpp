/*
 * Maintains a mipmapped reduced copy of the input. ensure sizes the texture and its framebuffer
 * with lowCopySize, reallocating only when that size changes. update draws the input into the copy
 * through the box pass, rebuilds the mips and restores the host's bindings. levelOfInput and
 * topLevel turn the copy's size into mip-level numbers.
 */
#include "plugin/low_res_copy.h"

#include <algorithm>
#include <cmath>

namespace knt {

void lowCopySize(int32_t w, int32_t h, int32_t& lw, int32_t& lh) {
  lw = w >= 1024 ? 512 : std::max(8, w / 2);
  lh = static_cast<int32_t>(std::round(static_cast<double>(h) * lw / std::max(w, 1)));
  if (lh > 512) {
    lh = 512;
    lw = std::max(8, static_cast<int32_t>(std::round(static_cast<double>(w) * 512 / std::max(h, 1))));
  } else {
    lh = std::max(8, lh);
  }
}

bool LowResCopy::ensure(int32_t width, int32_t height) {
  int32_t lw, lh;
  lowCopySize(width, height, lw, lh);
  // Example: 1280 × 720 and 1920 × 1080 inputs both need 512 × 288, so the copy is kept.
  if (copy.IsReady() && copy.GetWidth() == lw && copy.GetHeight() == lh) return true;
  release();
  if (!copy.Allocate(lw, lh, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR) || !framebuffer.Attach(copy)) {
    release();
    return false;
  }
  return true;
}

bool LowResCopy::update(const FramePasses& passes, const FFGLTextureStruct& input, float uvMaxX, float uvMaxY,
                        const FFGLFramebufferBindings& host) {
  if (!ensure(static_cast<int32_t>(input.Width), static_cast<int32_t>(input.Height))) return false;
  framebuffer.Bind();
  // Each texel of the copy averages 3 x 3 input samples spread over its own area.
  passes.drawBox(input, uvMaxX, uvMaxY, 1.0f / (3.0f * copy.GetWidth()), 1.0f / (3.0f * copy.GetHeight()));
  copy.GenerateMipmaps();
  host.Restore();
  return true;
}

void LowResCopy::release() {
  framebuffer.Release();
  copy.Release();
}

// Example: 1080 / 288 = 3.75, whose log2 is about 1.91. An input no taller than the copy gives 0.
float LowResCopy::levelOfInput(uint32_t inputHeight) const {
  return static_cast<float>(std::log2(std::max(static_cast<double>(inputHeight) / copy.GetHeight(), 1.0)));
}

// Example: 512 × 288 gives floor(log2 512) = 9.
float LowResCopy::topLevel() const {
  return static_cast<float>(std::floor(std::log2(std::max(copy.GetWidth(), copy.GetHeight()))));
}

}  // namespace knt
