// How long a prompt's motion takes to come round again, for clips that loop seamlessly.
#pragma once

#include "motion/program.h"

namespace knt {

struct RepeatLength {
  double beats = 0;      // the motion repeats after this many beats
  double cycle = 0;      // beats of one pass through the program's steps
  bool exact = false;    // it was seen to repeat; false: it never does within 1024 beats
                         // (random motion such as drift or shake), and `beats` is its cycle
  bool timedInSeconds = false;  // snow, rain, sparkles, grain or VHS, which run on seconds
};

// The beats after which `program`, played at `tempo` and `intensity` (1 = as written), shows
// the same frame again: the shortest span after which every frame-state field is the same
// (angles and phases modulo a turn). It is found among the divisors of the whole number of
// cycles, stretched to the periods of its ops, after which everything comes round, and each
// candidate is proved by evaluating the program across that whole span. Compared one cycle
// in, where every cycle begins alike.
RepeatLength repeatLength(const Program& program, double tempo, float intensity);

// The beats a loop plays unseen before its first frame: past the program's first pass (the
// cycle, and `lead` more beats that a negative Beat Offset holds it back by), a whole number
// of repeats, and whole bars where that stays within the longest repeat.
double prerollBeats(const RepeatLength& repeat, double lead);

}  // namespace knt
