// The per-kind half of applyOp: which State fields each kind drives, and with which constants.
// The constants set the look of every effect. "+=" rules add to what earlier ops of the step
// wrote; a few rules set a field or keep the larger value, as noted.
#include <algorithm>
#include <cmath>

#include "motion/op_context.h"

namespace knt {

using namespace detail;

namespace {

// A plain 2D vector. direction() returns it at unit length unless it is near zero.
struct Dir {
  double x, y;
};

// Direction of a move: the op's own, else along its axis (vertical: up), else (defaultX, 0);
// normalised unless it is (close to) zero.
Dir direction(const Op& op, double defaultX) {
  Dir d{op.dirX, op.dirY};
  // Only an exactly zero direction falls back to the axis or the default. A tiny nonzero direction
  // is kept as the op gave it.
  if (op.dirX == 0 && op.dirY == 0) d = op.axis == Axis::Vertical ? Dir{0, 1} : Dir{defaultX, 0};
  const double len = std::sqrt(d.x * d.x + d.y * d.y);
  // At a length of 1e-6 or less the vector is returned unnormalised, so a caller can get a
  // near-zero vector and barely move. Example: dirX 3, dirY 4 gives a length of 5, so d becomes
  // (0.6, 0.8).
  if (len > 1e-6) d = Dir{d.x / len, d.y / len};
  return d;
}

// Sums in double and narrows to float once. It returns the field so results can be chained. Every
// "+=" rule in this file goes through here.
float& add(float& field, double v) { return field = static_cast<float>(field + v); }

// "(m0 or c)": the explicit magnitude when there is one, else the kind's constant.
double orDefault(double m0, double c) { return m0 != 0 ? m0 : c; }

// --- camera and motion ---------------------------------------------------------------------

void zoom(const OpContext& c, State& s) {
  const Op& op = c.op;
  double z, v;
  // z is a log2 amount (zoomAmount maps factor 2 to 1 and 150% to log2 1.5, clamped to ±3). v is
  // the shape of the move in each mode. Lfo uses the raised cosine, so it only ever adds zoom of
  // sign S.
  switch (c.mode) {
    case Mode::Lfo: z = zoomAmount(op, 0.3); v = c.raised(); break;
    case Mode::Trigger: z = zoomAmount(op, 0.14); v = c.env; break;
    case Mode::Alt: z = zoomAmount(op, 0.1); v = c.alt; break;
    case Mode::Noise: z = zoomAmount(op, 0.08); v = c.noise(2.0 * c.t / std::max(c.P, 0.25), 0); break;
    default: z = zoomAmount(op, 0.38); v = c.E; break;
  }
  // Example: a Ramp zoom with no value, A 1, S 1 and E 1 adds 0.38.
  add(s.zoom, c.A * c.S * z * v);
  // A centre is set, not added. The last centred op applied in the step decides the focus.
  if (op.hasCenter) {
    s.focusX = op.centerX;
    s.focusY = op.centerY;
    s.focusWeight = 1;
  }
}

void pan(const OpContext& c, State& s) {
  const Op& op = c.op;
  const Dir d = direction(op, 1.0);
  // Only a percentage gives an explicit magnitude, clamped to 0..4 (0% to 400%). Example: 50%
  // gives 0.5. A negative or zero percentage, or any other unit, falls back to the mode's
  // constant.
  const double m0 = op.valueUnit == Unit::Pct ? clampd(op.value / 100.0, 0.0, 4.0) : 0.0;
  double m, w;
  switch (c.mode) {
    case Mode::Lfo: m = orDefault(m0, 0.06); w = c.wave(); break;
    case Mode::Trigger: m = orDefault(m0, 0.035); w = c.env; break;
    case Mode::Alt: m = orDefault(m0, 0.03); w = c.alt; break;
    case Mode::Noise: m = orDefault(m0, 0.03); w = c.noise(2.0 * c.t / std::max(c.P, 0.25), 0); break;
    // With H = 0.5 in a looping single step, E - H runs from -0.5 to 0.5, so the default 0.12 pans
    // from -0.06 to +0.06 around the centre.
    default: m = orDefault(m0, 0.12); w = c.E - c.H; break;
  }
  add(s.panX, c.A * d.x * m * w);
  add(s.panY, c.A * d.y * m * w);
}

void scroll(const OpContext& c, State& s) {
  // Below the amplitude gate there is no scroll at all. Above it, the distance does not depend on
  // A.
  if (c.gated()) return;
  const Dir d = direction(c.op, -1.0);
  // Travel in frames: one frame per cycle, wrapping after two.
  const double q = c.mode == Mode::Stepped ? std::fmod(c.stp * 0.25, 2.0) : 2.0 * frac(c.t / (2.0 * c.P));
  add(s.scrollX, -d.x * q);
  add(s.scrollY, -d.y * q);
  // The flag is set, not summed. Whip sets it too, and both add to the same scroll fields.
  s.scrollOn = 1;
}

void rotate(const OpContext& c, State& s) {
  const Op& op = c.op;
  const double r = op.sign != 0 ? op.sign : -1.0;  // unmarked turns go clockwise
  switch (c.mode) {
    // Only Rotate and Spin reach here. Ramp turns by 15° by default over the eased progress,
    // centred by H in a looping single step.
    case Mode::Ramp: add(s.rotation, c.A * r * angleAmount(op, 15) * (c.E - c.H)); return;
    case Mode::Lfo: add(s.rotation, c.A * r * angleAmount(op, 8) * c.wave()); return;
    case Mode::Alt: add(s.rotation, c.A * r * angleAmount(op, 5) * c.alt); return;
    case Mode::Stepped: {
      // In the cover probes a stepped turn reads as ±π/2, whatever its step size.
      if (c.probing()) { add(s.rotation, c.turnProbe(PI / 2)); return; }
      // Rotate steps 90° and Spin 45° unless the op gives an angle. Example: stp 3, r -1 and 90°
      // make -3π/2.
      const double step = angleAmount(op, op.kind == Kind::Rotate ? 90 : 45);
      // fmod keeps the sign of the dividend, so the result stays within (-2π, 2π).
      add(s.rotation, std::fmod(c.stp * r * step, TWO_PI));
      return;
    }
    default: break;
  }
  // Continuous turning: one turn per cycle, or per the turn an explicit angle asks for.
  if (c.gated()) return;
  if (c.probing()) { add(s.rotation, c.turnProbe(PI / 2)); return; }
  double period = c.P;
  // The value's sign is dropped with fabs, so only r sets the direction. Example: if effPeriod
  // gives 32 beats, 720° makes one turn every 16 beats, and 2 turns make one every 16 beats.
  if (op.valueUnit == Unit::Deg && op.value != 0)
    period = effPeriod(op, c.ctx, 32) * 360.0 / std::fabs(op.value);
  else if (op.valueUnit == Unit::Turns && op.value != 0)
    period = effPeriod(op, c.ctx, 32) / std::fabs(op.value);
  add(s.rotation, r * TWO_PI * frac(c.t / period));
}

void sway(const OpContext& c, State& s) {
  // The default is 5°, weighted by the alternation in Alt mode and by the op's wave otherwise.
  const double w = c.mode == Mode::Alt ? c.alt : c.wave();
  add(s.rotation, c.A * angleAmount(c.op, 5) * w * c.S);
}

void shake(const OpContext& c, State& s) {
  const Op& op = c.op;
  // Vertical silences X and Horizontal silences Y. Any other axis shakes both.
  const double wx = op.axis == Axis::Vertical ? 0.0 : 1.0;
  const double wy = op.axis == Axis::Horizontal ? 0.0 : 1.0;
  if (c.mode == Mode::Trigger) {
    // On the beat the noise runs fast (14 units per beat at rate 1) and is scaled by the envelope.
    // The other branch runs at 3.2 units per beat at a smaller, constant size.
    const double u = c.ctx.beats * 14.0 * op.rate;
    const double k = c.A * c.env;
    add(s.panX, 0.03 * wx * k * c.noise(u, 0));
    add(s.panY, 0.03 * wy * k * c.noise(u, 1));
    add(s.rotation, 0.02 * k * c.noise(u, 2));
  } else {
    const double u = c.ctx.beats * 3.2 * op.rate;
    add(s.panX, 0.012 * wx * c.A * c.noise(u, 0));
    add(s.panY, 0.012 * wy * c.A * c.noise(u, 1));
    add(s.rotation, 0.008 * c.A * c.noise(u, 2));
  }
}

void drift(const OpContext& c, State& s) {
  const Op& op = c.op;
  // One noise unit per six beats at rate 1 keeps the drift slow. Channels 0 to 3 decorrelate the
  // four fields.
  const double u = c.ctx.beats / 6.0 * op.rate;
  add(s.panX, 0.028 * c.A * c.noise(u, 0));
  add(s.panY, 0.022 * c.A * c.noise(u, 1));
  add(s.rotation, 0.02 * c.A * c.noise(u, 2));
  // The noise is mapped from -1..1 to 0..1 and read one-sided, so drift only adds zoom of positive
  // sign.
  add(s.zoom, 0.05 * c.A * c.oneSided(0.5 + 0.5 * c.noise(u, 3)));
  // A vertical direction adds a slow sine bob on top of the noise, one cycle per 16 beats at rate
  // 1.
  if (op.dirY != 0)
    add(s.panY, 0.02 * c.A * op.dirY * c.twoSided(std::sin(TWO_PI * frac(c.ctx.beats * op.rate / 16.0))));
}

void bounce(const OpContext& c, State& s) {
  // Negative dirY gives +0.04. Anything else gives -0.04.
  const double dir = c.op.dirY < 0 ? 0.04 : -0.04;
  // env stays 0 outside Trigger mode, so a bounce does nothing there. The same holds for squash,
  // Flash and Blackout.
  add(s.panY, c.A * dir * c.env);
}

void tilt(const OpContext& c, State& s) {
  const Op& op = c.op;
  // A vertical axis, or a purely vertical direction, tilts tiltX. Everything else tilts tiltY.
  const bool aboutX = op.axis == Axis::Vertical || (op.dirY != 0 && op.dirX == 0);
  float& field = aboutX ? s.tiltX : s.tiltY;
  switch (c.mode) {
    case Mode::Ramp: add(field, c.A * angleAmount(op, 20) * (c.E - c.H) * c.S); break;
    case Mode::Trigger: add(field, c.A * angleAmount(op, 10) * c.env * c.S); break;
    case Mode::Alt: add(field, c.A * angleAmount(op, 10) * c.alt); break;
    // A continuous tilt keeps turning whatever the strength: its speed is the point.
    case Mode::Continuous: add(field, c.probing() ? c.turnProbe(PI) : c.S * TWO_PI * c.phi); break;
    // Lfo and the remaining modes swing by the op's wave, 14° by default.
    default: add(field, c.A * angleAmount(op, 14) * c.wave() * c.S); break;
  }
}

void orbit(const OpContext& c, State& s) {
  const double a = angleAmount(c.op, 12);
  const double angle = TWO_PI * c.phi;
  // Y follows a sine scaled by S and X follows a cosine at 60% that is not sign-flipped, so S = -1
  // reverses the orbit's direction. Both read ±1 in the probes.
  add(s.tiltY, c.A * a * c.twoSided(std::sin(angle)) * c.S);
  add(s.tiltX, 0.6 * c.A * a * c.twoSided(std::cos(angle)));
}

void flip(const OpContext& c, State& s) {
  // Flip and CardSpin both arrive here. A vertical axis turns tiltX and any other axis turns
  // tiltY.
  float& field = c.op.axis == Axis::Vertical ? s.tiltX : s.tiltY;
  if (c.mode == Mode::Stepped) {  // half a turn per trigger
    // Example: stp 3 gives 3π, wrapped by fmod to π.
    add(field, c.probing() ? c.turnProbe(PI) : std::fmod(c.stp * PI * c.S, TWO_PI));
    return;
  }
  if (c.gated()) return;
  add(field, c.probing() ? c.turnProbe(PI) : c.S * TWO_PI * c.phi);  // one full turn per cycle
}

void parallax(const OpContext& c, State& s) {
  const Op& op = c.op;
  // The parallax strength keeps the largest min(A, 1) over the step's ops and never sums. Dolly
  // follows the same rule.
  s.parallax = std::max(s.parallax, static_cast<float>(std::min(c.A, 1.0)));
  if (c.mode == Mode::Trigger) {
    // Without a dirX the push defaults to 0.05 along X. Y moves only when dirY is set.
    add(s.parallaxX, c.A * c.env * (op.dirX != 0 ? 0.05 * op.dirX : 0.05));
    add(s.parallaxY, c.A * c.env * 0.05 * op.dirY);
    return;
  }
  const double angle = TWO_PI * c.phi;
  // The layer traces an ellipse, wider in X (0.035) than in Y (0.018). An axis restricts it to a
  // single line.
  if (op.axis != Axis::Vertical) add(s.parallaxX, 0.035 * c.A * c.twoSided(std::sin(angle)));
  if (op.axis != Axis::Horizontal) add(s.parallaxY, 0.018 * c.A * c.twoSided(std::cos(angle)));
}

void dolly(const OpContext& c, State& s) {
  // Outside Lfo this uses E without H, so the push runs from 0 to full and is not centred.
  const double v = c.mode == Mode::Lfo ? c.raised() : c.E;
  add(s.zoom, zoomAmount(c.op, 0.32) * c.S * c.A * v);
  // dolly moves against the zoom at half weight per unit of S·A·v.
  add(s.dolly, -0.5 * c.S * c.A * v);
  s.parallax = std::max(s.parallax, static_cast<float>(std::min(c.A, 1.0)));
}

void squash(const OpContext& c, State& s) {
  add(s.stretchX, 0.11 * c.A * c.env);
  add(s.stretchY, -0.16 * c.A * c.env);
}

void breathe(const OpContext& c, State& s) {
  const double v = c.mode == Mode::Trigger ? c.env : c.raised();
  add(s.zoom, 0.075 * c.A * v * c.S);
}

// --- distortion and layout -----------------------------------------------------------------

void wave(const OpContext& c, State& s) {
  const Op& op = c.op;
  // A vertical axis writes the Y amplitude and any other axis writes X. Outside Trigger the
  // amplitude is constant.
  add(op.axis == Axis::Vertical ? s.waveAmpY : s.waveAmpX, 0.012 * c.A * c.envOr1());
  // Frequency and phase are set, not added, so the last wave op applied wins.
  s.waveFreq = op.count > 0 ? static_cast<float>(op.count) : 3.0f;
  s.wavePhase = static_cast<float>(TWO_PI * frac(c.t / effPeriod(op, c.ctx, 4)));
}

void ripple(const OpContext& c, State& s) {
  const Op& op = c.op;
  // Example: count 1 gives 12 and count 2 gives 16. With no count the frequency is 22.
  s.rippleFreq = op.count > 0 ? 8.0f + 4.0f * op.count : 22.0f;
  if (c.mode == Mode::Trigger) {  // one ring travelling out from each trigger
    // x is the fraction of the trigger interval elapsed. Example: halfway through, the amplitude
    // is 0.007·A and the ring sits at 0.6.
    const double x = c.trig.sinceHit / std::max(c.trig.interval, 0.001);
    add(s.rippleAmp, 0.014 * c.A * c.oneSided(1.0 - x));
    s.rippleRing = static_cast<float>(std::min(1.2 * x, 1.6));
  } else {
    add(s.rippleAmp, 0.006 * c.A);
    // Off the beat the ripple has a constant amplitude, and its phase turns once per cycle.
    s.ripplePhase = static_cast<float>(TWO_PI * c.phi);
  }
}

void swirl(const OpContext& c, State& s) {
  switch (c.mode) {
    case Mode::Trigger: add(s.swirl, c.A * c.env * c.S); break;
    case Mode::Steady: add(s.swirl, c.A * c.S); break;
    // Lfo and the other modes swing both ways by the wave, at 1.2 times the size.
    default: add(s.swirl, 1.2 * c.A * c.wave() * c.S); break;
  }
}

void bulge(const OpContext& c, State& s) {
  switch (c.mode) {
    case Mode::Trigger: add(s.bulge, 0.45 * c.A * c.env * c.S); break;
    case Mode::Lfo: add(s.bulge, 0.45 * c.A * c.raised() * c.S); break;
    default: add(s.bulge, 0.45 * c.A * c.S); break;
  }
}

void wobble(const OpContext& c, State& s) {
  add(s.wobbleAmp, 0.016 * c.A * c.envOr1());
  s.wobblePhase = static_cast<float>(TWO_PI * frac(c.t / effPeriod(c.op, c.ctx, 8)));
}

void heat(const OpContext& c, State& s) {
  add(s.heatAmp, 0.0035 * c.A * c.envOr1());
  s.heatPhase = static_cast<float>(TWO_PI * frac(c.t / effPeriod(c.op, c.ctx, 1)));
}

void kaleido(const OpContext& c, State& s) {
  if (c.gated()) return;
  // Counts from 2 to 24 are used as given. Larger counts cap at 24, and smaller ones fall back to
  // 6.
  const int segments = c.op.count >= 2 ? std::min(c.op.count, 24) : 6;
  s.kaleido = 1;
  s.kaleidoSegments = static_cast<float>(segments);
  // Stepped turns one segment per step: with 6 segments, stp 2 gives 2π/3. Other modes turn S
  // whole turns per cycle.
  s.kaleidoRotation = c.mode == Mode::Stepped ? static_cast<float>(std::fmod(c.stp * TWO_PI / segments, TWO_PI))
                                              : static_cast<float>(TWO_PI * c.phi * c.S);
}

// Alternating layouts switch off on odd-numbered triggers.
bool offBeat(const OpContext& c) { return c.mode == Mode::Alt && (c.trig.index & 1) != 0; }

void mirror(const OpContext& c, State& s) {
  if (c.gated()) return;
  // Outside Alt mode a mirror is always on.
  s.mirror = offBeat(c) ? 0.0f : 1.0f;
  // Quad maps to 2 and Vertical to 1. Every other axis maps to 0.
  s.mirrorMode = c.op.axis == Axis::Quad ? 2.0f : c.op.axis == Axis::Vertical ? 1.0f : 0.0f;
}

void tile(const OpContext& c, State& s) {
  if (c.gated()) return;
  // The grid side is clamped to 1..8 tiles.
  s.tileCount = static_cast<float>(std::min(std::max(tileGridSide(c.op), 1), 8));
  s.tile = offBeat(c) ? 0.0f : 1.0f;
}

void tunnel(const OpContext& c, State& s) {
  if (c.gated()) return;
  s.tunnel = 1;
  // The phase stays in cycles, in [0, 1), and is not converted to radians. A negative sign runs it
  // backwards.
  s.tunnelPhase = static_cast<float>(c.op.sign < 0 ? -c.phi : c.phi);
}

// --- image ---------------------------------------------------------------------------------

void rgb(const OpContext& c, State& s) {
  switch (c.mode) {
    case Mode::Trigger: add(s.rgbSplit, 0.016 * c.A * c.env); break;
    case Mode::Steady: add(s.rgbSplit, 0.006 * c.A); break;
    // A steady flicker between 75% and 100% of 0.0055·A. It reads 1 or 0 in the probes.
    default: add(s.rgbSplit, 0.0055 * c.A * c.oneSided(0.75 + 0.25 * std::sin(TWO_PI * c.phi))); break;
  }
  // A vertical axis fixes the angle. Otherwise it sweeps from 0 to π/2 over 16 beats, then jumps
  // back.
  s.rgbAngle = c.op.axis == Axis::Vertical ? static_cast<float>(PI / 2)
                                           : static_cast<float>(PI / 2 * frac(c.ctx.beats / 16.0));
}

void glitch(const OpContext& c, State& s) {
  if (c.mode == Mode::Trigger) {
    add(s.glitch, c.A * c.env);
    // The seed changes every eighth of a beat, whatever the envelope does.
    s.glitchSeed = mod997(c.ctx.beats * 8.0);
    return;
  }
  // Bursts on a few random sixteenths (at rate 1): each slot fires with a 28% chance.
  const double r4 = 4.0 * effectiveRate(c.op);
  const double x = c.ctx.beats * r4;
  const double k = std::floor(x);
  // Punch is given the beats since the slot began and the slot length. Example at rate 1: a
  // 0.25-beat slot, an attack of min(0.03, 0.035) = 0.03 beat, then decay.
  double e = envelope(Shape::Punch, (x - k) / r4, 1.0 / r4);
  // The hash of the seed and the slot index is fixed for each slot, so the same slots burst on
  // every pass over the same beats.
  if (!(hash01(c.seed, toIndex(k)) < 0.28)) e = 0;
  add(s.glitch, c.A * c.oneSided(e));
  s.glitchSeed = mod997(k);
}

void pixel(const OpContext& c, State& s) {
  switch (c.mode) {
    case Mode::Trigger: add(s.pixelate, 0.85 * c.A * c.env); break;
    case Mode::Lfo: add(s.pixelate, 0.6 * c.A * c.raised()); break;
    default: add(s.pixelate, 0.55 * c.A); break;
  }
}

void zoomBlur(const OpContext& c, State& s) {
  add(s.zoomBlur, c.mode == Mode::Trigger ? 0.22 * c.A * c.env : 0.06 * c.A);
}

void blur(const OpContext& c, State& s) {
  switch (c.mode) {
    case Mode::Trigger: add(s.blur, 0.7 * c.A * c.env); break;
    case Mode::Lfo: add(s.blur, 0.6 * c.A * c.raised()); break;
    // A reaches full only through the 0.8 factor, at E = 0.
    case Mode::Ramp: add(s.blur, 0.8 * c.A * c.oneSided(1.0 - c.E)); break;  // clears over the duration
    default: add(s.blur, 0.45 * c.A); break;
  }
}

void glow(const OpContext& c, State& s) {
  switch (c.mode) {
    case Mode::Trigger: add(s.glow, 0.9 * c.A * c.env); break;
    case Mode::Lfo: add(s.glow, 0.6 * c.A * c.raised()); break;
    default: add(s.glow, 0.5 * c.A); break;
  }
}

void vhs(const OpContext& c, State& s) {
  // Each op contributes at most 2. The seed changes 30 times per wall-clock second, not per beat.
  add(s.vhs, std::min(c.A, 2.0));
  s.vhsSeed = mod997(c.ctx.seconds * 30.0);
  add(s.scanlines, 0.3 * c.A);
}

void strobe(const OpContext& c, State& s) {
  const Op& op = c.op;
  // The phase comes from the delayed global beats rather than c.t. Example: P 1 at beat 2.3 gives
  // frac 0.3, so the strobe is on.
  const double on = frac((c.ctx.beats - op.delayBeats) / c.P) < 0.5 ? 1.0 : 0.0;
  const double a = std::min(c.A, 1.0);
  if (op.hasColor) {  // a coloured strobe flashes the first half of each cycle
    add(s.flash, a * c.oneSided(on));
    // The colour is copied here because applyOp's own colour copy reaches flashColor only for
    // Flash.
    for (int i = 0; i < 3; ++i) s.flashColor[i] = op.color[i];
  } else {  // a plain strobe blacks out the second half
    add(s.blackout, a * c.oneSided(1.0 - on));
  }
}

void hue(const OpContext& c, State& s) {
  const Op& op = c.op;
  if (c.mode == Mode::Stepped) {
    // Example: the default 60° step with stp 2 gives 2π/3.
    const double a = op.valueUnit == Unit::Deg ? op.value * PI / 180.0 : PI / 3.0;
    add(s.hue, std::fmod(c.stp * a, TWO_PI));
  } else if (c.mode == Mode::Steady) {
    // Steady shifts by value in degrees. The unit and A are not consulted.
    add(s.hue, op.value * PI / 180.0);
  } else {
    if (c.gated()) return;
    // Other modes turn the hue S whole turns per cycle once above the gate.
    add(s.hue, TWO_PI * c.phi * c.S);
  }
}

void bright(const OpContext& c, State& s) {
  switch (c.mode) {
    case Mode::Trigger: add(s.brightness, 0.35 * c.A * c.env * c.S); break;
    case Mode::Lfo: add(s.brightness, 0.25 * c.A * c.wave()); break;
    // A positive sense brightens by 0.15·A, and a negative one darkens by 0.25·A.
    default: add(s.brightness, c.S > 0 ? 0.15 * c.A : -0.25 * c.A); break;
  }
}

// --- overlays (snow, rain and sparkles run on seconds, not beats) ---------------------------

void sweep(const OpContext& c, State& s) {
  // The sweep lasts 1.5 beats, or the trigger interval if that is shorter, so it ends before the
  // next trigger.
  const double span = std::min(1.5, c.trig.interval);
  const double active = c.trig.sinceHit < span ? 1.0 : 0.0;
  add(s.sweep, 0.7 * c.A * c.oneSided(active));
  const double x = clampd(c.trig.sinceHit / std::max(span, 0.001), 0.0, 1.0);
  // Smootherstep carries the position from -0.9 to 0.9. After the span, x stays at 1, so the
  // position holds at 0.9.
  s.sweepPos = static_cast<float>(1.8 * smootherstep(x) - 0.9);  // one pass across the frame
}

// --- the frame itself: trails, held pictures, whip pans ---------------------------------------

// Whether a held op (Freeze, Black) holds at this instant. On the beat (Trigger mode) it holds
// from each trigger for its stated duration, else one beat, never past the next trigger; otherwise
// over its stated duration from the start of the step (after its delay), else the whole step.
bool holding(const OpContext& c) {
  const Op& op = c.op;
  const Ctx& ctx = c.ctx;
  const double rate = effectiveRate(op);
  // Seconds become beats through bpm/60, and the rate shortens the hold. Example: 0.5 s at 120 bpm
  // and rate 1 make 1 beat.
  const double stated = op.durSeconds > 0 ? op.durSeconds * ctx.bpm / 60.0 / rate
                        : op.durBeats > 0 ? op.durBeats / rate
                                          : 0.0;
  if (c.mode == Mode::Trigger) {
    // This is the same hash and threshold applyOp uses to drop envelopes, so a held op drops the
    // same beats.
    if (op.random && hash01(c.seed, c.trig.index) < 0.4f) return false;  // a dropped beat
    // Example: with no stated duration and triggers 0.5 beat apart, the span is 0.5 beat.
    const double span = std::min(stated > 0 ? stated : 1.0, c.trig.interval);
    return c.trig.sinceHit < span;
  }
  // Before the delay has passed, at is negative and nothing holds.
  const double at = ctx.stepBeat - op.delayBeats;
  return at >= 0 && at < (stated > 0 ? stated : ctx.stepLen);
}

void freeze(const OpContext& c, State& s) {
  // Holds contribute nothing in the cover probes.
  if (c.gated() || c.probing() || !holding(c)) return;
  // Each trigger holds a picture of its own: the value alternates, so that the frame pipeline
  // sees where one hold ends and the next begins.
  s.freeze = c.mode == Mode::Trigger && (c.trig.index & 1) != 0 ? 2.0f : 1.0f;
}

void black(const OpContext& c, State& s) {
  if (c.gated() || c.probing() || !holding(c)) return;
  // Set, not added: several Black ops still give 1.
  s.black = 1;
}

// One sweep of two frames along the op's direction (default: to the right) in the first half
// beat after each trigger (less when triggers come faster). Two frames bring the picture back
// exactly under every edge mode, the mirror's included; the scroll path draws it. The streak
// is the distance the sweep covers in a sixteenth of a beat, along its direction.
void whip(const OpContext& c, State& s) {
  if (c.gated() || c.probing()) return;
  // The window is half a beat, or the trigger interval if shorter.
  const double window = std::min(0.5, c.trig.interval);
  const double x = c.trig.sinceHit / std::max(window, 1e-6);
  // Once the window ends, whip adds no scroll or streak.
  if (x >= 1.0) return;
  const Dir d = direction(c.op, 1.0);
  const double travel = 2.0 * smootherstep(x);
  // This is the derivative of travel: smootherstep' is 30x²(x−1)², doubled, then divided by the
  // window to give frames per beat. Example: at x 0.5 with a 0.5-beat window it is 7.5.
  const double speed = 2.0 * 30.0 * x * x * (x - 1.0) * (x - 1.0) / window;  // frames per beat
  // Continuing that example: 7.5 / 16 is about 0.47 frames per sixteenth, so at A 1 the streak is
  // 0.47, capped at 1.
  const double streak = std::min(1.0, c.A * speed / 16.0);
  add(s.scrollX, -d.x * travel);
  add(s.scrollY, -d.y * travel);
  s.scrollOn = 1;
  add(s.whipX, d.x * streak);
  add(s.whipY, d.y * streak);
}

}  // namespace

void applyFrameKind(const OpContext& c, State& s) {
  switch (c.op.kind) {
    // Trails follow the envelope on the beat and are constant in other modes.
    case Kind::Trails: add(s.trails, c.A * c.envOr1()); break;
    case Kind::Freeze: freeze(c, s); break;
    case Kind::Black: black(c, s); break;
    case Kind::Whip: whip(c, s); break;
    default: break;
  }
}

void applyCameraKind(const OpContext& c, State& s) {
  switch (c.op.kind) {
    case Kind::Zoom: zoom(c, s); break;
    case Kind::Pan: pan(c, s); break;
    case Kind::Scroll: scroll(c, s); break;
    // Rotate and Spin share one rule, and so do Flip and CardSpin. Kinds from other families fall
    // to default and write nothing.
    case Kind::Rotate:
    case Kind::Spin: rotate(c, s); break;
    case Kind::Sway: sway(c, s); break;
    case Kind::Shake: shake(c, s); break;
    case Kind::Drift: drift(c, s); break;
    case Kind::Bounce: bounce(c, s); break;
    case Kind::Tilt: tilt(c, s); break;
    case Kind::Orbit: orbit(c, s); break;
    case Kind::Flip:
    case Kind::CardSpin: flip(c, s); break;
    case Kind::Parallax: parallax(c, s); break;
    case Kind::Dolly: dolly(c, s); break;
    case Kind::Squash: squash(c, s); break;
    case Kind::Breathe: breathe(c, s); break;
    default: break;
  }
}

void applyDistortionKind(const OpContext& c, State& s) {
  switch (c.op.kind) {
    case Kind::Wave: wave(c, s); break;
    case Kind::Ripple: ripple(c, s); break;
    case Kind::Swirl: swirl(c, s); break;
    case Kind::Bulge: bulge(c, s); break;
    case Kind::Wobble: wobble(c, s); break;
    case Kind::Heat: heat(c, s); break;
    case Kind::Kaleido: kaleido(c, s); break;
    case Kind::Mirror: mirror(c, s); break;
    case Kind::Tile: tile(c, s); break;
    case Kind::Tunnel: tunnel(c, s); break;
    default: break;
  }
}

void applyImageKind(const OpContext& c, State& s) {
  const double A = c.A, S = c.S;
  switch (c.op.kind) {
    case Kind::Rgb: rgb(c, s); break;
    case Kind::Glitch: glitch(c, s); break;
    case Kind::Pixel: pixel(c, s); break;
    case Kind::ZoomBlur: zoomBlur(c, s); break;
    case Kind::Blur: blur(c, s); break;
    case Kind::Glow: glow(c, s); break;
    case Kind::Vhs: vhs(c, s); break;
    // Scan has no envelope and applies 0.6·A in every mode.
    case Kind::Scan: add(s.scanlines, 0.6 * A); break;
    case Kind::Flash: add(s.flash, 0.6 * A * c.env); break;
    case Kind::Strobe: strobe(c, s); break;
    case Kind::Blackout: add(s.blackout, 0.85 * A * c.env); break;
    // Invert and Gray cap each op's share at 1, but add still sums across ops.
    case Kind::Invert: add(s.invert, std::min(A, 1.0) * c.envOr1()); break;
    case Kind::Hue: hue(c, s); break;
    case Kind::Gray: add(s.gray, std::min(A, 1.0) * c.envOr1()); break;
    // Saturation and contrast follow the sense S, so a negative sign lowers them.
    case Kind::Sat: add(s.saturation, 0.6 * A * S * c.envOr1()); break;
    case Kind::Contrast: add(s.contrast, 0.35 * A * S * c.envOr1()); break;
    case Kind::Bright: bright(c, s); break;
    case Kind::Tint: add(s.tint, 0.4 * A * c.envOr1()); break;
    default: break;
  }
}

void applyOverlayKind(const OpContext& c, State& s) {
  // Snow, rain and sparkle take the op's raw rate and wall-clock seconds, so they ignore tempo and
  // beat position.
  const double A = c.A, rate = c.op.rate, seconds = c.ctx.seconds;
  switch (c.op.kind) {
    case Kind::Snow:
      add(s.snow, A);
      // Example: at rate 1 the offset grows 0.35 per second and wraps at 64, after about 183 s.
      s.snowOffset = static_cast<float>(std::fmod(rate * seconds * 0.35, 64.0));
      // The sway ignores the rate and completes one cycle every 4 seconds.
      s.swayPhase = static_cast<float>(std::fmod(seconds * TWO_PI * 0.25, TWO_PI));
      break;
    case Kind::Rain:
      add(s.rain, A);
      s.rainOffset = static_cast<float>(std::fmod(rate * seconds * 2.2, 64.0));
      break;
    case Kind::Sparkle:
      add(s.sparkle, A);
      s.sparklePhase = static_cast<float>(std::fmod(rate * seconds * TWO_PI * 0.7, TWO_PI));
      break;
    case Kind::Leak:
      add(s.leak, 0.55 * A);
      // Unlike the other overlays, the leak phase comes from the beat cycle phi.
      s.leakPhase = static_cast<float>(TWO_PI * c.phi);
      break;
    case Kind::Sweep: sweep(c, s); break;
    case Kind::Vignette: add(s.vignette, 0.6 * A * c.envOr1()); break;
    case Kind::Grain:
      add(s.grain, 0.5 * A);
      // The seed changes 24 times per second.
      s.grainSeed = mod997(seconds * 24.0);
      break;
    // Letterbox keeps the largest min(A, 1) over ops instead of summing.
    case Kind::Letterbox: s.letterbox = std::max(s.letterbox, static_cast<float>(std::min(A, 1.0))); break;
    default: break;
  }
}

}  // namespace knt
