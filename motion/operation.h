// What one op does to the frame: the machinery every kind shares (strength, progress, phase,
// beat triggers, rhythm masks) and the value sources that turn time into numbers.
// All functions are pure; ops keep no memory between frames.
#pragma once

#include <cstdint>

#include "motion/frame_state.h"
#include "motion/program.h"
#include "motion/timeline.h"

namespace knt {

// Position relative to an op's beat triggers. Ops without triggers use {0, 1, 0}.
struct Trig {
  double sinceHit = 0;  // beats since the most recent trigger
  double interval = 1;  // beats from that trigger to the next
  int64_t index = 0;    // running number of that trigger (may be negative)
};

// Adds the contribution of `op` to the state `s` of the step being evaluated. Most kinds add
// to fields; a few set them or keep the larger value. Ctx.coverMode 1 / 2 runs the cover probes.
void applyOp(const Op& op, const Ctx& ctx, State& s);

// The trigger at global time `beats` of an op whose cycle is `period` beats: every period
// without a mask, else on the set sixteenths of its mask (grid scaled by the op's rate).
// Both follow the global beat grid shifted by the op's delayBeats.
Trig triggerAt(const Op& op, double beats, double period);

// Trigger envelope: value at `t` beats after a trigger whose interval is `len` beats.
// In [0, 1] for every shape except Elastic, which rings into negative values.
double envelope(Shape shape, double t, double len);
// Alternation between -1 and +1, one swing per trigger.
double altValue(const Trig& trig, Shape shape, bool random, uint32_t seed);
// Counts triggers, gliding from one whole number to the next.
double stepValue(const Trig& trig, Shape shape);
// Periodic wave in [-1, 1] at phase x (cycles).
double lfoWave(Shape shape, double x);
// Two octaves of value noise in [-1, 1].
double fbm(double x, uint32_t seed);
// Hash of a seed and an integer into [0, 1], bit-exact across platforms (the largest
// inputs round to exactly 1).
float hash01(uint32_t seed, int64_t n);

// Zoom of an op in log2 units (from its factor or percent value, else `fallback`), in [-3, 3].
double zoomAmount(const Op& op, double fallback);
// Angle of an op in radians (from its degrees or turns value, else `fallbackDeg` degrees).
double angleAmount(const Op& op, double fallbackDeg);

}  // namespace knt
