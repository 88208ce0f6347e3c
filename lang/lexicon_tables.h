// The vocabulary of the prompt language, stored as constant rows.
#pragma once

#include <cstddef>

namespace knt {

// One phrase row: folded words separated by single spaces ("#" starts a number pattern), the
// same words with their diacritics (null when they carry none), and the tags of its meaning.
struct RawRow {
  const char* phrase;
  const char* accented;
  const char* tags;
};

// One macro row: a phrase that stands for a prompt fragment (folded, unaccented text).
struct MacroRow {
  const char* phrase;
  const char* accented;
  const char* expansion;
};

extern const RawRow RAW[];
extern const size_t RAW_COUNT;      // 1361
// Everyday VJ wording on top of RAW, in the same tags (see lexicon_extension.cpp).
extern const RawRow EXTENSION[];
extern const size_t EXTENSION_COUNT;
// A short form and the words it stands for (UTF-8, with their marks).
struct ShortForm {
  const char* typed;
  const char* full;
};

extern const ShortForm SHORT_FORMS[];
extern const size_t SHORT_FORM_COUNT;
extern const MacroRow MACROS[];
extern const size_t MACRO_COUNT;    // 43

}  // namespace knt
