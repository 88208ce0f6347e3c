// Text folding and tokens: the only place where prompt text is read character by character.
//
// Every word carries two keys: the folded key (lower-case ASCII letters and digits, diacritics
// dropped: "nhịp", "nhip" and "NHIP" all give "nhip") and the accented key (each base letter
// followed by the symbols of its marks, sorted: "tối" gives "to'^i"), so that words differing
// only by their marks can be told apart where it matters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "motion/program.h"

namespace knt {

enum class TokKind : uint8_t { Word = 0, Number = 1, Sep = 2 };

struct Tok {
  TokKind kind = TokKind::Word;
  std::string key;  // folded key of a word; "#" for a number; the separator text for a separator
  std::string acc;  // accented key of a word; "#" for a number; the separator text
  std::string raw;  // the text as typed that the token came from; empty for a separator
  double num = 0;   // value of a number
  Unit unit = Unit::None;  // unit glued to a number
  bool ratio = false;      // the number was written as a fraction a/b
  char sep = 0;            // ',' (clause break) or '>' (step break) for a separator
  // Bytes [begin, end) of the text the token was read from (a separator: its first character;
  // a token of a macro's expansion: the macro's first word).
  uint32_t begin = 0;
  uint32_t end = 0;
};

// Reading stops once this many tokens have been produced.
constexpr size_t MAX_TOKENS = 4000;

// Splits UTF-8 text into words, numbers and separators. Accepts any byte sequence.
std::vector<Tok> tokenize(const std::string& text);

// Accented keys of the non-separator tokens of `text`, joined by single spaces.
std::string accKey(const std::string& text);

}  // namespace knt
