/*
 * Makes and cycles the textures and framebuffers an instance draws its own frames into. ensure
 * sizes one or two colour targets through allocate, trying half floats for trails and falling back
 * to RGBA8, and release deletes both slots and resets every field. A frame is drawn between
 * beginFrame, which targets the slot after front, and finishFrame, which restores the host's state
 * and advances front so that lastFrame names the frame just drawn.
 */
#include "plugin/frame_history.h"

namespace knt {

// Returns false at the first missing name or incomplete framebuffer; names already generated stay
// in the arrays for the caller's release to delete.
bool FrameHistory::allocate(int n, int32_t w, int32_t h, bool half) {
  count = n;
  glGenTextures(n, textures);
  glGenFramebuffers(n, framebuffers);
  for (int i = 0; i < n; ++i)
    if (!textures[i] || !framebuffers[i]) return false;
  // The attachment loop binds each framebuffer in turn, so the host's bindings are saved here and
  // restored after it.
  const FFGLFramebufferBindings before = FFGLFramebufferBindings::Current();
  bool complete = true;
  for (int i = 0; i < n; ++i) {
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    if (half)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // One output pixel is one texel: read exactly, never between texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
    // One incomplete framebuffer fails the whole set, since frames alternate between them.
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  before.Restore();
  return complete;
}

bool FrameHistory::ensure(int32_t w, int32_t h, bool trails) {
  const int n = trails ? 2 : 1;
  // Same size and same count keep the textures and the frames they hold.
  if (textures[0] && width == w && height == h && count == n) return true;
  release();
  if (w < 1 || h < 1) return false;
  // Trails in half floats where the context draws into them, else 8 bits (WebGL 2 without its
  // float colour buffer extension).
  bool made = trails && allocate(n, w, h, true);
  halfFloat = made;
  if (!made) {
    release();
    made = allocate(n, w, h, false);
  }
  if (!made) {
    release();
    return false;
  }
  width = w;
  height = h;
  return true;
}

void FrameHistory::release() {
  // Both slots are deleted in one call; GL ignores name 0, so a single-texture history is handled
  // too.
  if (framebuffers[0] || framebuffers[1]) glDeleteFramebuffers(2, framebuffers);
  if (textures[0] || textures[1]) glDeleteTextures(2, textures);
  framebuffers[0] = framebuffers[1] = 0;
  textures[0] = textures[1] = 0;
  count = 0;
  width = height = 0;
  front = 0;
  held = false;
  halfFloat = false;
}

void FrameHistory::beginFrame() {
  hostBlend = glIsEnabled(GL_BLEND);
  hostScissor = glIsEnabled(GL_SCISSOR_TEST);
  if (hostBlend) glDisable(GL_BLEND);
  if (hostScissor) glDisable(GL_SCISSOR_TEST);
  // With two textures this is the one not holding the last frame (front 0 draws into 1); with one,
  // (0 + 1) % 1 is 0, the same texture.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[(front + 1) % count]);
  glViewport(0, 0, width, height);
}

void FrameHistory::finishFrame(const FFGLFramebufferBindings& host) {
  host.Restore();
  if (hostBlend) glEnable(GL_BLEND);
  if (hostScissor) glEnable(GL_SCISSOR_TEST);
  // front now names the texture just drawn, which lastFrame returns.
  front = (front + 1) % count;
  held = true;
}

uint64_t FrameHistory::bytes() const {
  // RGBA16F takes 8 bytes a texel and RGBA8 4: two half-float 1920x1080 textures take 2 * 1920 *
  // 1080 * 8 = 33177600 bytes.
  return uint64_t(count) * uint64_t(width) * uint64_t(height) * (halfFloat ? 8u : 4u);
}

}  // namespace knt
