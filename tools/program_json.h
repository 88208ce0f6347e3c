// JSON views of programs and frame states, for the kinetra tool.
#pragma once

#include "motion/frame_state.h"
#include "motion/program.h"
#include "motion/timeline.h"
#include "tools/json_writer.h"

namespace knt {

// Every field of the program, its steps and ops under their own names. Kinds are tag names
// ("zoom"); shape, mode, axis and valueUnit are numbers; colours are [r, g, b]. "sections" lists
// the parts of a prompt with section clauses: label ("outside", "intro", "build", "drop",
// "breakdown", "outro"), text and steps; it is empty for any other prompt.
void writeProgram(JsonWriter& json, const Program& program);

// The 89 fields by name; flashColor and tintColor as [r, g, b].
void writeState(JsonWriter& json, const State& state);

void writeTime(JsonWriter& json, const TimeCtx& time);

}  // namespace knt
