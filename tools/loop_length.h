// How long a prompt's motion takes to come round again, for clips that loop seamlessly.
#pragma once

#include "motion/program.h"

namespace knt {

struct RepeatLength {
  double beats = 0;      // the motion repeats after this many beats (the program's cycle at least)
  bool exact = false;    // it was seen to repeat; false: it never does within 1024 beats
                         // (random motion such as drift or shake), and `beats` is its cycle
  bool timedInSeconds = false;  // snow, rain, sparkles, grain or VHS, which run on seconds
};

// The beats after which `program`, played at `tempo` and `intensity` (1 = as written), shows
// the same frame again: the shortest whole number of its cycles, stretched to the periods of
// its ops, after which every frame-state field is the same (angles and phases modulo a turn).
// Compared one cycle in, where every cycle begins alike.
RepeatLength repeatLength(const Program& program, double tempo, float intensity);

}  // namespace knt
