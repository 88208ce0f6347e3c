// Character-level pieces of the tokenizer: UTF-8 decoding and cutting, character classes,
// diacritic folding and number reading. Internal to the prompt language; exposed for its tests,
// and the cut for the plug-in, which keeps prompts cut the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace knt {

// One precomposed letter: its lower-case ASCII base and the symbols of its marks, sorted by
// byte value ("ấ" is {0x1EA5, 'a', "'^"}).
struct FoldRow {
  uint32_t cp;
  char base;
  const char* marks;
};

// Every precomposed Latin letter the tokenizer folds, and the compatibility forms of letters and
// digits (full-width, circled, letterlike, mathematical), sorted by code point.
extern const FoldRow FOLD[];
extern const size_t FOLD_COUNT;  // 1349

// The pending letter that stands for the degree sign inside a word ("90°" reads as "90@").
constexpr char DEGREE_LETTER = '@';

enum class CharClass : uint8_t {
  Other = 0,        // breaks a word, otherwise dropped
  Letter = 1,       // ASCII letter, "×", or a letter of FOLD
  Digit = 2,        // ASCII digit or a digit of FOLD ("５")
  Mark = 3,         // combining diacritic with a symbol
  ClauseBreak = 4,  // ! & + ; ? 。 ，
  StepBreak = 5,    // line breaks, | and arrows
  Dot = 6,
  Comma = 7,
  Slash = 8,
  Percent = 9,      // % ‰
  Degree = 10,      // ° º
  Dash = 11,        // - – —
  Arrow = 12,       // >
  Equals = 13,
  Format = 14,      // invisible format characters (bidirectional marks, zero widths): ignored
  Foreign = 15,     // a letter of another script: kept in its word as FOREIGN_LETTER
};

// The pending letter that stands for a letter of another script: a word holding one matches no
// phrase and is reported as not understood.
constexpr char FOREIGN_LETTER = '?';

// Decodes the code point at byte `pos` of `s` (pos < s.size()) and sets `len` to the bytes it
// takes. Stray, truncated or badly continued sequences give U+FFFD with len 1.
uint32_t decodeUtf8(const std::string& s, size_t pos, size_t& len);

// The first `limit` bytes of `text`, cut back to a character boundary so that a cut text stays
// valid UTF-8 (when it was).
std::string truncateUtf8(const std::string& text, size_t limit);

// The mark symbol of a combining code point ('\'' for U+0301), 0 for any other code point.
char combiningMark(uint32_t cp);

// Finds `cp` in FOLD; on success sets its base letter and mark string.
bool lookupFold(uint32_t cp, char& base, std::string& marks);

// The class of `cp`. `out` receives the folded letter, digit or symbol where the class has one;
// `marks` is cleared and receives the mark string of a precomposed letter.
CharClass classify(uint32_t cp, char& out, std::string& marks);

// Decimal value of s[begin, end) (digits and at most one '.'). Values that are not a number or
// exceed 1000000 read as 1000000.
double toNum(const std::string& s, size_t begin, size_t end);

}  // namespace knt
