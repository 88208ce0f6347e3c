// The low-resolution copy of the input: about half its size, box-filtered and mipmapped, for
// the effects that sample a blurred picture. Made on the first frame that needs it and
// remade when the input's size changes the copy's size.
#pragma once

#include <cstdint>

#include "ffgl/ffgl_abi.h"
#include "ffgl/framebuffer.h"
#include "ffgl/texture.h"
#include "plugin/frame_passes.h"

namespace knt {

// Size of the copy for an input of width x height: about half the input, keeping its aspect,
// no side above 512 and none below 8.
void lowCopySize(int32_t width, int32_t height, int32_t& lowWidth, int32_t& lowHeight);

class LowResCopy {
 public:
  // Draws `input` into the copy, made or remade for its size, and puts the host's bindings
  // back. False when the copy cannot be made: this frame goes without it.
  bool update(const FramePasses& passes, const FFGLTextureStruct& input, float uvMaxX, float uvMaxY,
              const FFGLFramebufferBindings& host);
  // Deletes the copy (its context must be current).
  void release();

  GLuint texture() const { return copy.GetGLID(); }
  // The mip level of the copy whose texels match the input's (for an input `inputHeight` high),
  // and the copy's top level.
  float levelOfInput(uint32_t inputHeight) const;
  float topLevel() const;

 private:
  // Makes the copy for an input of width x height unless it has the right size already.
  bool ensure(int32_t width, int32_t height);

  FFGLTexture copy;
  FFGLFramebuffer framebuffer;  // draws into `copy`; declared after it, so it goes first
};

}  // namespace knt
