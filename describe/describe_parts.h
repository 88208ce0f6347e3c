// The pieces "AI Read" is assembled from. Each is a pure function returning a fresh string;
// `vi` selects the Vietnamese words, otherwise English.
#pragma once

#include <string>

#include "motion/program.h"

namespace knt {

// Text of one operation: name, kind words, colour, " · " rhythm and " (" qualifiers ")".
// `multi` is true when the program has two or more steps.
std::string opText(const Op& op, bool vi, bool multi);

// Direction words of the op's dirX/dirY ("up-left", "sang phải"); empty when both are 0.
std::string dirText(const Op& op, bool vi);

// A duration in beats as words: "1/16", "half beat", "1 beat", "2 bars", "2.5 beats".
std::string beatsText(double beats, bool vi);

// A number with a point as decimal separator: whole numbers as integers, halves with one
// decimal, anything else with two.
std::string num(double x);

// Name of the palette colour nearest to `rgb` (squared distance; the first one on ties).
std::string colorName(const float rgb[3], bool vi);

// The text with Vietnamese letters and typographic marks replaced by ASCII; any other
// non-ASCII character becomes a single "?".
std::string stripAccents(const std::string& text);

}  // namespace knt
