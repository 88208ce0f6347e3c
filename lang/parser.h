// The prompt compiler.
#pragma once

#include <string>

#include "motion/program.h"

namespace knt {

// Compiles a prompt (UTF-8, only its first 4000 bytes are read) into a finished, clamped
// program. Never throws; safe to call from many threads at once; the same text always gives
// the same program. An internal failure gives an empty program whose only unknown word is "?".
Program parsePrompt(const std::string& prompt);

}  // namespace knt
