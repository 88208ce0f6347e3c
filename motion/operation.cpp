#include "motion/operation.h"

#include <algorithm>
#include <cmath>

#include "motion/meter.h"
#include "motion/op_context.h"

namespace knt {

using namespace detail;

namespace {

// Curve of a transition in altValue and stepValue: smooth shapes glide along smootherstep
// over most of the interval, the others snap with a cubic ease-out early in it.
bool smoothTransition(Shape shape) { return shape == Shape::Smooth || shape == Shape::Sine; }

double transitionCurve(const Trig& trig, Shape shape, double share) {
  double h = std::min(1.0, trig.sinceHit / std::max(share * trig.interval, 1e-9));
  if (h < 0) h = 0;
  if (smoothTransition(shape)) return smootherstep(h);
  const double u = 1.0 - h;
  return 1.0 - u * u * u;
}

// Target of alternation trigger n: without randomness the swings alternate, with it each
// trigger picks a side from the hash.
double altTarget(int64_t n, bool random, uint32_t seed) {
  if (random) return hash01(seed, n) < 0.5f ? -1.0 : 1.0;
  return (n & 1) == 0 ? 1.0 : -1.0;
}

Shape triggerShape(const Op& op) {
  if (op.shape != Shape::None) return op.shape;
  switch (op.kind) {
    case Kind::Bounce: return Shape::Bounce;
    case Kind::Squash: return Shape::Elastic;
    case Kind::Invert: return Shape::Square;
    default: return Shape::Punch;
  }
}

enum class Family { None, Camera, Distortion, Image, Overlay, Frame };

Family familyOf(Kind k) {
  const int v = static_cast<int>(k);
  if (v <= static_cast<int>(Kind::Breathe)) return Family::Camera;
  if (v <= static_cast<int>(Kind::Tunnel)) return Family::Distortion;
  if (v <= static_cast<int>(Kind::Tint)) return Family::Image;
  if (v <= static_cast<int>(Kind::Letterbox)) return Family::Overlay;
  if (v >= static_cast<int>(Kind::Trails) && v <= static_cast<int>(Kind::Whip)) return Family::Frame;
  return Family::None;  // fades, stutter, hold, ramp and bytes outside the enumeration
}

}  // namespace

Trig triggerAt(const Op& op, double beats, double period) {
  const double b = beats - op.delayBeats;
  Trig trig;
  if (op.mask == 0) {
    const double q = b / period;
    const double k = std::floor(q);
    trig.sinceHit = (q - k) * period;
    trig.interval = period;
    trig.index = toIndex(k);
    return trig;
  }

  // The mask's bits are the sixteenths of a four-beat bar; the rate scales the grid.
  int hits[16];
  int n = 0;
  for (int i = 0; i < 16; ++i)
    if (op.mask & (1u << i)) hits[n++] = i;
  const double s = std::max(static_cast<double>(op.rate), MIN_MASK_GRID_RATE);
  const double x = b * s;
  const double bar = std::floor(x / BEATS_PER_BAR);
  const double u = (x - BEATS_PER_BAR * bar) * 4.0;  // sixteenths into the bar

  int j = -1;
  for (int i = 0; i < n; ++i)
    if (hits[i] <= u + 1e-9) j = i;
  double hit, next;
  if (j < 0) {  // before the first hit: the trigger is the last one of the previous bar
    hit = hits[n - 1] - 16.0;
    next = hits[0];
  } else {
    hit = hits[j];
    next = j + 1 < n ? hits[j + 1] : hits[0] + 16.0;
  }
  trig.sinceHit = (u - hit) * 0.25 / s;
  trig.interval = (next - hit) * 0.25 / s;
  trig.index = toIndex(bar * n + j);
  return trig;
}

void applyOp(const Op& op, const Ctx& ctx, State& s) {
  const Mode mode = modeOf(op);
  if (ctx.settle && mode != Mode::Ramp) return;  // only ramps are handed on to later steps
  const Family family = familyOf(op.kind);
  // Fades and ramps act in evalStep, stutter through the program.
  if (family == Family::None) return;

  OpContext c(op, ctx, mode);
  c.probe = ctx.coverMode == 1 || ctx.coverMode == 2 ? ctx.coverMode : 0;
  c.P = opPeriod(op, mode, ctx);

  const double rate = effectiveRate(op);
  double d = op.durSeconds > 0 ? op.durSeconds * ctx.bpm / 60.0
             : op.durBeats > 0 ? op.durBeats
             : ctx.single      ? 16.0
                               : ctx.stepLen;
  d = clampd(d / rate, 0.125, 4096.0);

  // A one-step program repeats the move every d beats; in a sequence it happens once per step.
  const double progress = ctx.single ? frac(ctx.localBeats / d) : clampd(ctx.stepBeat / d, 0.0, 1.0);
  c.E = c.oneSided(easeShape(op.shape, static_cast<float>(ctx.settle ? 1.0 : progress)));

  double build = 1.0;
  if (op.build != 0 && !c.probing()) {
    const double b = ctx.single ? frac(ctx.localBeats / d)
                                : clampd(ctx.stepBeat / std::max(ctx.stepLen, 0.001), 0.0, 1.0);
    build = op.build > 0 ? b * std::sqrt(b) : 1.0 - b;
  }
  c.A = op.amount * ctx.intensity * build;
  if (mode != Mode::Continuous && !(c.A > 0)) return;

  c.H = ctx.single && !ctx.settle ? 0.5 : 0.0;
  c.seed = static_cast<uint32_t>(op.kind) * 131u + 7u;

  if (mode == Mode::Trigger || mode == Mode::Alt || mode == Mode::Stepped) c.trig = triggerAt(op, ctx.beats, c.P);
  switch (mode) {
    case Mode::Trigger:
      c.env = envelope(triggerShape(op), c.trig.sinceHit, c.trig.interval);
      if (op.random && hash01(c.seed, c.trig.index) < 0.4f) c.env = 0;  // a dropped beat
      c.env = c.oneSided(c.env);
      break;
    case Mode::Alt:
      c.alt = c.twoSided(altValue(c.trig, op.shape, op.random, c.seed));
      break;
    case Mode::Stepped:
      c.stp = stepValue(c.trig, op.shape);
      break;
    default:
      break;
  }

  c.t = ctx.single ? ctx.beats : ctx.stepBeat;
  c.phi = frac(c.t / c.P);
  c.S = op.sign < 0 ? -1.0 : 1.0;

  switch (family) {
    case Family::Camera: applyCameraKind(c, s); break;
    case Family::Distortion: applyDistortionKind(c, s); break;
    case Family::Image: applyImageKind(c, s); break;
    case Family::Overlay: applyOverlayKind(c, s); break;
    case Family::Frame: applyFrameKind(c, s); break;
    case Family::None: break;
  }

  if (op.hasColor) {
    float* target = nullptr;
    if (op.kind == Kind::Tint || op.kind == Kind::Glow || op.kind == Kind::Sparkle) target = s.tintColor;
    if (op.kind == Kind::Flash) target = s.flashColor;
    if (target)
      for (int i = 0; i < 3; ++i) target[i] = op.color[i];
  }
}

double envelope(Shape shape, double t, double len) {
  const double l = std::max(len, 0.001);
  const double d = clampd(t / l, 0.0, 1.0);
  switch (shape) {
    case Shape::Sine:
    case Shape::Smooth:
      return 0.5 + 0.5 * std::cos(TWO_PI * d);
    case Shape::Square:
      return d < 0.5 ? 1.0 : 0.0;
    case Shape::Saw:
    case Shape::Linear:
      return 1.0 - d;
    case Shape::Bounce:
      return std::sin(PI * d);
    case Shape::Elastic: {
      // Rings out within 90% of the interval (at most 1.8 beats).
      const double l2 = std::min(l, 2.0) * 0.9;
      const double u = t / std::max(l2, 0.2);
      if (u >= 1.0) return 0.0;
      return (1.0 - u) * std::cos(3.5 * PI * u) * std::exp(-4.0 * u);
    }
    case Shape::EaseIn:
      return d * d;
    case Shape::EaseOut:
      return (1.0 - d) * (1.0 - d);
    default: {
      // Punch, on beats since the trigger: a short linear attack, then an exponential decay
      // whose time scale follows the trigger interval.
      const double a = std::min(0.12 * l, 0.035);
      if (t < a) return t / a;
      const double c = clampd(0.55 * l, 0.12, 1.2);
      return std::exp(-3.2 * (t - a) / c);
    }
  }
}

double altValue(const Trig& trig, Shape shape, bool random, uint32_t seed) {
  const double curve = transitionCurve(trig, shape, smoothTransition(shape) ? 0.9 : 0.3);
  const double target = altTarget(trig.index, random, seed);
  const double start = random ? altTarget(trig.index - 1, true, seed) : -target;
  return start + (target - start) * curve;
}

double stepValue(const Trig& trig, Shape shape) {
  return static_cast<double>(trig.index) + transitionCurve(trig, shape, smoothTransition(shape) ? 0.9 : 0.35);
}

double lfoWave(Shape shape, double x) {
  const double f = frac(x);
  switch (shape) {
    case Shape::Tri: return 1.0 - 4.0 * std::fabs(f - 0.5);
    case Shape::Square: return f < 0.5 ? 1.0 : -1.0;
    case Shape::Saw:
    case Shape::Linear: return 2.0 * f - 1.0;
    default: return std::sin(TWO_PI * f);
  }
}

namespace {

// One octave of value noise: random values at whole numbers, eased in between.
double valueNoise(double x, uint32_t seed) {
  const double k = std::floor(x);
  const double f = x - k;
  const int64_t n = toIndex(k);
  const double v0 = 2.0 * hash01(seed, n) - 1.0;
  const double v1 = 2.0 * hash01(seed, n + 1) - 1.0;
  return v0 + (v1 - v0) * smootherstep(f);
}

}  // namespace

double fbm(double x, uint32_t seed) {
  const double n1 = valueNoise(x, seed);
  const double n2 = valueNoise(2.137 * x + 17.31, seed + 31u);
  return clampd(0.68 * n1 + 0.42 * n2, -1.0, 1.0);
}

float hash01(uint32_t seed, int64_t n) {
  uint64_t h = static_cast<uint64_t>(seed) * 0x632BE59BD9B4E019ull + static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 33;  // MurmurHash3 64-bit finaliser
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  const float low = static_cast<float>(static_cast<uint32_t>(h));
  return low * (1.0f / 4294967296.0f);
}

double zoomAmount(const Op& op, double fallback) {
  double z = fallback;
  if (op.valueUnit == Unit::Factor && op.value > 0) {
    z = std::log2(static_cast<double>(op.value));
  } else if (op.valueUnit == Unit::Pct && op.value > 0) {
    const double v = op.value;
    z = v <= 100.0 ? std::log2(1.0 + v / 100.0) : std::log2(v / 100.0);
  }
  return clampd(z, -3.0, 3.0);
}

double angleAmount(const Op& op, double fallbackDeg) {
  if (op.valueUnit == Unit::Turns) return clampd(op.value, -100.0, 100.0) * TWO_PI;
  if (op.valueUnit == Unit::Deg) return clampd(op.value, -36000.0, 36000.0) * PI / 180.0;
  return fallbackDeg * PI / 180.0;
}

}  // namespace knt
