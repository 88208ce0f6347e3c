#include "tools/loop_length.h"

#include <cmath>
#include <cstring>
#include <numeric>

#include "motion/frame_state.h"
#include "motion/meter.h"
#include "motion/timeline.h"

namespace knt {

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double MOST_BEATS = 1024;
// Lengths in 1/96 beat, where the prompt's note values (down to triplets of 32nds) meet.
constexpr double GRID = 96;

// What a field comes round to: a turn for angles and phases in radians, 1 for the tunnel's
// phase, 0 for fields that hold their value.
double wrapOf(const char* field) {
  static const char* const RADIANS[] = {"rotation",        "wavePhase", "ripplePhase", "wobblePhase",
                                        "heatPhase",       "hue",       "rgbAngle",    "kaleidoRotation",
                                        "sparklePhase",    "leakPhase", "swayPhase"};
  for (const char* name : RADIANS)
    if (std::strcmp(field, name) == 0) return TWO_PI;
  return std::strcmp(field, "tunnelPhase") == 0 ? 1.0 : 0.0;
}

bool sameFrame(const State& a, const State& b) {
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    double d = std::fabs(double(stateField(a, i)) - double(stateField(b, i)));
    const double wrap = wrapOf(STATE_FIELDS[i].name);
    if (wrap > 0) {
      d = std::fmod(d, wrap);
      d = std::min(d, wrap - d);
    }
    if (!(d < 1e-3)) return false;
  }
  return true;
}

State stateAt(const Program& program, double beats, double tempo, float intensity) {
  TimeCtx t;
  t.beats = t.localBeats = beats;
  t.bpm = tempo;
  t.intensity = intensity;
  State s;
  evaluate(program, t, s);
  return s;
}

// `beats` in grid ticks, or 0 when it does not lie on the grid.
long long ticks(double beats) {
  const double t = std::round(beats * GRID);
  return t >= 1 && std::fabs(beats * GRID - t) < 1e-3 ? static_cast<long long>(t) : 0;
}

// The cycle stretched to a whole number of every op's period where that stays on the grid
// and within MOST_BEATS.
double periodsCommon(const Program& program, double tempo) {
  const double cycle = program.cycleBeats(tempo);
  long long length = ticks(cycle);
  if (length == 0) return cycle;
  Ctx ctx;
  ctx.bpm = cleanBpm(tempo);
  ctx.single = program.steps.size() == 1;
  for (const Step& step : program.steps)
    for (const Op& op : step.ops) {
      const long long period = ticks(opPeriod(op, modeOf(op), ctx));
      if (period == 0) continue;
      const long long common = length / std::gcd(length, period) * period;
      if (common <= MOST_BEATS * GRID) length = common;
    }
  return double(length) / GRID;
}

// Whether the state comes round after `span` beats everywhere in the `whole` beats from
// `from`, which hold everything the program does: sampled eight times a beat (at least 64
// times, at most 8192), off the beat grid where triggers fire.
bool repeatsAfter(const Program& program, double span, double from, double whole, double tempo, float intensity) {
  const int samples = int(std::min(8192.0, std::max(64.0, whole * 8)));
  for (int j = 0; j < samples; ++j) {
    const double t = from + (j + 0.37) * whole / samples;
    if (!sameFrame(stateAt(program, t, tempo, intensity), stateAt(program, t + span, tempo, intensity))) return false;
  }
  return true;
}

// The shortest span that divides `whole` (on the grid) after which the state comes round.
double shortestRepeat(const Program& program, double whole, double from, double tempo, float intensity) {
  const long long wholeTicks = ticks(whole);
  if (wholeTicks == 0) return whole;
  for (long long d = 1; d < wholeTicks; ++d)
    if (wholeTicks % d == 0 && repeatsAfter(program, double(d) / GRID, from, whole, tempo, intensity))
      return double(d) / GRID;
  return whole;
}

}  // namespace

RepeatLength repeatLength(const Program& program, double tempo, float intensity) {
  RepeatLength r;
  const double base = periodsCommon(program, tempo);
  r.beats = base;
  r.cycle = program.cycleBeats(tempo);
  // Samples across one length, off the beat grid where triggers fire.
  constexpr int SAMPLES = 16;
  State first[SAMPLES];
  for (int j = 0; j < SAMPLES; ++j) {
    first[j] = stateAt(program, base + (j + 0.37) * base / SAMPLES, tempo, intensity);
    const State& s = first[j];
    if (s.snow > 0 || s.rain > 0 || s.sparkle > 0 || s.grain > 0 || s.vhs > 0) r.timedInSeconds = true;
  }
  for (int k = 1; k * base <= MOST_BEATS; ++k) {
    bool same = true;
    for (int j = 0; j < SAMPLES && same; ++j)
      same = sameFrame(first[j], stateAt(program, (k + 1) * base + (j + 0.37) * base / SAMPLES, tempo, intensity));
    if (same) {
      r.beats = shortestRepeat(program, k * base, base, tempo, intensity);
      r.exact = true;
      return r;
    }
  }
  return r;
}

double prerollBeats(const RepeatLength& repeat, double lead) {
  double unit = repeat.beats;
  const long long repeatTicks = ticks(repeat.beats), barTicks = ticks(BEATS_PER_BAR);
  if (repeatTicks > 0) {
    const long long bars = repeatTicks / std::gcd(repeatTicks, barTicks) * barTicks;
    if (bars <= MOST_BEATS * GRID) unit = double(bars) / GRID;
  }
  return std::max(1.0, std::ceil((repeat.cycle + std::max(0.0, lead)) / unit - 1e-9)) * unit;
}

}  // namespace knt
