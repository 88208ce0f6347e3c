// The inputs the benchmarks share: the presets, the default prompt and the worst cases.
#pragma once

#include <string>
#include <vector>

#include "motion/program.h"
#include "motion/timeline.h"

namespace knt {

struct PromptCase {
  std::string name;    // benchmark name part (no spaces)
  std::string prompt;
};

// The "Prompt" default of a new instance.
extern const char* const BENCH_DEFAULT_PROMPT;

// Every preset, named after its label.
std::vector<PromptCase> presetCases();

// Prompts of 4000 bytes and more that push the compiler to its limits: a mix of every kind of
// word (steps, actions, modifiers, numbers, macros, negations, unknown words), macro floods that
// reach the expansion cap (in one part, and in every section clause), a flood of one-letter
// tokens, and unknown words only.
std::vector<PromptCase> worstParseCases();

// A prompt whose program has the most that evaluation can meet: 16 steps and the operation cap,
// every step handing its camera on to the next.
std::string worstEvalPrompt();

// The costliest moment of a program: the first quarter beat of its last step, where the step
// blends in from the one before and both collect what every earlier step carried.
TimeCtx worstEvalTime(const Program& program, double bpm = 120);

// Number of operations over all steps.
size_t opCount(const Program& program);

}  // namespace knt
