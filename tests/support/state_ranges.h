// What a sanitized frame state may hold, field by field, checked without a test framework so
// that the test suites and the fuzz targets share one definition.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "motion/frame_state.h"

namespace knt {

// How a field of a sanitized State is bounded.
struct StateBound {
  enum Rule { Free, Range, Whole, Angle, ModTwo, ModTau } rule;
  float lo, hi;  // for Range and Whole
};

// By field index (see STATE_FIELDS).
inline const StateBound* stateBounds() {
  using B = StateBound;
  static const B FREE{B::Free, 0, 0}, ANGLE{B::Angle, 0, 0}, MOD2{B::ModTwo, 0, 0},
      MODTAU{B::ModTau, 0, 0};
  static const B BOUNDS[STATE_FIELD_COUNT] = {
      {B::Range, -4, 4},     {B::Range, -4, 4},        {B::Range, -4, 4},       // zoom, panX, panY
      ANGLE,                 ANGLE,                    ANGLE,                   // rotation, tilts
      {B::Range, -2, 2},     {B::Range, -2, 2},                                 // stretch
      {B::Range, -0.5f, 0.5f}, {B::Range, -0.5f, 0.5f}, {B::Range, 0, 1},       // focus
      {B::Range, 0, 1},      {B::Range, -0.3f, 0.3f},  {B::Range, -0.3f, 0.3f}, // parallax
      {B::Range, -2, 2},                                                        // dolly
      {B::Range, 0, 0.2f},   {B::Range, 0, 0.2f},      {B::Range, 0.5f, 64},    // wave
      FREE,                                                                     // wavePhase
      {B::Range, 0, 0.1f},   {B::Range, 1, 200},       FREE,                    // ripple
      {B::Range, -1, 2},                                                        // rippleRing
      {B::Range, -12, 12},   {B::Range, -1.5f, 1.5f},                           // swirl, bulge
      {B::Range, 0, 0.2f},   FREE,                                              // wobble
      {B::Range, 0, 0.05f},  FREE,                                              // heat
      {B::Range, 0, 1},      {B::Whole, 2, 24},        FREE,                    // kaleido
      {B::Range, 0, 1},      {B::Whole, 0, 2},                                  // mirror
      {B::Range, 0, 1},      {B::Whole, 1, 8},                                  // tile
      {B::Range, 0, 1},      FREE,                                              // tunnel
      MOD2,                  MOD2,                     {B::Range, 0, 1},        // scroll
      {B::Range, 0, 0.1f},   FREE,                                              // rgb split
      {B::Range, 0, 0.6f},   {B::Range, 0, 1.5f},      {B::Range, 0, 3},        // zoomBlur, blur, glow
      {B::Range, 0, 3},      FREE,                                              // glitch
      {B::Range, 0, 1},                                                         // pixelate
      {B::Range, 0, 2},      FREE,                                              // vhs
      {B::Range, 0, 1.5f},                                                      // scanlines
      {B::Range, -1, 1},     {B::Range, -0.9f, 2},     {B::Range, -1, 2},       // grading
      MODTAU,                                                                   // hue
      {B::Range, 0, 1},      {B::Range, 0, 1},         {B::Range, 0, 1},        // invert, gray, flash
      {B::Range, 0, 1},                                                         // blackout
      {B::Range, 0, 1},      {B::Range, 0, 1},         {B::Range, 0, 1},        // flashColor
      {B::Range, 0, 1},                                                         // tint
      {B::Range, 0, 1},      {B::Range, 0, 1},         {B::Range, 0, 1},        // tintColor
      {B::Range, 0, 3},      {B::Range, 0, 3},         {B::Range, 0, 3},        // snow, rain, sparkle
      {B::Range, 0, 2},      {B::Range, 0, 2},         {B::Range, 0, 1.5f},     // leak, sweep, vignette
      {B::Range, 0, 2},      {B::Range, 0, 1},                                  // grain, letterbox
      FREE, FREE, FREE, FREE, FREE, FREE, FREE,                                 // offsets, phases, seeds
      {B::Range, 0, 1},      {B::Range, 0, 3},                                  // alpha, cover
  };
  return BOUNDS;
}

// One line per field of `s` that a sanitized state may not hold; empty when all are fine.
inline std::vector<std::string> stateViolations(const State& s) {
  constexpr float PI_F = 3.14159265f;
  std::vector<std::string> out;
  const StateBound* bounds = stateBounds();
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    const float v = stateField(s, i);
    const StateBound& b = bounds[i];
    bool ok = std::isfinite(v);
    if (ok) {
      switch (b.rule) {
        case StateBound::Free: break;
        case StateBound::Range: ok = v >= b.lo && v <= b.hi; break;
        case StateBound::Whole: ok = v >= b.lo && v <= b.hi && v == std::round(v); break;
        case StateBound::Angle: ok = v >= -PI_F && v <= PI_F; break;
        case StateBound::ModTwo: ok = std::fabs(v) < 2.0f; break;
        case StateBound::ModTau: ok = std::fabs(v) <= 2.0f * PI_F; break;
      }
    }
    if (!ok) out.push_back(std::string(STATE_FIELDS[i].name) + " = " + std::to_string(v));
  }
  return out;
}

}  // namespace knt
