// The frame state: every camera value and effect amount of one rendered frame, as 84 floats.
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

struct State {
  float zoom = 0;            //  0 camera zoom, log2 (1 = twice as large)
  float panX = 0;            //  1 camera pan, frame widths
  float panY = 0;            //  2 camera pan, frame heights
  float rotation = 0;        //  3 camera roll
  float tiltX = 0;           //  4 3D tilt about the horizontal axis
  float tiltY = 0;           //  5 3D tilt about the vertical axis
  float stretchX = 0;        //  6 log2
  float stretchY = 0;        //  7 log2
  float focusX = 0;          //  8 zoom focus, frame widths from the centre
  float focusY = 0;          //  9
  float focusWeight = 0;     // 10 how strongly the zoom pivots on the focus point
  float parallax = 0;        // 11 2.5D depth amount
  float parallaxX = 0;       // 12
  float parallaxY = 0;       // 13
  float dolly = 0;           // 14 dolly-zoom depth (signed)
  float waveAmpX = 0;        // 15
  float waveAmpY = 0;        // 16
  float waveFreq = 3;        // 17 cycles per frame height
  float wavePhase = 0;       // 18
  float rippleAmp = 0;       // 19
  float rippleFreq = 22;     // 20
  float ripplePhase = 0;     // 21
  float rippleRing = -1;     // 22 radius of one travelling ring; negative = endless ripples
  float swirl = 0;           // 23 swirl angle at the centre (signed)
  float bulge = 0;           // 24 bulge (+) or pinch (-)
  float wobbleAmp = 0;       // 25
  float wobblePhase = 0;     // 26
  float heatAmp = 0;         // 27
  float heatPhase = 0;       // 28
  float kaleido = 0;         // 29 mix
  float kaleidoSegments = 6; // 30 whole number
  float kaleidoRotation = 0; // 31
  float mirror = 0;          // 32 mix
  float mirrorMode = 0;      // 33 0 left-right, 1 top-bottom, 2 four-way
  float tile = 0;            // 34 mix
  float tileCount = 2;       // 35 tiles per side
  float tunnel = 0;          // 36 mix
  float tunnelPhase = 0;     // 37
  float scrollX = 0;         // 38 frame widths
  float scrollY = 0;         // 39 frame heights
  float scrollOn = 0;        // 40 1 while a scroll is active
  float rgbSplit = 0;        // 41
  float rgbAngle = 0;        // 42
  float zoomBlur = 0;        // 43
  float blur = 0;            // 44
  float glow = 0;            // 45
  float glitch = 0;          // 46
  float glitchSeed = 0;      // 47
  float pixelate = 0;        // 48
  float vhs = 0;             // 49
  float vhsSeed = 0;         // 50
  float scanlines = 0;       // 51
  float brightness = 0;      // 52
  float contrast = 0;        // 53
  float saturation = 0;      // 54
  float hue = 0;             // 55 hue rotation
  float invert = 0;          // 56
  float gray = 0;            // 57
  float flash = 0;           // 58
  float blackout = 0;        // 59
  float flashColor[3] = {1, 1, 1};  // 60-62
  float tint = 0;            // 63
  float tintColor[3] = {1, 1, 1};   // 64-66, also colours the glow
  float snow = 0;            // 67
  float rain = 0;            // 68
  float sparkle = 0;         // 69
  float leak = 0;            // 70
  float sweep = 0;           // 71
  float vignette = 0;        // 72
  float grain = 0;           // 73
  float letterbox = 0;       // 74
  float snowOffset = 0;      // 75
  float rainOffset = 0;      // 76
  float sparklePhase = 0;    // 77
  float sweepPos = 0;        // 78
  float leakPhase = 0;       // 79
  float swayPhase = 0;       // 80 sideways sway of snowflakes
  float grainSeed = 0;       // 81
  float alpha = 1;           // 82 output opacity (fades)
  float cover = 0;           // 83 extra zoom that keeps the frame covered; set by the frame pipeline
};

constexpr int STATE_FIELD_COUNT = 84;
static_assert(sizeof(State) == STATE_FIELD_COUNT * sizeof(float), "State is 84 packed floats");

// Name and position of every field, for printing and for walking the state by index.
// The three components of a colour are named "flashColor[0]" ... "tintColor[2]".
struct StateField {
  const char* name;
  size_t offset;  // byte offset inside State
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

// Eases progress x (clamped to [0, 1]) along a curve; None and the wave shapes use smootherstep.
float easeShape(Shape shape, float x);

// Adds the carried camera fields of `from` (the ones steps hand on) to `to`.
void addCarried(const State& from, State& to);

}  // namespace knt
