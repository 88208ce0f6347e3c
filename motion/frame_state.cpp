/*
 * Builds the per-field table from the KNT_STATE_FIELDS list and implements the operations that
 * walk the state by index: blending two states, bounding one, easing progress and carrying camera
 * fields between steps. The FieldIndex enum numbers the floats in the same order as the table, so
 * an owner index in a rule points at the amount that a phase or seed belongs to. lerpState and
 * sanitizeState both read each field's rule from STATE_FIELDS, so changing a rule in the list
 * changes both how that field blends and how it is bounded.
 */
#include "motion/frame_state.h"

#include <algorithm>
#include <cmath>

namespace knt {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

// The index of every field by its name, for the rules that name an owner.
enum FieldIndex : int8_t {
// The enum must expand in the same order as the table rows and give each colour three entries, or
// owner indices would point at the wrong field.
#define KNT_STATE_INDEX(name, ...) name,
#define KNT_STATE_COLOR_INDEX(name, ...) name, name##Green, name##Blue,
  KNT_STATE_FIELDS(KNT_STATE_INDEX, KNT_STATE_COLOR_INDEX)
#undef KNT_STATE_INDEX
#undef KNT_STATE_COLOR_INDEX
};

// The rules of KNT_STATE_FIELDS.
constexpr FieldRule unbounded() { return {FieldRange::Free, 0, 0, false, -1}; }
constexpr FieldRule clamp(float lo, float hi) { return {FieldRange::Clamp, lo, hi, false, -1}; }
constexpr FieldRule snapped(float lo, float hi) { return {FieldRange::Clamp, lo, hi, true, -1}; }
constexpr FieldRule whole(float lo, float hi) { return {FieldRange::RoundClamp, lo, hi, true, -1}; }
constexpr FieldRule phaseOf(FieldIndex owner) { return {FieldRange::Free, 0, 0, false, owner}; }
constexpr FieldRule angle() { return {FieldRange::Angle, 0, 0, false, -1}; }
// Carrying an owner makes lerpState treat a scroll offset like a phase, while sanitizeState
// reduces it modulo 2.
constexpr FieldRule modTwo(FieldIndex owner) { return {FieldRange::ModTwo, 0, 0, false, owner}; }
constexpr FieldRule modTau() { return {FieldRange::ModTau, 0, 0, false, -1}; }

}  // namespace

// A colour becomes three rows whose offsets step by one float, matching the float[3] array in
// State.
#define KNT_STATE_ROW(name, neutral, rule) {#name, offsetof(State, name), rule},
#define KNT_STATE_COLOR_ROWS(name, rule)                                    \
  {#name "[0]", offsetof(State, name), rule},                               \
      {#name "[1]", offsetof(State, name) + sizeof(float), rule},           \
      {#name "[2]", offsetof(State, name) + 2 * sizeof(float), rule},

const StateField STATE_FIELDS[STATE_FIELD_COUNT] = {KNT_STATE_FIELDS(KNT_STATE_ROW, KNT_STATE_COLOR_ROWS)};

#undef KNT_STATE_ROW
#undef KNT_STATE_COLOR_ROWS

namespace {

// Wraps an angle into (-pi, pi]: remainder in double precision, then the two corrections.
float wrapAngle(float v) {
  const float pi = static_cast<float>(PI);
  float r = static_cast<float>(std::fmod(static_cast<double>(v), TWO_PI));
  // Example: 4 leaves 4 after fmod, which is above pi, so it becomes about -2.283; exactly -pi
  // becomes pi.
  if (r > pi) r -= static_cast<float>(TWO_PI);
  if (r <= -pi) r += static_cast<float>(TWO_PI);
  return r;
}

}  // namespace

void lerpState(const State& a, const State& b, float t, State& out) {
  if (!(t >= 0.0f)) t = 0.0f;  // also catches NaN
  if (t > 1.0f) t = 1.0f;
  State r;
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    const FieldRule& rule = STATE_FIELDS[i].rule;
    const float av = stateField(a, i), bv = stateField(b, i);
    float v;
    // The snapped test comes first, so a snapped field switches at t = 0.5 (0.5 already takes b)
    // whatever its owner.
    if (rule.snapped) {
      v = t < 0.5f ? av : bv;
    } else if (rule.owner >= 0) {
      v = stateField(b, rule.owner) > 0.0f ? bv : av;
    } else {
      v = av + (bv - av) * t;
    }
    stateField(r, i) = v;
  }
  // The colour rows would otherwise blend linearly; this keeps a's colour only while a alone is
  // flashing.
  const bool keepA = a.flash > 0.0f && !(b.flash > 0.0f);
  for (int c = 0; c < 3; ++c) r.flashColor[c] = keepA ? a.flashColor[c] : b.flashColor[c];
  // Building into r first lets out alias a or b without later fields reading already blended
  // values.
  out = r;
}

void sanitizeState(State& s) {
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    float& v = stateField(s, i);
    // A non-finite value becomes 0, not the field's neutral: a NaN alpha ends fully transparent.
    if (!std::isfinite(v)) v = 0.0f;
    const FieldRule& rule = STATE_FIELDS[i].rule;
    switch (rule.range) {
      case FieldRange::Free:
        break;
      case FieldRange::Clamp:
        v = std::min(rule.hi, std::max(rule.lo, v));
        break;
      case FieldRange::RoundClamp:
        v = std::min(rule.hi, std::max(rule.lo, std::round(v)));
        break;
      case FieldRange::Angle:
        v = wrapAngle(v);
        break;
      case FieldRange::ModTwo:
        // The sign is kept: -3 gives -1.
        v = std::fmod(v, 2.0f);
        break;
      case FieldRange::ModTau:
        v = static_cast<float>(std::fmod(static_cast<double>(v), TWO_PI));
        break;
    }
  }
}

bool usesLowRes(const State& s) {
  // Dolly is signed, so its magnitude is tested against the same 0.002 threshold as the other
  // amounts.
  return s.blur > 0.002f || s.glow > 0.002f || s.parallax > 0.002f || std::fabs(s.dolly) > 0.002f;
}

float easeShape(Shape shape, float x) {
  x = std::min(1.0f, std::max(0.0f, x));
  switch (shape) {
    case Shape::Saw:
    case Shape::Linear:
      return x;
    case Shape::Punch: {
      const float u = 1.0f - x;
      return 1.0f - u * u * u * u;
    }
    case Shape::Bounce: {
      const float n = 7.5625f;
      if (x < 0.36363637f) return n * x * x;
      if (x < 0.72727275f) { const float u = x - 0.54545456f; return n * u * u + 0.75f; }
      if (x < 0.90909094f) { const float u = x - 0.8181818f; return n * u * u + 0.9375f; }
      const float u = x - 0.95454544f;
      return n * u * u + 0.984375f;
    }
    case Shape::Elastic: {
      if (x <= 0.0f) return 0.0f;
      if (x >= 1.0f) return 1.0f;
      const double d = x;
      return static_cast<float>(std::pow(2.0, -10.0 * d) * std::sin((10.0 * d - 0.75) * TWO_PI / 3.0) + 1.0);
    }
    case Shape::EaseIn:
      return x * x * x;
    case Shape::EaseOut: {
      const float u = 1.0f - x;
      return 1.0f - u * u * u;
    }
    default:
      // Smootherstep, 6x^5 - 15x^4 + 10x^3, written in nested form; 0.5 maps to 0.5.
      return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
  }
}

// Only these ten fields are added; every other field of `to` is left unchanged.
void addCarried(const State& from, State& to) {
  to.zoom += from.zoom;
  to.panX += from.panX;
  to.panY += from.panY;
  to.rotation += from.rotation;
  to.tiltX += from.tiltX;
  to.tiltY += from.tiltY;
  to.stretchX += from.stretchX;
  to.stretchY += from.stretchY;
  to.dolly += from.dolly;
  to.blur += from.blur;
}

}  // namespace knt
