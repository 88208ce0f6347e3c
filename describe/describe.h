// "AI Read": one line of text that says what a program was understood as.
#pragma once

#include <cstddef>
#include <string>

#include "motion/program.h"

namespace knt {

enum class Lang : int { Vietnamese = 0, English = 1, VietnamesePlain = 2 };

// Byte limit of the "AI Read" text the plug-in shows (and the tool prints).
constexpr size_t AI_READ_LIMIT = 480;

// Describes `program` in `lang`, at most `limit` bytes, never splitting a UTF-8 character.
std::string describe(const Program& program, Lang lang, size_t limit);

}  // namespace knt
