// Internal to the motion engine: the values applyOp computes once per call and hands to the
// per-kind rules, and the four kind families that consume them.
#pragma once

#include <cmath>
#include <cstdint>

#include "motion/operation.h"

namespace knt {
namespace detail {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

inline double frac(double x) { return x - std::floor(x); }
inline double clampd(double x, double lo, double hi) { return x < lo ? lo : x > hi ? hi : x; }
inline double smootherstep(double x) { return x * x * x * (x * (6.0 * x - 15.0) + 10.0); }

// A whole number of beats or triggers as a running index; saturates instead of overflowing
// for absurdly large times.
inline int64_t toIndex(double x) {
  constexpr double LIMIT = 4611686018427387904.0;  // 2^62
  if (!(x > -LIMIT)) return -static_cast<int64_t>(LIMIT);
  if (!(x < LIMIT)) return static_cast<int64_t>(LIMIT);
  return static_cast<int64_t>(x);
}

// floor(x) mod 997 with the sign of the dividend, as the seeds of grain, glitch and VHS want it.
inline float mod997(double x) { return static_cast<float>(std::fmod(std::floor(x), 997.0)); }

}  // namespace detail

// One call of applyOp: the op, its time, and the values every kind shares.
// In the cover probes (probe 1 = high, 2 = low) the time-dependent factors read as their
// extreme values instead of their value at the current time.
struct OpContext {
  const Op& op;
  const Ctx& ctx;
  Mode mode;
  int probe = 0;       // 0 normal evaluation, 1 high probe, 2 low probe
  double A = 0;        // amplitude: amount x intensity x build factor
  double E = 0;        // eased progress through the op's duration
  double H = 0;        // centring offset of one-shot moves in a looping single step
  double P = 1;        // cycle in beats
  double t = 0;        // playhead the phase is taken from (global beats or step beat)
  double phi = 0;      // phase in the cycle, [0, 1)
  double S = 1;        // sense, +1 or -1
  double env = 0;      // trigger envelope (Trigger mode only)
  double alt = 0;      // alternation value (Alt mode only)
  double stp = 0;      // stepping value (Stepped mode only)
  Trig trig;           // {0, 1, 0} outside Trigger, Alt and Stepped
  uint32_t seed = 0;   // kind x 131 + 7

  OpContext(const Op& o, const Ctx& c, Mode m) : op(o), ctx(c), mode(m) {}

  bool probing() const { return probe != 0; }
  // A factor that swings one way only (an envelope, a raised cosine): 1 / 0 in the probes.
  double oneSided(double v) const { return probe == 1 ? 1.0 : probe == 2 ? 0.0 : v; }
  // A factor that swings both ways (a wave, noise, alternation): +1 / -1 in the probes.
  double twoSided(double v) const { return probe == 1 ? 1.0 : probe == 2 ? -1.0 : v; }
  // An angle a whole turn (or a stepped turn) would add: +extreme / -extreme in the probes.
  double turnProbe(double extreme) const { return probe == 1 ? extreme : -extreme; }

  // W: the op's wave at its phase.
  double wave() const { return twoSided(lfoWave(op.shape, phi)); }
  // R: raised cosine, 0 at the start of the cycle and 1 in its middle.
  double raised() const { return oneSided(0.5 - 0.5 * std::cos(detail::TWO_PI * phi)); }
  // N(u, k): noise channel k of the op.
  double noise(double u, uint32_t k) const { return twoSided(fbm(u, seed + k)); }
  // (Env or 1): the envelope in Trigger mode, else full strength.
  double envOr1() const { return mode == Mode::Trigger ? env : 1.0; }
  // The small-amplitude gate: too weak an op does nothing at all.
  bool gated() const { return A < 0.02; }
};

// The per-kind rules, one family each. Each returns having written its State fields.
void applyCameraKind(const OpContext& c, State& s);      // Zoom ... Breathe
void applyDistortionKind(const OpContext& c, State& s);  // Wave ... Tunnel
void applyImageKind(const OpContext& c, State& s);       // Rgb ... Tint
void applyOverlayKind(const OpContext& c, State& s);     // Snow ... Letterbox
void applyFrameKind(const OpContext& c, State& s);       // Trails, Freeze, Black, Whip

}  // namespace knt
