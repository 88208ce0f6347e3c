// Whether the border of the input picture is transparent: the fact that turns the "Auto" edge
// mode to transparent edges. Found out without ever waiting for the GPU: about every 45
// frames, and at once when the input changes size, the input is drawn at 8 x 8 through the box
// filter and read back asynchronously; a later frame collects the read-back when the GPU has
// finished it.
#pragma once

#include <cstdint>

#include "ffgl/ffgl_abi.h"
#include "ffgl/framebuffer.h"
#include "ffgl/texture.h"
#include "plugin/frame_passes.h"

namespace knt {

// What the probe holds true of the input's border, and how many read-backs in a row have
// disagreed with it since.
struct ProbeBelief {
  bool transparent = false;
  int32_t streak = 0;
};

// A read-back's verdict weighed against the belief. A verdict that agrees confirms it (streak
// 0). One that disagrees is trusted only when the read-back before it disagreed too (streak
// above 0); otherwise it counts towards the next one. A probe of an input of a new size (the
// first probe included) starts with streak 1, so that its verdict is taken at once.
ProbeBelief weighVerdict(ProbeBelief belief, bool verdict);

// The verdict of one 8 x 8 RGBA8 read-back: the mean alpha of its 28 border cells is below
// 128 of 255.
bool borderIsTransparent(const uint8_t* rgba);

class InputProbe {
 public:
  InputProbe() = default;
  InputProbe(const InputProbe&) = delete;
  InputProbe& operator=(const InputProbe&) = delete;
  ~InputProbe() { release(); }

  // The probe's turn on this frame: collects the read-back in flight if the GPU has finished
  // it, or starts one when it is due. Needs the effect shader built; puts the host's bindings
  // back.
  void run(const FramePasses& passes, const FFGLTextureStruct& input, float uvMaxX, float uvMaxY,
           const FFGLFramebufferBindings& host);
  // Deletes the probe's GL objects (the context must be current); the verdict stays.
  void release();

  bool transparent() const { return belief.transparent; }

 private:
  // Reads the finished read-back and weighs its verdict.
  void collect();
  // Whether a probe is due now (about every 45 frames, or the input changed size).
  bool due(const FFGLTextureStruct& input);
  // Makes the 8 x 8 target and the read-back buffer unless they exist; false when GL fails.
  bool ensureObjects();
  void start(const FramePasses& passes, const FFGLTextureStruct& input, float uvMaxX, float uvMaxY,
             const FFGLFramebufferBindings& host);

  FFGLTexture target;
  FFGLFramebuffer framebuffer;  // draws into `target`; declared after it, so it goes first
  GLsync fence = nullptr;       // the read-back in flight
  GLuint buffer = 0;            // pixel-pack buffer the 256 bytes are read into
  int32_t countdown = 0;        // frames until the next probe
  int32_t probedWidth = 0, probedHeight = 0;
  ProbeBelief belief;
};

}  // namespace knt
