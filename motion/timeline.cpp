#include "motion/timeline.h"

#include <algorithm>
#include <cmath>

#include "motion/operation.h"

namespace knt {

namespace {

double finiteOr0(double x) { return std::isfinite(x) ? x : 0.0; }

double smootherstep(double x) { return x * x * x * (x * (6.0 * x - 15.0) + 10.0); }

bool isFade(Kind k) { return k == Kind::FadeIn || k == Kind::FadeOut; }

// True when the step has at least one op and every op is of kind k.
bool onlyKind(const Step& step, Kind k) {
  if (step.ops.empty()) return false;
  for (const Op& op : step.ops)
    if (op.kind != k) return false;
  return true;
}

// Opacity a step starts from when its first fade (in op order) is a fade-in: 0, else 1.
float openingOpacity(const Step& step) {
  for (const Op& op : step.ops)
    if (isFade(op.kind)) return op.kind == Kind::FadeIn ? 0.0f : 1.0f;
  return 1.0f;
}

struct Timeline {
  const Program& program;
  size_t count;              // steps considered (at most MAX_STEPS)
  double length[MAX_STEPS];  // step lengths in beats
};

// "freeze on beat 4": a hold with beat numbers stops the step's motion on those beats of every
// bar. While a held beat lasts, the step is evaluated as at the start of that beat.
void freezeHeldBeats(const Step& step, Ctx& ctx) {
  uint16_t held = 0;
  for (const Op& op : step.ops)
    if (op.kind == Kind::Hold) held |= op.mask;
  if (held == 0) return;
  const double inBar = ctx.beats - 4.0 * std::floor(ctx.beats / 4.0);
  const int beat = std::min(3, static_cast<int>(inBar));
  if (((held >> (4 * beat)) & 0xFu) == 0) return;
  const double since = inBar - beat;
  ctx.beats -= since;
  ctx.localBeats -= since;
  ctx.seconds -= since * 60.0 / ctx.bpm;
  ctx.stepBeat = std::max(0.0, ctx.stepBeat - since);
}

// "speed up into the drop": a Ramp op makes the step's other ops run at a rate that rises
// linearly from 1 - k to 1 + k over its duration (the step when none is stated), k = 0.75 x
// its strength (at most 0.95); a minus sense makes it fall instead. The average rate is 1, so
// the step ends where it would have without the ramp and the beat grid is kept. The step's
// clocks are moved by the difference: at progress x of a duration d, d k (x^2 - x).
void rampTime(const Step& step, Ctx& ctx) {
  for (const Op& op : step.ops) {
    if (op.kind != Kind::Ramp) continue;
    const double strength = op.amount * ctx.intensity;
    if (!(strength > 0)) return;
    const double rate = effectiveRate(op);
    double d = op.durSeconds > 0 ? op.durSeconds * ctx.bpm / 60.0 / rate
               : op.durBeats > 0 ? op.durBeats / rate
                                 : ctx.stepLen;
    d = std::max(d, 0.125);
    const double k = std::min(0.75 * strength, 0.95) * (op.sign < 0 ? -1.0 : 1.0);
    const double x = std::min(1.0, std::max(0.0, ctx.stepBeat / d));
    const double shift = d * k * (x * x - x);
    ctx.beats += shift;
    ctx.localBeats += shift;
    ctx.stepBeat += shift;
    ctx.seconds += shift * 60.0 / ctx.bpm;
    return;  // one ramp per step
  }
}

// Evaluates step i with the playhead at stepBeat of stepLen beats.
void evalStep(const Timeline& tl, size_t i, const Ctx& base, double stepBeat, double stepLen,
              const State& carry, float startOpacity, State& out) {
  const Step& step = tl.program.steps[i];
  out = State();
  Ctx ctx = base;
  ctx.stepBeat = stepBeat;
  ctx.stepLen = stepLen;
  freezeHeldBeats(step, ctx);
  rampTime(step, ctx);
  for (const Op& op : step.ops) applyOp(op, ctx, out);
  addCarried(carry, out);

  // A one-step program fades once after a restart (8 beats by default); in a multi-step
  // program a fade runs inside its step.
  const double clock = ctx.single ? ctx.localBeats : ctx.stepBeat;
  const double defaultLength = ctx.single ? 8.0 : ctx.stepLen;
  float opacity = startOpacity;
  for (const Op& op : step.ops) {
    if (!isFade(op.kind)) continue;
    double d = op.durSeconds > 0   ? op.durSeconds * ctx.bpm / 60.0
               : op.durBeats > 0   ? op.durBeats
                                   : defaultLength;
    d = std::max(d / effectiveRate(op), 0.125);
    const double x = std::min(1.0, std::max(0.0, clock / d));
    const float e = easeShape(op.shape == Shape::None ? Shape::Smooth : op.shape, static_cast<float>(x));
    if (op.kind == Kind::FadeIn)
      opacity = opacity + (1.0f - opacity) * e;
    else
      opacity = opacity * (1.0f - e);
  }
  out.alpha = opacity;
}

// The carried camera fields and the opacity that step i starts with: every earlier step of the
// cycle hands on where its ramps ended, and its fades set the opacity.
void carryBefore(const Timeline& tl, const Ctx& base, size_t i, State& carry, float& opacity) {
  carry = State();
  opacity = 1.0f;
  bool fadeSeen = false;
  for (size_t c = 0; c < tl.count && !fadeSeen; ++c)
    for (const Op& op : tl.program.steps[c].ops)
      if (isFade(op.kind)) {
        opacity = op.kind == Kind::FadeIn ? 0.0f : 1.0f;
        fadeSeen = true;
        break;
      }

  Ctx settle = base;
  settle.settle = true;
  for (size_t c = 0; c < i; ++c) {
    const Step& step = tl.program.steps[c];
    settle.stepBeat = settle.stepLen = tl.length[c];
    State end;
    for (const Op& op : step.ops) applyOp(op, settle, end);
    addCarried(end, carry);
    for (const Op& op : step.ops) {
      if (op.kind == Kind::FadeIn) opacity = 1.0f;
      if (op.kind == Kind::FadeOut) opacity = 0.0f;
    }
  }
}

void evalMultiStep(const Timeline& tl, const Ctx& ctx, State& out) {
  const Program& program = tl.program;
  const size_t n = tl.count;
  double total = 0;
  for (size_t i = 0; i < n; ++i) total += tl.length[i];

  const bool intro = onlyKind(program.steps[0], Kind::FadeIn);
  const bool outro = onlyKind(program.steps[n - 1], Kind::FadeOut);
  const double introLen = intro ? tl.length[0] : 0.0;

  // The intro plays once; the rest loops; a program ending in an outro plays once and holds.
  const double t = std::max(ctx.localBeats, 0.0);
  double playhead;
  if (t < introLen)
    playhead = t;
  else if (!outro || t < total)
    playhead = introLen + std::fmod(t - introLen, std::max(static_cast<double>(program.loopBeats), total - introLen));
  else
    playhead = total;

  size_t i = n - 1;
  double start = 0, lastStart = 0;
  for (size_t k = 0; k < n; ++k) {
    if (playhead >= start && playhead < start + tl.length[k]) {
      i = k;
      lastStart = start;
      break;
    }
    lastStart = start;
    start += tl.length[k];
  }
  const double local = playhead - lastStart;
  const double len = tl.length[i];

  State carry;
  float opacity;
  carryBefore(tl, ctx, i, carry, opacity);
  evalStep(tl, i, ctx, std::min(local, len), len, carry, opacity, out);

  // Blend from the previous step during the first quarter beat (at most) of a step.
  const double window = std::min(0.25 * len, 0.25);
  const bool blend = !program.steps[i].cut && local < window && local <= len && (i != 0 || t >= window);
  if (!blend) return;

  size_t p;
  if (intro ? i > 1 : i > 0)
    p = i - 1;
  else if (intro && tl.length[0] + len > t)
    p = 0;  // the first pass goes from the intro into step 1
  else
    p = n - 1;

  State prev;
  carryBefore(tl, ctx, p, carry, opacity);
  evalStep(tl, p, ctx, local + tl.length[p], tl.length[p], carry, opacity, prev);
  const double x = std::min(1.0, std::max(0.0, local / window));
  // A held picture or a held black keeps exactly to its step's span: the blend never starts
  // or ends one early.
  const float freeze = out.freeze, black = out.black;
  lerpState(prev, out, static_cast<float>(smootherstep(x)), out);
  out.freeze = freeze;
  out.black = black;
}

}  // namespace

double cleanBpm(double bpm) { return std::isfinite(bpm) && bpm >= 20.0 && bpm <= 999.0 ? bpm : 120.0; }

double stepLength(const Program& program, const Step& step, double bpm) {
  if (step.beats > 0) return step.beats;
  if (step.seconds > 0) return std::max(step.seconds * bpm / 60.0, 0.25);
  double longest = 0;
  for (const Op& op : step.ops) {
    const double rate = effectiveRate(op);
    if (op.durBeats > 0) longest = std::max(longest, op.durBeats / rate);
    if (op.durSeconds > 0) longest = std::max(longest, op.durSeconds * bpm / 60.0 / rate);
  }
  if (longest > 0) return longest;
  return program.steps.size() == 1 ? 16.0 : 4.0;
}

float Program::cycleBeats(double bpm) const {
  if (steps.empty()) return 16.0f;
  const double tempo = cleanBpm(bpm);
  double sum = 0;
  for (size_t i = 0; i < steps.size() && i < MAX_STEPS; ++i) sum += stepLength(*this, steps[i], tempo);
  const double cycle = std::max(static_cast<double>(loopBeats), sum);
  return static_cast<float>(std::max(std::min(cycle, 8192.0), 0.25));
}

float playedIntensity(float intensity) {
  return std::isfinite(intensity) ? std::min(MAX_INTENSITY, std::max(0.0f, intensity)) : 1.0f;
}

void evaluate(const Program& program, const TimeCtx& t, State& out) {
  out = State();
  if (program.steps.empty()) return;

  Ctx ctx;
  ctx.beats = finiteOr0(t.beats);
  ctx.localBeats = finiteOr0(t.localBeats);
  if (program.stutter > 0) {
    ctx.beats = std::floor(ctx.beats * program.stutter) / program.stutter;
    ctx.localBeats = std::floor(ctx.localBeats * program.stutter) / program.stutter;
  }
  ctx.seconds = finiteOr0(t.seconds);
  ctx.bpm = cleanBpm(t.bpm);
  ctx.intensity = playedIntensity(t.intensity) * program.intensity;
  ctx.stepBeat = 0;
  ctx.stepLen = 16;
  ctx.single = program.steps.size() == 1;

  Timeline tl{program, std::min(program.steps.size(), MAX_STEPS), {}};
  for (size_t i = 0; i < tl.count; ++i) tl.length[i] = stepLength(program, program.steps[i], ctx.bpm);

  if (ctx.single) {
    const double len = program.loopBeats > 0 ? static_cast<double>(program.loopBeats) : tl.length[0];
    const double playhead = std::fmod(std::max(ctx.localBeats, 0.0), len);
    evalStep(tl, 0, ctx, playhead, len, State(), openingOpacity(program.steps[0]), out);
  } else {
    evalMultiStep(tl, ctx, out);
  }

  if (out.snow > 0 && out.snowOffset == 0) out.snowOffset = 0.0001f;
  sanitizeState(out);
}

namespace {

// What the mode rules read besides the kind.
struct ModeTerms {
  bool sync;       // locked to the beat
  bool periodic;   // has a period of its own, in beats or seconds
  bool beatSync;   // locked to the beat itself: synced without a period
  bool angleUnit;  // its value is an angle (degrees or turns)
};

// Camera and motion kinds, Zoom to Breathe.
Mode cameraMode(const Op& op, const ModeTerms& t) {
  switch (op.kind) {
    case Kind::Zoom:
      return t.sync ? Mode::Trigger : op.pingPong ? Mode::Lfo : op.random ? Mode::Noise : Mode::Ramp;
    case Kind::Pan:
      return t.sync ? Mode::Alt : op.pingPong ? Mode::Lfo : op.random ? Mode::Noise : Mode::Ramp;
    case Kind::Scroll:
    case Kind::CardSpin:
      return t.beatSync ? Mode::Stepped : Mode::Continuous;
    case Kind::Rotate:
      if (op.valueUnit == Unit::Turns && op.mask == 0) return Mode::Continuous;
      if (op.pingPong) return Mode::Lfo;
      if (t.sync) return t.angleUnit ? Mode::Stepped : t.periodic ? Mode::Continuous : Mode::Alt;
      return t.angleUnit && !op.continuous ? Mode::Ramp : Mode::Continuous;
    case Kind::Spin:
      if (t.beatSync) return op.valueUnit == Unit::Turns ? Mode::Continuous : Mode::Stepped;
      return Mode::Continuous;
    case Kind::Sway:
      return t.beatSync ? Mode::Alt : Mode::Lfo;
    case Kind::Shake:
      return t.sync ? Mode::Trigger : Mode::Noise;
    case Kind::Drift:
      return Mode::Noise;
    case Kind::Bounce:
    case Kind::Squash:
      return Mode::Trigger;
    case Kind::Tilt:
      if (t.beatSync) return Mode::Trigger;
      if (op.continuous) return Mode::Continuous;
      if (t.angleUnit && !op.pingPong && !t.periodic) return Mode::Ramp;
      return Mode::Lfo;
    case Kind::Orbit:
      return Mode::Lfo;
    case Kind::Flip:
      return op.continuous ? Mode::Continuous : Mode::Stepped;
    case Kind::Parallax:
    case Kind::Breathe:
      return t.beatSync ? Mode::Trigger : Mode::Lfo;
    default:  // Dolly
      return op.pingPong ? Mode::Lfo : Mode::Ramp;
  }
}

// Distortion, image and overlay kinds, fades, stutter and hold.
Mode effectMode(const Op& op, const ModeTerms& t) {
  switch (op.kind) {
    case Kind::Wave:
    case Kind::Ripple:
    case Kind::Wobble:
    case Kind::Heat:
      return t.beatSync ? Mode::Trigger : Mode::Continuous;
    case Kind::Swirl:
      return t.beatSync ? Mode::Trigger : op.continuous ? Mode::Steady : Mode::Lfo;
    case Kind::Bulge:
    case Kind::Pixel:
    case Kind::ZoomBlur:
    case Kind::Glow:
    case Kind::Gray:
    case Kind::Sat:
    case Kind::Contrast:
    case Kind::Bright:
    case Kind::Tint:
    case Kind::Vignette:
      return t.sync ? Mode::Trigger : op.pingPong ? Mode::Lfo : Mode::Steady;
    case Kind::Kaleido:
      return t.sync ? Mode::Stepped : Mode::Continuous;
    case Kind::Mirror:
    case Kind::Tile:
      return t.sync ? Mode::Alt : Mode::Steady;
    case Kind::Tunnel:
      return Mode::Continuous;
    case Kind::Rgb:
      return t.sync ? Mode::Trigger : Mode::Lfo;
    case Kind::Glitch:
      return t.sync ? Mode::Trigger : Mode::Noise;
    case Kind::Blur:
      return t.sync ? Mode::Trigger : op.sign < 0 ? Mode::Ramp : op.pingPong ? Mode::Lfo : Mode::Steady;
    case Kind::Flash:
    case Kind::Blackout:
    case Kind::Sweep:
      return Mode::Trigger;
    case Kind::Invert:
      return t.sync ? Mode::Trigger : Mode::Steady;
    case Kind::Hue:
      if (t.sync) return Mode::Stepped;
      return op.valueUnit == Unit::Deg && !op.continuous ? Mode::Steady : Mode::Continuous;
    case Kind::Strobe:
    case Kind::Leak:
      return Mode::Lfo;
    case Kind::FadeIn:
    case Kind::FadeOut:
      return Mode::Ramp;
    case Kind::Trails:
    case Kind::Freeze:
    case Kind::Black:
      return t.sync ? Mode::Trigger : Mode::Steady;
    case Kind::Whip:
      return Mode::Trigger;
    default:  // Vhs, Scan, Snow, Rain, Sparkle, Grain, Letterbox, Stutter, Hold, Ramp
      return Mode::Steady;
  }
}

}  // namespace

Mode modeOf(const Op& op) {
  if (op.mode != Mode::None) return op.mode;
  ModeTerms t;
  t.sync = op.sync;
  t.periodic = op.periodBeats > 0 || op.periodSeconds > 0;
  t.beatSync = t.sync && !t.periodic;
  t.angleUnit = op.valueUnit == Unit::Deg || op.valueUnit == Unit::Turns;
  return op.kind <= Kind::Breathe ? cameraMode(op, t) : effectMode(op, t);
}

double effPeriod(const Op& op, const Ctx& ctx, double fallback) {
  double p = op.periodSeconds > 0  ? op.periodSeconds * ctx.bpm / 60.0
             : op.periodBeats > 0  ? op.periodBeats
                                   : fallback;
  p /= effectiveRate(op);
  return std::min(2048.0, std::max(1.0 / 32.0, p));
}

double opPeriod(const Op& op, Mode mode, const Ctx& ctx) {
  double fallback;
  switch (op.kind) {
    case Kind::Rotate:
    case Kind::Spin:
      fallback = mode == Mode::Continuous ? 32 : mode == Mode::Lfo ? 8 : 1;
      break;
    case Kind::Orbit:
    case Kind::Parallax:
    case Kind::Rgb:
      fallback = mode == Mode::Lfo ? 16 : 1;
      break;
    case Kind::Tilt:
      fallback = mode == Mode::Lfo || mode == Mode::Continuous ? 16 : 1;
      break;
    case Kind::Scroll:
    case Kind::Hue:
      fallback = mode == Mode::Continuous ? 16 : 1;
      break;
    case Kind::CardSpin:
      fallback = mode == Mode::Continuous ? 16 : 4;
      break;
    case Kind::Wave:
      fallback = mode == Mode::Continuous ? 4 : 1;
      break;
    case Kind::Ripple:
      fallback = mode == Mode::Continuous ? 2 : 1;
      break;
    case Kind::Wobble:
      fallback = mode == Mode::Continuous ? 8 : 1;
      break;
    case Kind::Kaleido:
      fallback = mode == Mode::Continuous ? 32 : 1;
      break;
    case Kind::Flip:
    case Kind::Sweep:
    case Kind::Whip:
      fallback = op.sync ? 1 : 4;
      break;
    case Kind::Tunnel:
      fallback = 4;
      break;
    case Kind::Heat:
      fallback = 1;
      break;
    case Kind::Strobe:
      fallback = 0.5;
      break;
    case Kind::Leak:
      fallback = 16;
      break;
    default:
      fallback = mode == Mode::Lfo ? 8 : 1;
      break;
  }
  return effPeriod(op, ctx, fallback);
}

}  // namespace knt
