// The structural stages of prompt compilation, after the front end has turned the text into
// items: normalisation, steps and clauses, ops and modifiers, and finishing. Internal to the
// prompt language; parsePrompt is the public entry.
#pragma once

#include <vector>

#include "lang/lexicon.h"
#include "motion/program.h"

namespace knt {

// Builds the steps of `program` from the matched items and finishes it: program-wide
// modifiers, removals, empty steps, stutter, single-instance kinds, the fallback op and the
// clamping of every value. Expects `program` to hold only what the front end set (unknown
// words, matched word count). May throw only on allocation failure.
void buildProgram(std::vector<Item> items, Program& program);

}  // namespace knt
