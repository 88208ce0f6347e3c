// The lexicon: phrases and what they mean, built once from the constant tables, and the two
// passes that open every prompt compilation (macro expansion and phrase matching).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lang/lexicon_tables.h"
#include "lang/parser.h"
#include "lang/tokenizer.h"
#include "motion/program.h"

namespace knt {

// What kind of item a phrase makes.
enum class Cat : int8_t {
  Comma = -1,  // a "," separator token, or a word that starts a clause as one does ("but")
  Stop = 0,    // filler word, ignored
  Act,         // an operation
  Mod,         // a modifier of operations
  Sep,         // step separator ("rồi", "then")
  Neg,         // negation
  Num,         // a number word
  UnitWord,    // a unit word
  Prep,        // a preposition of time (every, for, after)
  BeatIdx,     // introduces beat numbers ("on beat")
  Edge,        // edge mode word
  Loop,
  Cut,         // hard cut
  Speed,       // introduces a speed value
  All,         // "everything"
  Undo,        // a correction: what follows replaces what it names before ("à không", "I mean")
};

enum class Prep : uint8_t { None = 0, Every, For, After };

// The meaning of one phrase, filled from its tags. Numeric fields count as set when not 0.
struct Spec {
  Cat cat = Cat::Stop;
  Kind kind = Kind::Zoom;
  int8_t sign = 0;
  Mode mode = Mode::None;
  Shape shape = Shape::None;
  float str = 0;       // absolute strength
  float rel = 0;       // strength factor
  float rate = 0;      // absolute speed
  float relRate = 0;   // speed factor
  int8_t build = 0;
  bool random = false;
  bool cont = false;
  bool pingPong = false;
  bool sync = false;
  bool boost = false;  // intensifier ("rất", "very")
  float per = 0;       // period in beats
  uint16_t mask = 0;   // rhythm mask, bit layout as Op::mask
  bool hasDir = false;
  float dirX = 0;
  float dirY = 0;
  Axis axis = Axis::None;
  int8_t rot = 0;      // -1 clockwise, +1 counter-clockwise
  bool center = false;
  bool corner = false;
  bool hasColor = false;
  float color[3] = {1, 1, 1};
  int32_t edge = -1;
  double num = 0;
  bool hasNum = false;
  Unit unit = Unit::None;
  double unitScale = 1.0;  // from the word's unit to `unit` (4 for bars, 60 for minutes)
  Prep prep = Prep::None;
  // A beat-index word that says nothing without beat numbers after it (a bare "on"): with
  // none it is a filler.
  bool beatsOnly = false;
  // Set when the lexicon is built. An English modifier ("gentle", "fast"): English puts it
  // before its action ("gentle sway"), Vietnamese after ("rung nhẹ").
  bool english = false;
  // A listed action word that says only the beat ("pulse", "đập"): right after another action
  // it is that action's pulse ("blur pulse").
  bool pulseOnly = false;
  // A word about the music rather than the motion (a genre): the modifiers of a clause without
  // an action that holds one describe the music and move nothing ("drum and bass nhanh quá").
  bool aboutMusic = false;
  // Set by the parser on a negated beat word ("not on the beat"): plain beat sync is taken off.
  bool unsync = false;
  // Matching conditions.
  bool accOnly = false;
  bool prevNum = false;
  bool noPrevNum = false;  // never right after a number ("2 ô nhịp" keeps its bars)
  bool nextNum = false;
  std::vector<std::string> flatPrev;
  std::vector<std::string> flatNext;
};

// One phrase row after loading.
struct Entry {
  std::vector<std::string> words;
  std::vector<std::string> accWords;  // empty without an accented phrase or on a count mismatch
  Spec spec;
};

struct Lexicon {
  struct Macro {
    std::vector<std::string> words;
    std::vector<std::string> accWords;
    std::vector<Tok> expansion;  // tokenized once, at load
  };
  // A word a slip of the keyboard is read as: an action or modifier phrase of one word.
  struct TypoTarget {
    std::string word;
    std::string tags;  // words with the same tags mean the same, so they never compete
  };
  // The phrase table's rows, then the extension's (from `listedCount` on).
  std::vector<Entry> entries;
  size_t listedCount = 0;
  // First word -> entry numbers, longest phrase first; at equal length extension rows first,
  // then row order. Number patterns ("#", "#4 chieu") are filed under "#".
  std::unordered_map<std::string, std::vector<int32_t>> index;
  // Number words ("hai", "two", "nửa") -> their one-word number row: a unit or beat number
  // attaches to them as to digits.
  std::unordered_map<std::string, int32_t> numberWords;
  // Every word of every phrase and macro: such a word is never taken for a typing slip.
  std::unordered_set<std::string> vocabulary;
  // Typo targets in row order (REPEAT_MIN_LETTERS letters or more), and each target's word and
  // its one-letter deletions -> target numbers. Two words one edit apart share an entry (the
  // word or a deletion of each), so a lookup needs only the typed word and its deletions.
  std::vector<TypoTarget> typoTargets;
  std::unordered_map<std::string, std::vector<int32_t>> typoIndex;
  std::vector<Macro> macros;
  std::unordered_map<std::string, std::vector<int32_t>> macroIndex;
  // Short forms by the accented key of the word as typed (a number by its text: "808s"), each
  // with the tokens of the words it stands for.
  std::unordered_map<std::string, std::vector<Tok>> shortForms;
};

// One matched phrase, bare number or separator, handed to the parser.
struct Item {
  Cat cls = Cat::Stop;        // the phrase's; Num for a bare number; Sep / Comma for separators
  const Spec* spec = nullptr; // the matched phrase's meaning; null for separators, bare numbers
  int32_t tok = 0;            // index of the item's first token in the expanded token list
  double num = 0;
  Unit unit = Unit::None;
  bool ratio = false;
  bool afterUnknown = false;  // words not understood stand between the item before and this one
  // Set by the parser.
  Prep prep = Prep::None;
  bool rateNum = false;
  bool used = false;
  uint16_t mask = 0;
  int32_t op = -1;
  bool negated = false;
  bool leads = false;  // an English modifier right before its action ("gentle sway")
  bool pulse = false;  // a pulse word that is the pulse of the action before it ("blur pulse")
};

// The lexicon of RAW and MACROS, built on the first call (thread-safe, callers arriving meanwhile
// wait) and read-only afterwards; it is never freed, so Item::spec pointers stay valid.
const Lexicon& lexicon();

// Builds a lexicon from phrase rows, macro rows, extension rows and short forms. Rows with an
// empty phrase are kept as entries but filed under no first word, so they never match.
Lexicon buildLexicon(const RawRow* rows, size_t rowCount, const MacroRow* macros,
                     size_t macroCount, const RawRow* extension = nullptr,
                     size_t extensionCount = 0, const ShortForm* shortForms = nullptr,
                     size_t shortFormCount = 0);

// A word the lexicon does not know is read as an action or modifier word of at least this many
// letters when it is one edit away from it (a letter added, dropped, changed or two letters
// swapped) and from no other word of another meaning.
constexpr size_t TYPO_MIN_LETTERS = 5;
// A word of TYPO_MIN_LETTERS letters or more that the lexicon does not know is also read as an
// action or modifier word of at least this many letters when it is that word with one of its
// letters typed more than once ("zooom", "zoomm" for "zoom", "sloooow" for "slow").
constexpr size_t REPEAT_MIN_LETTERS = 3;

// The word `key` (folded) is a typing slip of, or null: never a word of the vocabulary, a
// number or a word with digits.
const Lexicon::TypoTarget* typoTarget(const Lexicon& lex, const std::string& key);

// The meaning of a tag string ("act:zoom rel:1.5 sync"). Tags apply left to right; unknown keys
// and unlisted values are ignored. When `problems` is given, every tag whose key or value is
// not part of the tag grammar is appended to it (used to check the tables).
Spec parseTags(const std::string& tags, std::vector<std::string>* problems = nullptr);

// Whether the phrase carries any modifier setting (strength, speed, rhythm, direction, colour...).
bool isModifier(const Spec& s);

// The kind whose tag name is `name`; unknown names give Zoom with found = false.
Kind kindFromName(const std::string& name, bool& found);

// The pieces of `text` between occurrences of `c`, empty pieces dropped.
std::vector<std::string> split(const std::string& text, char c);

// Whether token `tok` matches the phrase word `word` with accented key `acc` (null if none).
bool wordMatch(const Tok& tok, const std::string& word, const std::string* acc, bool accOnly,
               bool plainOnly);

// Macro expansion stops once the expanded list holds this many tokens; then it is cut to
// MAX_EXPANDED_TOKENS.
constexpr size_t EXPANSION_STOP_TOKENS = 6001;
constexpr size_t MAX_EXPANDED_TOKENS = 1200;
// Program::unknown holds at most this many words of at most this many bytes.
constexpr size_t MAX_UNKNOWN_WORDS = 6;
constexpr size_t MAX_UNKNOWN_BYTES = 24;

// First pass: cuts the prompt to 4000 bytes, tokenizes it, reads short forms as the words they
// stand for and expands macros (at most 1200 tokens are kept). Every token of an expansion
// carries the raw text of the short form or of the macro's first word.
std::vector<Tok> expandMacros(const std::string& prompt);
std::vector<Tok> expandMacros(const std::string& prompt, const Lexicon& lex);
// The same pass over tokens already read from the prompt (at most its first 4000 bytes),
// keeping at most `keep` tokens (never more than MAX_EXPANDED_TOKENS).
std::vector<Tok> expandMacros(const std::vector<Tok>& tokens, const Lexicon& lex,
                              size_t keep = MAX_EXPANDED_TOKENS);

// Second pass: matches phrases over the expanded tokens. A word that matches nothing but is a
// typing slip (typoTarget) is read as the word it was meant to be and listed in
// program.corrections. Adds the raw text of the words it does not know to program.unknown (first
// six distinct ones, each cut to at most 24 bytes at a character boundary; corrections alike)
// and the number of matched tokens to program.matchedWords. Item::spec points into `lex`.
std::vector<Item> matchPhrases(const std::vector<Tok>& tokens, Program& program);
std::vector<Item> matchPhrases(const std::vector<Tok>& tokens, Program& program,
                               const Lexicon& lex);

}  // namespace knt
