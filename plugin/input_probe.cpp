/*
 * Decides asynchronously whether the input's border is transparent. On each frame, run either
 * polls the read-back in flight and, once it has finished, weighs its verdict into the shared
 * belief, or asks due whether a probe should start. Starting a probe lazily creates the 8 × 8
 * target, its framebuffer and the pack buffer, draws the input through the box pass, queues the
 * read-back and fences it. The fence state links the two halves: while it is set, no new probe
 * starts. release frees every GL object but keeps the belief.
 */
#include "plugin/input_probe.h"

namespace knt {

namespace {

constexpr int SIDE = 8;                        // the read-back is SIDE x SIDE RGBA8
constexpr GLsizeiptr BYTES = SIDE * SIDE * 4;  // 256
constexpr int32_t FRAMES_BETWEEN_PROBES = 45;

}  // namespace

// Example: from {opaque, 0}, a transparent verdict gives {opaque, 1}, and a second transparent
// verdict gives {transparent, 0}.
ProbeBelief weighVerdict(ProbeBelief belief, bool verdict) {
  if (verdict == belief.transparent) return {belief.transparent, 0};
  if (belief.streak > 0) return {verdict, 0};
  return {belief.transparent, belief.streak + 1};
}

bool borderIsTransparent(const uint8_t* rgba) {
  unsigned sum = 0;
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x)
      if (y == 0 || y == SIDE - 1 || x == 0 || x == SIDE - 1) sum += rgba[(y * SIDE + x) * 4 + 3];
  // 28 × 128 = 3584, so the border counts as transparent when its mean alpha is below 128.
  return sum < 28 * 128;
}

void InputProbe::run(const FramePasses& passes, const FFGLTextureStruct& input, float uvMaxX, float uvMaxY,
                     const FFGLFramebufferBindings& host) {
  if (fence) {
    collect();
    return;
  }
  if (due(input)) start(passes, input, uvMaxX, uvMaxY, host);
}

void InputProbe::collect() {
  const GLenum status = glClientWaitSync(fence, 0, 0);
  if (status == GL_TIMEOUT_EXPIRED) return;  // not yet: polled again next frame
  glDeleteSync(fence);
  fence = nullptr;
  if (status == GL_WAIT_FAILED) return;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
  if (const void* data = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, BYTES, GL_MAP_READ_BIT)) {
    const bool verdict = borderIsTransparent(static_cast<const uint8_t*>(data));
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    belief = weighVerdict(belief, verdict);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

bool InputProbe::due(const FFGLTextureStruct& input) {
  // From 45, calls return false down to 2; the call that sees 1 returns true, or any call does
  // when the size changed.
  const int32_t framesLeft = countdown--;
  const bool sameSize = probedWidth == static_cast<int32_t>(input.Width) &&
                        probedHeight == static_cast<int32_t>(input.Height);
  if (framesLeft >= 2 && sameSize) return false;
  countdown = FRAMES_BETWEEN_PROBES;
  if (!sameSize) belief.streak = 1;  // the next verdict is taken at once
  probedWidth = static_cast<int32_t>(input.Width);
  probedHeight = static_cast<int32_t>(input.Height);
  return true;
}

bool InputProbe::ensureObjects() {
  if (target.IsReady()) return true;
  glGenBuffers(1, &buffer);
  // Any partial failure goes through release, so the objects are made all together or not at all.
  if (!buffer || !target.Allocate(SIDE, SIDE, GL_NEAREST, GL_NEAREST) || !framebuffer.Attach(target)) {
    release();
    return false;
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
  glBufferData(GL_PIXEL_PACK_BUFFER, BYTES, nullptr, GL_STREAM_READ);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return true;
}

void InputProbe::start(const FramePasses& passes, const FFGLTextureStruct& input, float uvMaxX, float uvMaxY,
                       const FFGLFramebufferBindings& host) {
  if (!ensureObjects()) return;
  framebuffer.Bind();
  passes.drawBox(input, uvMaxX, uvMaxY, 1.0f / (3 * SIDE), 1.0f / (3 * SIDE));
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
  // The null pointer is an offset of 0 into the bound pack buffer, so this does not wait for the
  // GPU.
  glReadPixels(0, 0, SIDE, SIDE, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  host.Restore();
}

void InputProbe::release() {
  if (fence) glDeleteSync(fence);
  fence = nullptr;
  if (buffer) glDeleteBuffers(1, &buffer);
  buffer = 0;
  framebuffer.Release();
  target.Release();
}

}  // namespace knt
