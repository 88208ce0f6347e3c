// The fixed words of the "AI Read" text: kind names, edge-mode names, the colour palette and
// the replacements that turn Vietnamese text into plain ASCII.
#pragma once

#include "motion/program.h"

namespace knt {

// A name in Vietnamese and in English.
struct LabelPair {
  const char* vi;
  const char* en;
};

// Name of each kind, indexed by the Kind value.
extern const LabelPair LABELS[KIND_COUNT];

// Names of the edge modes 0 auto .. 4 transparent (Program::edge), Vietnamese and English.
constexpr int EDGE_NAME_COUNT = 5;
extern const char* const EV[EDGE_NAME_COUNT];
extern const char* const EE[EDGE_NAME_COUNT];

// Titles of the parts of a prompt with section clauses, by SectionLabel value ("Drop"); the
// part outside the section clauses plays in every other section.
extern const LabelPair SECTION_TITLES[SECTION_LABEL_COUNT];

// A named reference colour; colorName picks the nearest one.
struct PaletteEntry {
  const char* vi;
  const char* en;
  float rgb[3];
};
constexpr int PALETTE_COUNT = 11;
extern const PaletteEntry P[PALETTE_COUNT];

// stripAccents replaces FROM[i] (a UTF-8 sequence) by TO[i], trying rows in order: the 68
// lower-case letters and đ/Đ, the 8 typographic marks, then the upper-case vowels.
constexpr int ACCENT_ROWS = 142;
extern const char* const FROM[ACCENT_ROWS];
extern const char* const TO[ACCENT_ROWS];

}  // namespace knt
