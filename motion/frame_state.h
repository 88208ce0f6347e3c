// The frame state: every camera value and effect amount of one rendered frame, as 89 floats.
//
// Evaluation starts every step from the neutral State and adds the contributions of its ops;
// the frame pipeline blends two states during a prompt cross-fade, adds the cover zoom and
// sanitizes the result; uniform packing turns it into shader uniforms. Units: zoom and stretch
// are log2 of the scale, pan and focus are fractions of the frame, angles are radians.
#pragma once

#include <cstddef>
#include <cstdint>

#include "motion/program.h"

namespace knt {

// Every field of the frame state, in order, stated once: the struct, the field table, the
// rules that bound and blend each field, and the tests all read this list.
//
// FIELD(name, neutral, rule) is one float; COLOR(name, rule) is three (red, green, blue),
// neutral white. A rule says how sanitizeState bounds the field and how lerpState blends it:
//   clamp(lo, hi)    clamped; blends linearly
//   snapped(lo, hi)  clamped; a blend switches at t = 0.5
//   whole(lo, hi)    rounded (halves away from zero), then clamped; switches at t = 0.5
//   angle()          wrapped into (-pi, pi]
//   modTwo(owner)    remainder of division by 2, sign kept; follows its owner like a phase
//   modTau()         remainder of division by 2 pi, sign kept
//   phaseOf(owner)   unbounded; a blend takes the incoming value while `owner` (the amount
//                    the phase or seed belongs to) is on in the incoming state
//   unbounded()      not bounded
#define KNT_STATE_FIELDS(FIELD, COLOR) \
  FIELD(zoom, 0, clamp(-4, 4))                  /* camera zoom, log2 (1 = twice as large) */                    \
  FIELD(panX, 0, clamp(-4, 4))                  /* camera pan, frame widths */                                  \
  FIELD(panY, 0, clamp(-4, 4))                  /* camera pan, frame heights */                                 \
  FIELD(rotation, 0, angle())                   /* camera roll */                                               \
  FIELD(tiltX, 0, angle())                      /* 3D tilt about the horizontal axis */                         \
  FIELD(tiltY, 0, angle())                      /* 3D tilt about the vertical axis */                           \
  FIELD(stretchX, 0, clamp(-2, 2))              /* log2 */                                                      \
  FIELD(stretchY, 0, clamp(-2, 2))              /* log2 */                                                      \
  FIELD(focusX, 0, clamp(-0.5f, 0.5f))          /* zoom focus, frame widths from the centre */                  \
  FIELD(focusY, 0, clamp(-0.5f, 0.5f))                                                                          \
  FIELD(focusWeight, 0, clamp(0, 1))            /* how strongly the zoom pivots on the focus point */           \
  FIELD(parallax, 0, clamp(0, 1))               /* 2.5D depth amount */                                         \
  FIELD(parallaxX, 0, clamp(-0.3f, 0.3f))                                                                       \
  FIELD(parallaxY, 0, clamp(-0.3f, 0.3f))                                                                       \
  FIELD(dolly, 0, clamp(-2, 2))                 /* dolly-zoom depth (signed) */                                 \
  FIELD(waveAmpX, 0, clamp(0, 0.2f))                                                                            \
  FIELD(waveAmpY, 0, clamp(0, 0.2f))                                                                            \
  FIELD(waveFreq, 3, snapped(0.5f, 64))         /* cycles per frame height */                                   \
  FIELD(wavePhase, 0, phaseOf(waveAmpX))                                                                        \
  FIELD(rippleAmp, 0, clamp(0, 0.1f))                                                                           \
  FIELD(rippleFreq, 22, snapped(1, 200))                                                                        \
  FIELD(ripplePhase, 0, phaseOf(rippleAmp))                                                                     \
  FIELD(rippleRing, -1, snapped(-1, 2))         /* radius of one travelling ring; negative = endless ripples */ \
  FIELD(swirl, 0, clamp(-12, 12))               /* swirl angle at the centre (signed) */                        \
  FIELD(bulge, 0, clamp(-1.5f, 1.5f))           /* bulge (+) or pinch (-) */                                    \
  FIELD(wobbleAmp, 0, clamp(0, 0.2f))                                                                           \
  FIELD(wobblePhase, 0, phaseOf(wobbleAmp))                                                                     \
  FIELD(heatAmp, 0, clamp(0, 0.05f))                                                                            \
  FIELD(heatPhase, 0, phaseOf(heatAmp))                                                                         \
  FIELD(kaleido, 0, clamp(0, 1))                /* mix */                                                       \
  FIELD(kaleidoSegments, 6, whole(2, 24))       /* whole number */                                              \
  FIELD(kaleidoRotation, 0, phaseOf(kaleido))                                                                   \
  FIELD(mirror, 0, clamp(0, 1))                 /* mix */                                                       \
  FIELD(mirrorMode, 0, whole(0, 2))             /* 0 left-right, 1 top-bottom, 2 four-way */                    \
  FIELD(tile, 0, clamp(0, 1))                   /* mix */                                                       \
  FIELD(tileCount, 2, whole(1, 8))              /* tiles per side */                                            \
  FIELD(tunnel, 0, clamp(0, 1))                 /* mix */                                                       \
  FIELD(tunnelPhase, 0, phaseOf(tunnel))                                                                        \
  FIELD(scrollX, 0, modTwo(scrollOn))           /* frame widths */                                              \
  FIELD(scrollY, 0, modTwo(scrollOn))           /* frame heights */                                             \
  FIELD(scrollOn, 0, clamp(0, 1))               /* 1 while a scroll is active */                                \
  FIELD(rgbSplit, 0, clamp(0, 0.1f))                                                                            \
  FIELD(rgbAngle, 0, unbounded())                                                                               \
  FIELD(zoomBlur, 0, clamp(0, 0.6f))                                                                            \
  FIELD(blur, 0, clamp(0, 1.5f))                                                                                \
  FIELD(glow, 0, clamp(0, 3))                                                                                   \
  FIELD(glitch, 0, clamp(0, 3))                                                                                 \
  FIELD(glitchSeed, 0, phaseOf(glitch))                                                                         \
  FIELD(pixelate, 0, clamp(0, 1))                                                                               \
  FIELD(vhs, 0, clamp(0, 2))                                                                                    \
  FIELD(vhsSeed, 0, phaseOf(vhs))                                                                               \
  FIELD(scanlines, 0, clamp(0, 1.5f))                                                                           \
  FIELD(brightness, 0, clamp(-1, 1))                                                                            \
  FIELD(contrast, 0, clamp(-0.9f, 2))                                                                           \
  FIELD(saturation, 0, clamp(-1, 2))                                                                            \
  FIELD(hue, 0, modTau())                       /* hue rotation */                                              \
  FIELD(invert, 0, clamp(0, 1))                                                                                 \
  FIELD(gray, 0, clamp(0, 1))                                                                                   \
  FIELD(flash, 0, clamp(0, 1))                                                                                  \
  FIELD(blackout, 0, clamp(0, 1))                                                                               \
  COLOR(flashColor, clamp(0, 1))                                                                                \
  FIELD(tint, 0, clamp(0, 1))                                                                                   \
  COLOR(tintColor, clamp(0, 1))                 /* also colours the glow */                                     \
  FIELD(snow, 0, clamp(0, 3))                                                                                   \
  FIELD(rain, 0, clamp(0, 3))                                                                                   \
  FIELD(sparkle, 0, clamp(0, 3))                                                                                \
  FIELD(leak, 0, clamp(0, 2))                                                                                   \
  FIELD(sweep, 0, clamp(0, 2))                                                                                  \
  FIELD(vignette, 0, clamp(0, 1.5f))                                                                            \
  FIELD(grain, 0, clamp(0, 2))                                                                                  \
  FIELD(letterbox, 0, clamp(0, 1))                                                                              \
  FIELD(snowOffset, 0, phaseOf(snow))                                                                           \
  FIELD(rainOffset, 0, phaseOf(rain))                                                                           \
  FIELD(sparklePhase, 0, phaseOf(sparkle))                                                                      \
  FIELD(sweepPos, 0, phaseOf(sweep))                                                                            \
  FIELD(leakPhase, 0, phaseOf(leak))                                                                            \
  FIELD(swayPhase, 0, unbounded())                   /* sideways sway of snowflakes */                          \
  FIELD(grainSeed, 0, phaseOf(grain))                                                                           \
  FIELD(alpha, 1, clamp(0, 1))                  /* output opacity (fades) */                                    \
  FIELD(cover, 0, clamp(0, 3))                  /* zoom that keeps the frame covered (frame pipeline) */        \
  FIELD(trails, 0, clamp(0, 4))                 /* feedback trails: 1 fades a copy to 1/e in TRAIL_SECONDS */   \
  FIELD(freeze, 0, whole(0, 2))                 /* 1 or 2 while the picture holds; a new value, a new hold */   \
  FIELD(black, 0, snapped(0, 1))                /* 1 while the picture is held exactly black */                 \
  FIELD(whipX, 0, clamp(-1, 1))                 /* whip-pan motion blur streak, frame widths */                 \
  FIELD(whipY, 0, clamp(-1, 1))                 /* whip-pan motion blur streak, frame heights */                \

struct State {
#define KNT_STATE_FLOAT(name, neutral, rule) float name = neutral;
#define KNT_STATE_COLOR(name, rule) float name[3] = {1, 1, 1};
  KNT_STATE_FIELDS(KNT_STATE_FLOAT, KNT_STATE_COLOR)
#undef KNT_STATE_FLOAT
#undef KNT_STATE_COLOR
};

#define KNT_STATE_COUNT_FLOAT(...) +1
#define KNT_STATE_COUNT_COLOR(...) +3
constexpr int STATE_FIELD_COUNT = 0 KNT_STATE_FIELDS(KNT_STATE_COUNT_FLOAT, KNT_STATE_COUNT_COLOR);
#undef KNT_STATE_COUNT_FLOAT
#undef KNT_STATE_COUNT_COLOR
static_assert(STATE_FIELD_COUNT == 89, "the frame state is 89 floats");
static_assert(sizeof(State) == STATE_FIELD_COUNT * sizeof(float), "State is packed floats");

// How sanitizeState bounds a field (see KNT_STATE_FIELDS).
enum class FieldRange : uint8_t { Free, Clamp, RoundClamp, Angle, ModTwo, ModTau };

struct FieldRule {
  FieldRange range;
  float lo, hi;   // for Clamp and RoundClamp
  bool snapped;   // blends by switching at t = 0.5 instead of interpolating
  int8_t owner;   // for a phase or seed: index of the amount that owns it, else -1
};

// Name, position and rule of every field, for printing, checking and walking the state by
// index. The three components of a colour are named "flashColor[0]" ... "tintColor[2]".
struct StateField {
  const char* name;
  size_t offset;  // byte offset inside State
  FieldRule rule;
};
extern const StateField STATE_FIELDS[STATE_FIELD_COUNT];

inline float& stateField(State& s, int index) {
  return *reinterpret_cast<float*>(reinterpret_cast<char*>(&s) + STATE_FIELDS[index].offset);
}
inline const float& stateField(const State& s, int index) {
  return *reinterpret_cast<const float*>(reinterpret_cast<const char*>(&s) +
                                         STATE_FIELDS[index].offset);
}

// Blends a towards b with weight t (clamped to [0, 1]) into out; out may alias a or b.
// Whole-number fields switch at t = 0.5, phases and seeds follow the incoming effect.
void lerpState(const State& a, const State& b, float t, State& out);

// Replaces non-finite fields by 0, wraps angles and clamps every field into its range.
void sanitizeState(State& s);

// True when the frame needs the low-resolution copy of the input (blur, glow, depth).
bool usesLowRes(const State& s);

// Seconds in which trails of amount 1 fade to 1/e: each frame the trail keeps exp(-dt / (trails *
// TRAIL_SECONDS)) of itself, so the fade runs by the clock, not by the frame count.
constexpr float TRAIL_SECONDS = 0.35f;

// Eases progress x (clamped to [0, 1]) along a curve; None and the wave shapes use smootherstep.
float easeShape(Shape shape, float x);

// Adds the carried camera fields of `from` (the ones steps hand on) to `to`.
void addCarried(const State& from, State& to);

}  // namespace knt
