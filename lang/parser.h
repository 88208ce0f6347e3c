// The prompt compiler.
#pragma once

#include <cstddef>
#include <string>

#include "motion/program.h"

namespace knt {

// Prompts are read up to this many bytes.
constexpr size_t MAX_PROMPT_BYTES = 4000;

// Compiles a prompt (UTF-8, only its first 4000 bytes are read) into a finished, clamped
// program. Never throws; safe to call from many threads at once; the same text always gives
// the same program. An internal failure gives an empty program whose only unknown word is "?".
Program parsePrompt(const std::string& prompt);

}  // namespace knt
