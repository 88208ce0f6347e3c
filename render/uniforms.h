// Uniform packing: one frame State plus a few frame facts become the data the effect shader
// reads: 29 vec4 `U`, the stage bit set `Flags` (the caller adds the int `EdgeMode`).
//
// This is the one place where State fields meet shader slots. Conventions shared with the
// shader: pan and focus in aspect-corrected screen units (the frame height is 1), zoom as the
// inverse scale INVZ, stretch as per-axis inverse scales, the 3D tilt as an orthonormal basis.
#pragma once

#include <cstdint>

#include "motion/frame_state.h"
#include "render/uniform_layout.h"

namespace knt {

// The uniform block of one frame, uploaded as `U` (29 vec4) and `Flags`.
struct Uniforms {
  float u[UNIFORM_VEC_COUNT][4] = {};
  int32_t flags = 0;
};

// The value at `slot`, or `offset` components after it within a vector or colour slot.
inline float slotValue(const Uniforms& uniforms, Slot slot, int offset = 0) {
  return uniforms.u[slot.vec][slot.comp + offset];
}

// What packing needs to know about one frame besides its State.
struct FrameFacts {
  float vpW = 1, vpH = 1;        // viewport size in pixels, each at least 1
  float uvMaxX = 1, uvMaxY = 1;  // used fraction of the input texture
  int32_t edgeMode = 0;          // shader edge mode 0..3
  bool lowReady = false;         // the low-resolution copy exists this frame (else the
                                 // effects that read it stay off)
  float lowLod = 0, lowMax = 0;  // the copy's level numbers
  float quality = 0;             // the "Quality" value: 0 Auto, 1 Best, 2 Fast
  float mix = 1;                 // the "Mix" value
  bool historyReady = false;     // the last output frame is there to trail from (else trails
                                 // stay off)
  bool historyCoarse = false;    // it is kept in 8 bits, where a fade would stop one step short
                                 // of black
  double dt = 0;                 // seconds since the last frame, for the trails' decay
};

// Fills `out` for one frame of a sanitized State, with aspect vpW / vpH. Non-finite results
// are written as 0.
void packUniforms(const State& s, const FrameFacts& frame, Uniforms& out);

}  // namespace knt
