// Evaluation of a program over musical time: which step plays, where its playhead is, what
// earlier steps hand on to it, how one step flows into the next, and how fades set opacity.
// Everything here is a pure function of its arguments and allocates nothing.
#pragma once

#include <cstdint>

#include "motion/frame_state.h"
#include "motion/program.h"

namespace knt {

// The time handed to evaluation, built by the plug-in's clock each frame.
struct TimeCtx {
  double beats = 0;       // musical position in beats (host tempo and speed applied)
  double localBeats = 0;  // beats since the last restart: what loops and fades count from
  double seconds = 0;     // running time in seconds, standing still while frozen
  double bpm = 120;       // tempo
  float intensity = 1;    // global strength multiplier, 1 = as written (see intensityFactor)
};

// The strongest intensity: every motion at twice its written strength ("Intensity %" 200).
constexpr float MAX_INTENSITY = 2.0f;

// An intensity as it plays: within [0, MAX_INTENSITY], and 1 (as written) when not finite.
// Evaluation and the edge cover read every intensity through it.
float playedIntensity(float intensity);

// The intensity an "Intensity %" of `percent` plays at: percent / 100 (100 is 1, as written).
inline float intensityFactor(float percent) { return playedIntensity(percent / 100.0f); }

// One evaluation's cleaned-up time, copied and adjusted per step.
struct Ctx {
  double beats = 0;
  double localBeats = 0;
  double seconds = 0;
  double bpm = 120;
  double stepBeat = 0;   // playhead inside the current step, beats
  double stepLen = 16;   // length of the current step, beats
  float intensity = 1;   // effective strength multiplier
  bool single = false;   // the program has exactly one step
  int32_t coverMode = 0; // 0 normally; 1 and 2 only in the cover probes
  bool settle = false;   // the step is evaluated at its end to find what it hands on
};

// The tempo evaluation works with: `bpm` when finite and within [20, 999], else 120.
double cleanBpm(double bpm);

// Fills `out` with the frame state of `program` at time `t` (out is fully overwritten).
void evaluate(const Program& program, const TimeCtx& t, State& out);

// Length of one step in beats at the given tempo (explicit duration, else its longest op
// duration, else 16 for a one-step program and 4 otherwise).
double stepLength(const Program& program, const Step& step, double bpm);

// The mode an op runs in: its own when set, else derived from its kind and flags.
Mode modeOf(const Op& op);

// Effective cycle of an op in beats: its seconds or beats period (else `fallback`) divided by
// its rate, clamped to [1/32, 2048].
double effPeriod(const Op& op, const Ctx& ctx, double fallback);

// The cycle an op runs on: effPeriod with the kind's own fallback period for the given mode.
double opPeriod(const Op& op, Mode mode, const Ctx& ctx);

}  // namespace knt
