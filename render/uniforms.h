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

inline float slotValue(const Uniforms& uniforms, Slot slot) {
  return uniforms.u[slot.vec][slot.comp];
}

// Fills `out` for one frame of a sanitized State. aspect = vpW / vpH (viewport at least 1x1);
// uvMax is the used fraction of the input texture; edgeMode the shader edge mode 0..3;
// lowReady says whether the low-resolution copy exists this frame (else the effects that read
// it stay off), lowLod and lowMax are its level numbers. quality is the "Quality" value
// (0 Auto, 1 Best, 2 Fast) and mix the "Mix" value. Non-finite results are written as 0.
void packUniforms(const State& s, float aspect, float vpW, float vpH, float uvMaxX,
                  float uvMaxY, int32_t edgeMode, bool lowReady, float lowLod, float lowMax,
                  float quality, float mix, Uniforms& out);

}  // namespace knt
