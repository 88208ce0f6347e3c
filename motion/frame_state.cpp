#include "motion/frame_state.h"

#include <algorithm>
#include <cmath>

namespace knt {

#define KNT_FIELD(name) {#name, offsetof(State, name)}
#define KNT_COLOR(name, i) {#name "[" #i "]", offsetof(State, name) + (i) * sizeof(float)}

const StateField STATE_FIELDS[STATE_FIELD_COUNT] = {
    KNT_FIELD(zoom),           KNT_FIELD(panX),         KNT_FIELD(panY),
    KNT_FIELD(rotation),       KNT_FIELD(tiltX),        KNT_FIELD(tiltY),
    KNT_FIELD(stretchX),       KNT_FIELD(stretchY),     KNT_FIELD(focusX),
    KNT_FIELD(focusY),         KNT_FIELD(focusWeight),  KNT_FIELD(parallax),
    KNT_FIELD(parallaxX),      KNT_FIELD(parallaxY),    KNT_FIELD(dolly),
    KNT_FIELD(waveAmpX),       KNT_FIELD(waveAmpY),     KNT_FIELD(waveFreq),
    KNT_FIELD(wavePhase),      KNT_FIELD(rippleAmp),    KNT_FIELD(rippleFreq),
    KNT_FIELD(ripplePhase),    KNT_FIELD(rippleRing),   KNT_FIELD(swirl),
    KNT_FIELD(bulge),          KNT_FIELD(wobbleAmp),    KNT_FIELD(wobblePhase),
    KNT_FIELD(heatAmp),        KNT_FIELD(heatPhase),    KNT_FIELD(kaleido),
    KNT_FIELD(kaleidoSegments), KNT_FIELD(kaleidoRotation), KNT_FIELD(mirror),
    KNT_FIELD(mirrorMode),     KNT_FIELD(tile),         KNT_FIELD(tileCount),
    KNT_FIELD(tunnel),         KNT_FIELD(tunnelPhase),  KNT_FIELD(scrollX),
    KNT_FIELD(scrollY),        KNT_FIELD(scrollOn),     KNT_FIELD(rgbSplit),
    KNT_FIELD(rgbAngle),       KNT_FIELD(zoomBlur),     KNT_FIELD(blur),
    KNT_FIELD(glow),           KNT_FIELD(glitch),       KNT_FIELD(glitchSeed),
    KNT_FIELD(pixelate),       KNT_FIELD(vhs),          KNT_FIELD(vhsSeed),
    KNT_FIELD(scanlines),      KNT_FIELD(brightness),   KNT_FIELD(contrast),
    KNT_FIELD(saturation),     KNT_FIELD(hue),          KNT_FIELD(invert),
    KNT_FIELD(gray),           KNT_FIELD(flash),        KNT_FIELD(blackout),
    KNT_COLOR(flashColor, 0),  KNT_COLOR(flashColor, 1), KNT_COLOR(flashColor, 2),
    KNT_FIELD(tint),
    KNT_COLOR(tintColor, 0),   KNT_COLOR(tintColor, 1), KNT_COLOR(tintColor, 2),
    KNT_FIELD(snow),           KNT_FIELD(rain),         KNT_FIELD(sparkle),
    KNT_FIELD(leak),           KNT_FIELD(sweep),        KNT_FIELD(vignette),
    KNT_FIELD(grain),          KNT_FIELD(letterbox),    KNT_FIELD(snowOffset),
    KNT_FIELD(rainOffset),     KNT_FIELD(sparklePhase), KNT_FIELD(sweepPos),
    KNT_FIELD(leakPhase),      KNT_FIELD(swayPhase),    KNT_FIELD(grainSeed),
    KNT_FIELD(alpha),          KNT_FIELD(cover),
};

#undef KNT_FIELD
#undef KNT_COLOR

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

// How sanitizeState treats a field.
enum class Range : uint8_t {
  Free,        // not clamped (phases, seeds, offsets)
  Clamp,       // clamped to [lo, hi]
  RoundClamp,  // rounded to a whole number (halves away from zero), then clamped
  Angle,       // wrapped into (-pi, pi]
  ModTwo,      // remainder of division by 2, sign kept (scroll offsets)
  ModTau,      // remainder of division by 2 pi, sign kept (hue)
};

struct FieldRule {
  Range range;
  float lo, hi;
  bool snapped;   // blends by switching at t = 0.5 instead of interpolating
  int8_t owner;   // for a phase or seed: index of the amount that owns it, else -1
};

constexpr FieldRule free_() { return {Range::Free, 0, 0, false, -1}; }
constexpr FieldRule clamp(float lo, float hi) { return {Range::Clamp, lo, hi, false, -1}; }
constexpr FieldRule snapped(float lo, float hi) { return {Range::Clamp, lo, hi, true, -1}; }
constexpr FieldRule whole(float lo, float hi) { return {Range::RoundClamp, lo, hi, true, -1}; }
constexpr FieldRule phaseOf(int owner) { return {Range::Free, 0, 0, false, int8_t(owner)}; }
constexpr FieldRule angle() { return {Range::Angle, 0, 0, false, -1}; }

// Indexes of the amounts that own phases and seeds.
enum : int {
  WAVE_AMP_X = 15, RIPPLE_AMP = 19, WOBBLE_AMP = 25, HEAT_AMP = 27, KALEIDO = 29, TUNNEL = 36,
  SCROLL_ON = 40, GLITCH = 46, VHS = 49, SNOW = 67, RAIN = 68, SPARKLE = 69, LEAK = 70,
  SWEEP = 71, GRAIN = 73,
};

const FieldRule RULES[STATE_FIELD_COUNT] = {
    clamp(-4, 4), clamp(-4, 4), clamp(-4, 4),             // zoom, panX, panY
    angle(), angle(), angle(),                             // rotation, tiltX, tiltY
    clamp(-2, 2), clamp(-2, 2),                            // stretchX, stretchY
    clamp(-0.5f, 0.5f), clamp(-0.5f, 0.5f), clamp(0, 1),  // focusX, focusY, focusWeight
    clamp(0, 1), clamp(-0.3f, 0.3f), clamp(-0.3f, 0.3f),   // parallax, parallaxX, parallaxY
    clamp(-2, 2),                                          // dolly
    clamp(0, 0.2f), clamp(0, 0.2f), snapped(0.5f, 64),     // waveAmpX, waveAmpY, waveFreq
    phaseOf(WAVE_AMP_X),                                   // wavePhase
    clamp(0, 0.1f), snapped(1, 200), phaseOf(RIPPLE_AMP),  // rippleAmp, rippleFreq, ripplePhase
    snapped(-1, 2),                                        // rippleRing
    clamp(-12, 12), clamp(-1.5f, 1.5f),                    // swirl, bulge
    clamp(0, 0.2f), phaseOf(WOBBLE_AMP),                   // wobbleAmp, wobblePhase
    clamp(0, 0.05f), phaseOf(HEAT_AMP),                    // heatAmp, heatPhase
    clamp(0, 1), whole(2, 24), phaseOf(KALEIDO),           // kaleido, segments, rotation
    clamp(0, 1), whole(0, 2),                              // mirror, mirrorMode
    clamp(0, 1), whole(1, 8),                              // tile, tileCount
    clamp(0, 1), phaseOf(TUNNEL),                          // tunnel, tunnelPhase
    {Range::ModTwo, 0, 0, false, SCROLL_ON},               // scrollX
    {Range::ModTwo, 0, 0, false, SCROLL_ON},               // scrollY
    clamp(0, 1),                                           // scrollOn
    clamp(0, 0.1f), free_(),                               // rgbSplit, rgbAngle
    clamp(0, 0.6f), clamp(0, 1.5f), clamp(0, 3),           // zoomBlur, blur, glow
    clamp(0, 3), phaseOf(GLITCH),                          // glitch, glitchSeed
    clamp(0, 1),                                           // pixelate
    clamp(0, 2), phaseOf(VHS),                             // vhs, vhsSeed
    clamp(0, 1.5f),                                        // scanlines
    clamp(-1, 1), clamp(-0.9f, 2), clamp(-1, 2),           // brightness, contrast, saturation
    {Range::ModTau, 0, 0, false, -1},                      // hue
    clamp(0, 1), clamp(0, 1), clamp(0, 1), clamp(0, 1),    // invert, gray, flash, blackout
    clamp(0, 1), clamp(0, 1), clamp(0, 1),                 // flashColor
    clamp(0, 1),                                           // tint
    clamp(0, 1), clamp(0, 1), clamp(0, 1),                 // tintColor
    clamp(0, 3), clamp(0, 3), clamp(0, 3),                 // snow, rain, sparkle
    clamp(0, 2), clamp(0, 2), clamp(0, 1.5f),              // leak, sweep, vignette
    clamp(0, 2), clamp(0, 1),                              // grain, letterbox
    phaseOf(SNOW), phaseOf(RAIN), phaseOf(SPARKLE),        // snowOffset, rainOffset, sparklePhase
    phaseOf(SWEEP), phaseOf(LEAK), free_(),                // sweepPos, leakPhase, swayPhase
    phaseOf(GRAIN),                                        // grainSeed
    clamp(0, 1), clamp(0, 3),                              // alpha, cover
};

constexpr int FLASH = 58;
constexpr int FLASH_COLOR = 60;

// Wraps an angle into (-pi, pi]: remainder in double precision, then the two corrections.
float wrapAngle(float v) {
  const float pi = static_cast<float>(PI);
  float r = static_cast<float>(std::fmod(static_cast<double>(v), TWO_PI));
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
    const FieldRule& rule = RULES[i];
    const float av = stateField(a, i), bv = stateField(b, i);
    float v;
    if (rule.snapped) {
      v = t < 0.5f ? av : bv;
    } else if (rule.owner >= 0) {
      v = stateField(b, rule.owner) > 0.0f ? bv : av;
    } else {
      v = av + (bv - av) * t;
    }
    stateField(r, i) = v;
  }
  const bool keepA = a.flash > 0.0f && !(b.flash > 0.0f);
  for (int c = 0; c < 3; ++c) r.flashColor[c] = keepA ? a.flashColor[c] : b.flashColor[c];
  static_assert(offsetof(State, flashColor) == FLASH_COLOR * sizeof(float), "colour index");
  static_assert(offsetof(State, flash) == FLASH * sizeof(float), "flash index");
  out = r;
}

void sanitizeState(State& s) {
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    float& v = stateField(s, i);
    if (!std::isfinite(v)) v = 0.0f;
    const FieldRule& rule = RULES[i];
    switch (rule.range) {
      case Range::Free:
        break;
      case Range::Clamp:
        v = std::min(rule.hi, std::max(rule.lo, v));
        break;
      case Range::RoundClamp:
        v = std::min(rule.hi, std::max(rule.lo, std::round(v)));
        break;
      case Range::Angle:
        v = wrapAngle(v);
        break;
      case Range::ModTwo:
        v = std::fmod(v, 2.0f);
        break;
      case Range::ModTau:
        v = static_cast<float>(std::fmod(static_cast<double>(v), TWO_PI));
        break;
    }
  }
}

bool usesLowRes(const State& s) {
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
      return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
  }
}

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
