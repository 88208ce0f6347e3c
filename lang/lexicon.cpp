#include "lang/lexicon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "lang/decimal.h"
#include "lang/fold.h"
#include "motion/meter.h"

namespace knt {

Kind kindFromName(const std::string& name, bool& found) {
  for (int k = 0; k < KIND_COUNT; ++k) {
    if (name == kindName(static_cast<Kind>(k))) {
      found = true;
      return static_cast<Kind>(k);
    }
  }
  found = false;
  return Kind::Zoom;
}

std::vector<std::string> split(const std::string& text, char c) {
  std::vector<std::string> pieces;
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find(c, begin);
    if (end == std::string::npos) end = text.size();
    if (end > begin) pieces.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return pieces;
}

bool isModifier(const Spec& s) {
  return s.str != 0 || s.rel != 0 || s.rate != 0 || s.relRate != 0 || s.per != 0 ||
         s.mask != 0 || s.build != 0 || s.sign != 0 || s.rot != 0 || s.axis != Axis::None ||
         s.shape != Shape::None || s.mode != Mode::None || s.random || s.cont || s.pingPong ||
         s.sync || s.boost || s.hasDir || s.center || s.corner || s.hasColor;
}

namespace {

// A decimal tag value, stored as a 32-bit float. `ok` tells whether the whole text was a number.
float readFloat(const std::string& text, bool& ok) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  double value = 0;
  const char* end = readDecimal(first, last, value);
  const float f = static_cast<float>(value);
  ok = end != first && end == last && std::isfinite(f);
  return std::isfinite(f) ? f : 0.0f;
}

double readDouble(const std::string& text, bool& ok) {
  double value = 0;
  const char* end = readDecimal(text.data(), text.data() + text.size(), value);
  ok = end != text.data() && end == text.data() + text.size();
  return ok ? value : 0.0;
}

uint16_t readHex(const std::string& text, bool& ok) {
  unsigned long value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto result = std::from_chars(first, last, value, 16);
  ok = result.ec == std::errc() && result.ptr == last && value <= 0xFFFFu;
  if (result.ec != std::errc()) return 0;
  return static_cast<uint16_t>(value);
}


// --- Tags ------------------------------------------------------------------------------------
//
// Each tag key has a handler that applies the tag's value to a phrase's Spec. A handler
// returns false when the value (or, for a bare tag, a value given at all) is not part of the
// tag grammar; the parts of the tag that come before the unlisted value have taken effect all
// the same.

using TagHandler = bool (*)(Spec& s, const std::string& value, bool bare);

// "stop", "sep", "neg", ...: the tag only sets the category.
template <Cat CAT>
bool categoryTag(Spec& s, const std::string&, bool bare) {
  s.cat = CAT;
  return bare;
}

// "sync", "cont", "pp", ...: the tag sets one flag.
template <bool Spec::*FLAG>
bool flagTag(Spec& s, const std::string&, bool bare) {
  s.*FLAG = true;
  return bare;
}

// "str:", "rel:", "rate:", ...: the tag sets one decimal field.
template <float Spec::*FIELD>
bool decimalTag(Spec& s, const std::string& value, bool) {
  bool ok = false;
  s.*FIELD = readFloat(value, ok);
  return ok;
}

bool actTag(Spec& s, const std::string& value, bool) {
  bool found = false;
  s.cat = Cat::Act;
  s.kind = kindFromName(value, found);
  return found;
}

bool numTag(Spec& s, const std::string& value, bool) {
  bool ok = false;
  s.cat = Cat::Num;
  s.num = readFloat(value, ok);
  s.hasNum = true;
  return ok;
}

bool unitTag(Spec& s, const std::string& value, bool) {
  static const struct { const char* name; Unit unit; double scale; } UNITS[] = {
      {"sec", Unit::Seconds, 1},  {"min", Unit::Seconds, 60}, {"deg", Unit::Deg, 1},
      {"pct", Unit::Pct, 1},      {"bars", Unit::Beats, BEATS_PER_BAR},   {"beats", Unit::Beats, 1},
      {"count", Unit::Count, 1},  {"turns", Unit::Turns, 1},  {"factor", Unit::Factor, 1},
  };
  if (s.cat != Cat::Num) s.cat = Cat::UnitWord;
  for (const auto& row : UNITS) {
    if (value != row.name) continue;
    s.unit = row.unit;
    if (row.scale != 1) s.unitScale = row.scale;
    return true;
  }
  return false;
}

bool prepTag(Spec& s, const std::string& value, bool) {
  s.cat = Cat::Prep;
  if (value == "every") s.prep = Prep::Every;
  else if (value == "for") s.prep = Prep::For;
  else s.prep = Prep::After;
  return value == "every" || value == "for" || value == "after";
}

bool edgeTag(Spec& s, const std::string& value, bool) {
  s.cat = Cat::Edge;
  if (value == "mirror") s.edge = EdgeMirror;
  else if (value == "repeat") s.edge = EdgeRepeat;
  else if (value == "transparent") s.edge = EdgeTransparent;
  else s.edge = EdgeFill;
  return value == "fill" || value == "mirror" || value == "repeat" || value == "transparent";
}

bool maskTag(Spec& s, const std::string& value, bool) {
  bool ok = false;
  s.mask = readHex(value, ok);
  return ok;
}

bool signTag(Spec& s, const std::string& value, bool) {
  s.sign = value == "-" ? -1 : 1;
  return value == "-" || value == "+";
}

bool rotTag(Spec& s, const std::string& value, bool) {
  s.rot = value == "cw" ? -1 : 1;
  return value == "cw" || value == "ccw";
}

// One letter changes only its own coordinate; two letters (and "diag") set both.
bool dirTag(Spec& s, const std::string& value, bool) {
  s.hasDir = true;
  if (value == "l") s.dirX = -1;
  else if (value == "r") s.dirX = 1;
  else if (value == "u") s.dirY = 1;
  else if (value == "d") s.dirY = -1;
  else if (value == "ul") { s.dirX = -1; s.dirY = 1; }
  else if (value == "ur" || value == "diag") { s.dirX = 1; s.dirY = 1; }
  else if (value == "dl") { s.dirX = -1; s.dirY = -1; }
  else if (value == "dr") { s.dirX = 1; s.dirY = -1; }
  else return false;
  return true;
}

bool axisTag(Spec& s, const std::string& value, bool) {
  if (value == "h") s.axis = Axis::Horizontal;
  else if (value == "v") s.axis = Axis::Vertical;
  else s.axis = Axis::Quad;
  return value == "h" || value == "v" || value == "q";
}

bool shapeTag(Spec& s, const std::string& value, bool) {
  static const struct { const char* name; Shape shape; } SHAPES[] = {
      {"tri", Shape::Tri},         {"square", Shape::Square},   {"saw", Shape::Saw},
      {"punch", Shape::Punch},     {"smooth", Shape::Smooth},   {"elastic", Shape::Elastic},
      {"linear", Shape::Linear},   {"easein", Shape::EaseIn},   {"easeout", Shape::EaseOut},
  };
  for (const auto& row : SHAPES) {
    if (value == row.name) {
      s.shape = row.shape;
      return true;
    }
  }
  return false;
}

bool modeTag(Spec& s, const std::string& value, bool) {
  if (value == "lfo") s.mode = Mode::Lfo;
  else if (value == "trigger") s.mode = Mode::Trigger;
  else if (value == "alt") s.mode = Mode::Alt;
  else s.mode = Mode::None;
  return value == "lfo" || value == "trigger" || value == "alt";
}

// Exactly three comma-separated decimals; anything else leaves the colour alone.
bool colorTag(Spec& s, const std::string& value, bool) {
  float rgb[3];
  size_t begin = 0;
  for (int c = 0; c < 3; ++c) {
    size_t end = value.find(',', begin);
    if ((c < 2) != (end != std::string::npos)) return false;
    if (end == std::string::npos) end = value.size();
    bool ok = false;
    rgb[c] = readFloat(value.substr(begin, end - begin), ok);
    if (!ok) return false;
    begin = end + 1;
  }
  s.hasColor = true;
  std::copy(rgb, rgb + 3, s.color);
  return true;
}

bool buildTag(Spec& s, const std::string& value, bool) {
  bool ok = false;
  s.build = readFloat(value, ok) > 0 ? 1 : -1;
  return ok;
}

template <std::vector<std::string> Spec::*WORDS>
bool wordListTag(Spec& s, const std::string& value, bool) {
  s.*WORDS = split(value, ',');
  return !(s.*WORDS).empty();
}

struct TagRule {
  std::string_view key;
  TagHandler apply;
};

const TagRule TAGS[] = {
    // Tags that set the category.
    {"stop", categoryTag<Cat::Stop>},
    {"sep", categoryTag<Cat::Sep>},
    {"comma", categoryTag<Cat::Comma>},
    {"neg", categoryTag<Cat::Neg>},
    {"beatidx", categoryTag<Cat::BeatIdx>},
    {"loop", categoryTag<Cat::Loop>},
    {"cut", categoryTag<Cat::Cut>},
    {"speed", categoryTag<Cat::Speed>},
    {"all", categoryTag<Cat::All>},
    {"undo", categoryTag<Cat::Undo>},
    {"act", actTag},
    {"num", numTag},
    {"unit", unitTag},
    {"prep", prepTag},
    {"edge", edgeTag},
    // Modifier tags.
    {"str", decimalTag<&Spec::str>},
    {"rel", decimalTag<&Spec::rel>},
    {"rate", decimalTag<&Spec::rate>},
    {"relrate", decimalTag<&Spec::relRate>},
    {"per", decimalTag<&Spec::per>},
    {"mask", maskTag},
    {"sign", signTag},
    {"rot", rotTag},
    {"dir", dirTag},
    {"axis", axisTag},
    {"shape", shapeTag},
    {"mode", modeTag},
    {"col", colorTag},
    {"build", buildTag},
    {"sync", flagTag<&Spec::sync>},
    {"cont", flagTag<&Spec::cont>},
    {"pp", flagTag<&Spec::pingPong>},
    {"boost", flagTag<&Spec::boost>},
    {"random", flagTag<&Spec::random>},
    {"center", flagTag<&Spec::center>},
    {"corner", flagTag<&Spec::corner>},
    {"music", flagTag<&Spec::aboutMusic>},
    // Matching conditions.
    {"acconly", flagTag<&Spec::accOnly>},
    {"prevnum", flagTag<&Spec::prevNum>},
    {"notprevnum", flagTag<&Spec::noPrevNum>},
    {"nextnum", flagTag<&Spec::nextNum>},
    {"beatsonly", flagTag<&Spec::beatsOnly>},
    {"flatprev", wordListTag<&Spec::flatPrev>},
    {"flatnext", wordListTag<&Spec::flatNext>},
};

// Applies one tag; false when its key or value is not part of the tag grammar. A tag with an
// unknown key is ignored.
bool applyTag(Spec& s, const std::string& tag) {
  const size_t colon = tag.find(':');
  const bool bare = colon == std::string::npos;
  const std::string_view key = std::string_view(tag).substr(0, colon);
  const std::string value = bare ? std::string() : tag.substr(colon + 1);
  for (const TagRule& rule : TAGS)
    if (key == rule.key) return rule.apply(s, value, bare);
  return false;
}

void sortLongestFirst(std::unordered_map<std::string, std::vector<int32_t>>& index,
                      const std::vector<size_t>& wordCounts) {
  for (auto& bucket : index) {
    std::stable_sort(bucket.second.begin(), bucket.second.end(), [&](int32_t a, int32_t b) {
      return wordCounts[static_cast<size_t>(a)] > wordCounts[static_cast<size_t>(b)];
    });
  }
}

// The phrase's words and, when it has an accented form with as many words, their accented keys.
void loadWords(const char* phrase, const char* accented, std::vector<std::string>& words,
               std::vector<std::string>& accWords) {
  words = split(phrase ? phrase : "", ' ');
  accWords.clear();
  if (accented) {
    accWords = split(accKey(accented), ' ');
    if (!accWords.empty() && accWords.size() != words.size()) accWords.clear();
  }
}

}  // namespace

Spec parseTags(const std::string& tags, std::vector<std::string>* problems) {
  Spec spec;
  for (const std::string& tag : split(tags, ' ')) {
    if (!applyTag(spec, tag) && problems) problems->push_back(tag);
  }
  if (spec.cat == Cat::Stop && isModifier(spec)) spec.cat = Cat::Mod;
  return spec;
}

namespace {

// A single-word action or modifier phrase long enough to be a typo target.
bool isTypoTarget(const Entry& e) {
  return e.words.size() == 1 && e.words[0].size() >= REPEAT_MIN_LETTERS &&
         (e.spec.cat == Cat::Act || e.spec.cat == Cat::Mod) &&
         std::all_of(e.words[0].begin(), e.words[0].end(),
                     [](char c) { return c >= 'a' && c <= 'z'; });
}

void addTypoTarget(Lexicon& lex, const Entry& e, const char* tags) {
  const std::string& word = e.words[0];
  const auto same = lex.typoIndex.find(word);
  if (same != lex.typoIndex.end() &&
      std::any_of(same->second.begin(), same->second.end(),
                  [&](int32_t n) { return lex.typoTargets[static_cast<size_t>(n)].word == word; }))
    return;  // listed before, with the meaning of its first row
  const auto number = static_cast<int32_t>(lex.typoTargets.size());
  lex.typoTargets.push_back({word, tags ? tags : ""});
  for (size_t cut = 0; cut <= word.size(); ++cut) {
    // cut == word.size(): the word itself; otherwise the word without letter `cut`.
    const std::string key = cut == word.size() ? word : std::string(word).erase(cut, 1);
    std::vector<int32_t>& list = lex.typoIndex[key];
    if (list.empty() || list.back() != number) list.push_back(number);
  }
}

// Marks the English modifiers (no word of theirs is ever written with marks in the tables) and
// the listed actions that only say the beat.
void markWordRoles(Lexicon& lex) {
  std::unordered_set<std::string> vietnamese;
  for (const Entry& e : lex.entries)
    if (!e.accWords.empty() && e.accWords != e.words)
      vietnamese.insert(e.words.begin(), e.words.end());
  for (size_t r = 0; r < lex.entries.size(); ++r) {
    Entry& e = lex.entries[r];
    Spec& s = e.spec;
    const auto vietnameseWord = [&](const std::string& w) { return vietnamese.count(w) != 0; };
    s.english = s.cat == Cat::Mod && e.accWords.empty() &&
                std::none_of(e.words.begin(), e.words.end(), vietnameseWord);
    s.pulseOnly = r < lex.listedCount && s.cat == Cat::Act && s.kind == Kind::Zoom && s.sync &&
                  s.shape == Shape::Punch && s.str == 0 &&
                  std::find(e.words.begin(), e.words.end(), "zoom") == e.words.end();
  }
}

void addVocabulary(Lexicon& lex, const std::vector<std::string>& words) {
  for (const std::string& w : words)
    if (w[0] != '#') lex.vocabulary.insert(w);
}

}  // namespace

Lexicon buildLexicon(const RawRow* rows, size_t rowCount, const MacroRow* macros,
                     size_t macroCount, const RawRow* extension, size_t extensionCount,
                     const ShortForm* shortForms, size_t shortFormCount) {
  Lexicon lex;
  const size_t total = rowCount + extensionCount;
  lex.entries.resize(total);
  lex.listedCount = rowCount;
  std::vector<size_t> counts(total);
  for (size_t r = 0; r < total; ++r) {
    const RawRow& row = r < rowCount ? rows[r] : extension[r - rowCount];
    Entry& e = lex.entries[r];
    loadWords(row.phrase, row.accented, e.words, e.accWords);
    e.spec = parseTags(row.tags ? row.tags : "");
    counts[r] = e.words.size();
    addVocabulary(lex, e.words);
    if (isTypoTarget(e)) addTypoTarget(lex, e, row.tags);
  }
  markWordRoles(lex);
  // One-word number rows (the first row of a word wins).
  for (size_t r = 0; r < total; ++r) {
    const Entry& e = lex.entries[r];
    if (e.spec.cat == Cat::Num && e.words.size() == 1 && e.words[0][0] != '#')
      lex.numberWords.emplace(e.words[0], static_cast<int32_t>(r));
  }
  // Extension rows are filed first, so that the stable sort puts them before the table's rows
  // of the same length.
  for (size_t k = 0; k < total; ++k) {
    const size_t r = (k + rowCount) % total;
    const Entry& e = lex.entries[r];
    if (e.words.empty()) continue;
    const std::string& first = e.words[0];
    lex.index[first[0] == '#' ? std::string("#") : first].push_back(static_cast<int32_t>(r));
  }
  sortLongestFirst(lex.index, counts);

  lex.macros.resize(macroCount);
  counts.assign(macroCount, 0);
  for (size_t r = 0; r < macroCount; ++r) {
    Lexicon::Macro& m = lex.macros[r];
    loadWords(macros[r].phrase, macros[r].accented, m.words, m.accWords);
    m.expansion = tokenize(macros[r].expansion ? macros[r].expansion : "");
    counts[r] = m.words.size();
    addVocabulary(lex, m.words);
    if (!m.words.empty()) lex.macroIndex[m.words[0]].push_back(static_cast<int32_t>(r));
  }
  sortLongestFirst(lex.macroIndex, counts);

  for (size_t r = 0; r < shortFormCount; ++r) {
    const std::string typed = shortForms[r].typed;
    const bool number = !typed.empty() && typed[0] >= '0' && typed[0] <= '9';
    lex.shortForms[number ? typed : accKey(typed)] = tokenize(shortForms[r].full);
    if (!number) lex.vocabulary.insert(typed);
  }
  return lex;
}

namespace {

// Whether `a` becomes `b` by one edit: a letter inserted, dropped or changed, or two neighbouring
// letters swapped.
bool oneEditApart(const std::string& a, const std::string& b) {
  const size_t n = a.size();
  const size_t m = b.size();
  if (n > m + 1 || m > n + 1 || a == b) return false;
  size_t i = 0;
  while (i < n && i < m && a[i] == b[i]) ++i;
  const auto same = [&](size_t ai, size_t bi) { return a.compare(ai, n - ai, b, bi, m - bi) == 0; };
  if (n == m)
    return same(i + 1, i + 1) ||
           (i + 1 < n && a[i] == b[i + 1] && a[i + 1] == b[i] && same(i + 2, i + 2));
  return n > m ? same(i + 1, i) : same(i, i + 1);
}

// The typo target whose word is exactly `word`, or null.
const Lexicon::TypoTarget* targetNamed(const Lexicon& lex, const std::string& word) {
  const auto bucket = lex.typoIndex.find(word);
  if (bucket == lex.typoIndex.end()) return nullptr;
  for (int32_t number : bucket->second) {
    const Lexicon::TypoTarget& target = lex.typoTargets[static_cast<size_t>(number)];
    if (target.word == word) return &target;
  }
  return nullptr;
}

// The word `key` is with one run of a repeated letter shortened to one or two letters ("zooom"
// is "zoom"), when exactly one meaning is found that way; `ambiguous` tells when several are.
const Lexicon::TypoTarget* repeatSlip(const Lexicon& lex, const std::string& key,
                                      bool& ambiguous) {
  const Lexicon::TypoTarget* found = nullptr;
  for (size_t run = 0; run < key.size();) {
    size_t end = run + 1;
    while (end < key.size() && key[end] == key[run]) ++end;
    for (size_t keep = 1; keep <= 2 && keep < end - run; ++keep) {
      const std::string variant = key.substr(0, run + keep) + key.substr(end);
      const Lexicon::TypoTarget* target = targetNamed(lex, variant);
      if (!target) continue;
      if (found && found->tags != target->tags) ambiguous = true;
      if (!found) found = target;
    }
    run = end;
  }
  return ambiguous ? nullptr : found;
}

}  // namespace

const Lexicon::TypoTarget* typoTarget(const Lexicon& lex, const std::string& key) {
  if (key.size() + 1 < TYPO_MIN_LETTERS || lex.vocabulary.count(key) != 0) return nullptr;
  if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    return nullptr;
  bool ambiguous = false;
  if (key.size() >= TYPO_MIN_LETTERS) {
    const Lexicon::TypoTarget* repeated = repeatSlip(lex, key, ambiguous);
    if (repeated || ambiguous) return repeated;
  }
  const Lexicon::TypoTarget* found = nullptr;
  const auto consider = [&](const std::string& variant) {
    const auto bucket = lex.typoIndex.find(variant);
    if (bucket == lex.typoIndex.end()) return;
    for (int32_t number : bucket->second) {
      const Lexicon::TypoTarget& target = lex.typoTargets[static_cast<size_t>(number)];
      // Shorter words are read only from repeated letters: one edit is too loose a guess.
      if (target.word.size() < TYPO_MIN_LETTERS || !oneEditApart(key, target.word)) continue;
      if (!found) found = &target;
      else if (found->tags != target.tags) ambiguous = true;  // two meanings: no guess
    }
  };
  consider(key);
  std::string variant;
  for (size_t cut = 0; cut < key.size() && !ambiguous; ++cut) {
    variant.assign(key).erase(cut, 1);
    consider(variant);
  }
  return ambiguous ? nullptr : found;
}

bool wordMatch(const Tok& tok, const std::string& word, const std::string* acc, bool accOnly,
               bool plainOnly) {
  if (!word.empty() && word[0] == '#') {
    // Number pattern: "#" takes any number, "#4" the number 4 without a unit.
    if (tok.kind != TokKind::Number) return false;
    if (word.size() == 1) return true;
    bool ok = false;
    const double want = readDouble(word.substr(1), ok);
    return ok && std::fabs(tok.num - want) < 0.000001 && tok.unit == Unit::None;
  }
  if (tok.kind != TokKind::Word || tok.key != word) return false;
  const bool unmarked = tok.acc == tok.key;
  if (plainOnly) return unmarked;
  if (!acc) return true;
  if (unmarked) return !(accOnly && *acc != word);
  return tok.acc == *acc;
}

std::vector<Tok> expandMacros(const std::string& prompt, const Lexicon& lex) {
  return expandMacros(
      tokenize(prompt.size() > MAX_PROMPT_BYTES ? prompt.substr(0, MAX_PROMPT_BYTES) : prompt), lex);
}

namespace {

// The words a short form stands for, or null: a word as typed (its marks included), a number by
// its text.
const std::vector<Tok>* shortFormOf(const Lexicon& lex, const Tok& t) {
  if (lex.shortForms.empty() || t.kind == TokKind::Sep) return nullptr;
  const auto found = lex.shortForms.find(t.kind == TokKind::Number ? t.raw : t.acc);
  return found == lex.shortForms.end() ? nullptr : &found->second;
}

// Whether tokens[i] is a word of a phrase that starts one or two words before it ("đen thui",
// pitch black: "thui" there is no short form of "thôi").
bool insidePhrase(const Lexicon& lex, const std::vector<Tok>& tokens, size_t i) {
  for (size_t back = 1; back <= 2 && back <= i; ++back) {
    const size_t start = i - back;
    if (tokens[start].kind != TokKind::Word) continue;
    const auto found = lex.index.find(tokens[start].key);
    if (found == lex.index.end()) continue;
    for (int32_t number : found->second) {
      const Entry& e = lex.entries[static_cast<size_t>(number)];
      const size_t n = e.words.size();
      if (n <= back || start + n > tokens.size()) continue;
      bool all = true;
      for (size_t j = 0; j < n && all; ++j)
        all = wordMatch(tokens[start + j], e.words[j], e.accWords.empty() ? nullptr : &e.accWords[j], false, false);
      if (all) return true;
    }
  }
  return false;
}

// Appends `expansion` in place of the prompt's token `t`.
void appendFor(std::vector<Tok>& out, const std::vector<Tok>& expansion, const Tok& t) {
  for (const Tok& e : expansion) {
    out.push_back(e);
    out.back().raw = t.raw;
    out.back().begin = t.begin;
    out.back().end = t.end;
  }
}

}  // namespace

std::vector<Tok> expandMacros(const std::vector<Tok>& tokens, const Lexicon& lex, size_t keep) {
  std::vector<Tok> out;
  out.reserve(std::min(tokens.size(), EXPANSION_STOP_TOKENS));
  const size_t count = tokens.size();
  size_t i = 0;
  // Only the first `keep` tokens are kept, and an expansion never changes the tokens before
  // it, so stopping as soon as they exist gives the same list as expanding on to
  // EXPANSION_STOP_TOKENS and cutting, without building thousands of tokens to drop.
  keep = std::min(keep, MAX_EXPANDED_TOKENS);
  const size_t stop = std::min(EXPANSION_STOP_TOKENS, keep);
  while (i < count && out.size() < stop) {
    const Tok& t = tokens[i];
    const std::vector<Tok>* words = shortFormOf(lex, t);
    if (words && !insidePhrase(lex, tokens, i)) {
      appendFor(out, *words, t);
      ++i;
      continue;
    }
    const Lexicon::Macro* fit = nullptr;
    if (t.kind == TokKind::Word) {
      const auto found = lex.macroIndex.find(t.key);
      if (found != lex.macroIndex.end()) {
        for (int32_t number : found->second) {
          const Lexicon::Macro& m = lex.macros[static_cast<size_t>(number)];
          const size_t n = m.words.size();
          if (i + n > count) continue;
          const bool plain = m.accWords.empty();
          bool all = true;
          for (size_t j = 0; j < n && all; ++j)
            all = wordMatch(tokens[i + j], m.words[j], plain ? nullptr : &m.accWords[j], false,
                            plain);
          if (all) {
            fit = &m;
            break;
          }
        }
      }
    }
    if (fit) {
      appendFor(out, fit->expansion, t);
      i += fit->words.size();
    } else {
      out.push_back(t);
      ++i;
    }
  }
  if (out.size() > keep) out.resize(keep);
  return out;
}

namespace {

bool contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Whether tokens[j] is a number: digits, or a number word ("hai", "two", "nửa") as its row
// reads it, so that a unit or beat number attaches to it as to digits ("hai vòng", "beat four").
bool numberAt(const Lexicon& lex, const std::vector<Tok>& tokens, size_t j) {
  const Tok& t = tokens[j];
  if (t.kind == TokKind::Number) return true;
  if (t.kind != TokKind::Word) return false;
  const auto found = lex.numberWords.find(t.key);
  if (found == lex.numberWords.end()) return false;
  const Entry& e = lex.entries[static_cast<size_t>(found->second)];
  return wordMatch(t, e.words[0], e.accWords.empty() ? nullptr : &e.accWords[0], e.spec.accOnly,
                   e.accWords.empty());
}

// Whether entry `e` matches at position i of `tokens`, phrase words and context conditions.
bool entryMatches(const Lexicon& lex, const Entry& e, const std::vector<Tok>& tokens, size_t i) {
  const size_t n = e.words.size();
  const size_t count = tokens.size();
  if (n == 0 || i + n > count) return false;
  const Spec& s = e.spec;
  const bool hasAcc = !e.accWords.empty();
  for (size_t j = 0; j < n; ++j) {
    const std::string& word = e.words[j];
    const bool plain = !hasAcc && word[0] != '#';
    if (!wordMatch(tokens[i + j], word, hasAcc ? &e.accWords[j] : nullptr, s.accOnly, plain))
      return false;
  }
  if (s.prevNum && (i == 0 || !numberAt(lex, tokens, i - 1))) return false;
  if (s.noPrevNum && i > 0 && tokens[i - 1].kind == TokKind::Number) return false;
  if (s.nextNum && (i + n >= count || !numberAt(lex, tokens, i + n))) return false;
  if (!s.flatPrev.empty() || !s.flatNext.empty()) {
    // Context words only decide for unmarked typing; marked typing already picked its word.
    bool marked = false;
    for (size_t j = i; j < i + n; ++j) marked = marked || tokens[j].acc != tokens[j].key;
    if (!marked) {
      if (!s.flatPrev.empty() && (i == 0 || tokens[i - 1].kind != TokKind::Word ||
                                  !contains(s.flatPrev, tokens[i - 1].key)))
        return false;
      if (!s.flatNext.empty() && (i + n >= count || tokens[i + n].kind != TokKind::Word ||
                                  !contains(s.flatNext, tokens[i + n].key)))
        return false;
    }
  }
  return true;
}

// The first entry, longest first, that matches at position i.
const Entry* findEntry(const Lexicon& lex, const std::vector<Tok>& tokens, size_t i) {
  const Tok& t = tokens[i];
  const auto found = lex.index.find(t.kind == TokKind::Number ? std::string("#") : t.key);
  if (found == lex.index.end()) return nullptr;
  for (int32_t number : found->second) {
    const Entry& e = lex.entries[static_cast<size_t>(number)];
    if (entryMatches(lex, e, tokens, i)) return &e;
  }
  return nullptr;
}

// Records a word of the prompt in a list of at most MAX_UNKNOWN_WORDS distinct words of at most
// MAX_UNKNOWN_BYTES bytes; false when the list is full or the word is empty.
bool noteWord(std::vector<std::string>& list, const std::string& raw) {
  if (raw.empty() || list.size() >= MAX_UNKNOWN_WORDS) return false;
  std::string word = truncateUtf8(raw, MAX_UNKNOWN_BYTES);
  if (word.empty() || contains(list, word)) return false;
  list.push_back(std::move(word));
  return true;
}

// Reads the unknown word at position i as the word it is a typing slip of, when there is one and
// a phrase starts with it there. `fixed` is the token list with the corrections made so far (a
// copy of `tokens`, made on the first correction).
const Entry* correctTypo(const Lexicon& lex, const std::vector<Tok>& tokens,
                         std::vector<Tok>& fixed, size_t i, Program& program) {
  const Lexicon::TypoTarget* target = typoTarget(lex, tokens[i].key);
  if (!target) return nullptr;
  if (fixed.empty()) fixed = tokens;
  fixed[i].key = fixed[i].acc = target->word;
  const Entry* winner = findEntry(lex, fixed, i);
  if (!winner) {
    fixed[i] = tokens[i];
    return nullptr;
  }
  std::string typed = truncateUtf8(tokens[i].raw, MAX_UNKNOWN_BYTES);
  auto& list = program.corrections;
  if (list.size() < MAX_UNKNOWN_WORDS &&
      std::none_of(list.begin(), list.end(), [&](const Correction& c) { return c.typed == typed; }))
    list.push_back({std::move(typed), target->word});
  return winner;
}

}  // namespace

std::vector<Item> matchPhrases(const std::vector<Tok>& tokens, Program& program,
                               const Lexicon& lex) {
  std::vector<Item> items;
  std::vector<Tok> fixed;  // the tokens with typing slips corrected, once there is one
  const size_t count = tokens.size();
  size_t i = 0;
  bool skipped = false;  // a word not understood since the last item
  while (i < count) {
    const std::vector<Tok>& view = fixed.empty() ? tokens : fixed;
    const Tok& t = view[i];
    Item item;
    item.tok = static_cast<int32_t>(i);
    item.afterUnknown = skipped;
    skipped = false;
    if (t.kind == TokKind::Sep) {
      item.cls = t.sep == '>' ? Cat::Sep : Cat::Comma;
      items.push_back(item);
      ++i;
      continue;
    }
    const Entry* winner = findEntry(lex, view, i);
    if (!winner && t.kind == TokKind::Word) winner = correctTypo(lex, tokens, fixed, i, program);
    if (winner) {
      item.cls = winner->spec.cat;
      item.spec = &winner->spec;
      if (winner->spec.cat == Cat::Num) {
        item.num = winner->spec.num;
        item.unit = winner->spec.unit;
      }
      items.push_back(item);
      program.matchedWords += static_cast<int32_t>(winner->words.size());
      i += winner->words.size();
    } else if (t.kind == TokKind::Number) {
      item.cls = Cat::Num;
      item.num = t.num;
      item.unit = t.unit;
      item.ratio = t.ratio;
      items.push_back(item);
      ++i;
    } else {
      noteWord(program.unknown, t.raw);
      skipped = true;
      ++i;
    }
  }
  return items;
}

}  // namespace knt
