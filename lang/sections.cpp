#include "lang/sections.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "lang/fold.h"
#include "lang/lexicon.h"

namespace knt {

namespace {

// A word of a fixed phrase: its folded key and its accented key.
struct PhraseWord {
  std::string key;
  std::string acc;
};
using Phrase = std::vector<PhraseWord>;

Phrase phraseOf(const char* text) {
  Phrase phrase;
  for (const Tok& t : tokenize(text)) phrase.push_back({t.key, t.acc});
  return phrase;
}

// A word typed without marks matches whatever marks the phrase has; a word typed with marks
// must carry the phrase's own.
bool wordIs(const Tok& tok, const PhraseWord& word) {
  return tok.kind == TokKind::Word && tok.key == word.key &&
         (tok.acc == tok.key || tok.acc == word.acc);
}

// Whether `phrase` stands in `tokens` from `at` on.
bool phraseAt(const std::vector<Tok>& tokens, size_t at, const Phrase& phrase) {
  if (at + phrase.size() > tokens.size()) return false;
  for (size_t k = 0; k < phrase.size(); ++k)
    if (!wordIs(tokens[at + k], phrase[k])) return false;
  return true;
}

struct SectionWord {
  SectionLabel label;
  Phrase phrase;
};

// Longest first, so that "build up" is taken whole. "break", "bridge" and the chorus are what
// VJs call the breakdown and the drop when they lead them in ("lúc break", "on the chorus", "dk"
// for "điệp khúc"); the
// Vietnamese names of the opening, the peak and the ending say their section ("đoạn đầu",
// "cao trào", "cuối bài").
const std::vector<SectionWord>& sectionWords() {
  static const std::vector<SectionWord> WORDS = {
      {SectionLabel::Build, phraseOf("pre chorus")},  {SectionLabel::Build, phraseOf("build up")},
      {SectionLabel::Breakdown, phraseOf("break down")}, {SectionLabel::Drop, phraseOf("điệp khúc")},
      {SectionLabel::Intro, phraseOf("đoạn đầu")},   {SectionLabel::Intro, phraseOf("mở đầu")},
      {SectionLabel::Intro, phraseOf("mở bài")},     {SectionLabel::Drop, phraseOf("cao trào")},
      {SectionLabel::Outro, phraseOf("cuối bài")},   {SectionLabel::Outro, phraseOf("kết bài")},
      {SectionLabel::Outro, phraseOf("đoạn cuối")},  {SectionLabel::Intro, phraseOf("intro")},
      {SectionLabel::Build, phraseOf("build")},       {SectionLabel::Build, phraseOf("buildup")},
      {SectionLabel::Drop, phraseOf("drop")},         {SectionLabel::Breakdown, phraseOf("breakdown")},
      {SectionLabel::Breakdown, phraseOf("break")},   {SectionLabel::Breakdown, phraseOf("bridge")},
      {SectionLabel::Drop, phraseOf("bass drop")},    {SectionLabel::Drop, phraseOf("chorus")},
      {SectionLabel::Drop, phraseOf("dk")},
      {SectionLabel::Outro, phraseOf("outro")},       {SectionLabel::Outside, phraseOf("verse")},
  };
  return WORDS;
}

// What comes before the drop is the build: "trước drop", "before the drop", "till the drop".
// Longest first.
const std::vector<Phrase>& beforeWords() {
  static const std::vector<Phrase> WORDS = [] {
    std::vector<Phrase> list;
    for (const char* text : {"trước khi vào", "trước khi tới", "trước khi", "right before the",
                             "right before", "just before the", "before the", "until the",
                             "till the", "til the", "trước", "before", "until", "till", "til"})
      list.push_back(phraseOf(text));
    return list;
  }();
  return WORDS;
}

// The first token of a "before" phrase that ends right before token `end` (from `floor` on), or
// `end` when none does.
size_t beforeAt(const std::vector<Tok>& tokens, size_t end, size_t floor) {
  for (const Phrase& words : beforeWords()) {
    const size_t n = words.size();
    if (end >= floor + n && phraseAt(tokens, end - n, words)) return end - n;
  }
  return end;
}

// Words that open what plays outside the named sections ("otherwise", "còn lại thì", "bình
// thường thì"): a clause of the part outside them. Longest first; "bình thường" alone is a
// strength, so it needs its "thì". The verses, the song's ordinary part, are a section word of
// the part outside ("verse thì", "đoạn verse", "on verse").
const std::vector<Phrase>& elsewhereWords() {
  static const std::vector<Phrase> WORDS = [] {
    std::vector<Phrase> list;
    for (const char* text : {"the rest of the time", "rest of the time", "bình thường thì",
                             "các đoạn khác", "những đoạn khác", "đoạn khác", "còn lại",
                             "otherwise", "elsewhere"})
      list.push_back(phraseOf(text));
    return list;
  }();
  return WORDS;
}

// Words that lead a section word into a sentence, longest first. "in" and "over" lead in only
// with "the" after them ("zoom in drop" is no section clause); "the" may follow any of them.
struct LeadIn {
  Phrase phrase;
  bool needsThe;
};

const std::vector<LeadIn>& leadIns() {
  static const std::vector<LeadIn> LEAD_INS = [] {
    std::vector<LeadIn> list;
    for (const char* text : {"ở đoạn", "vào đoạn", "trong đoạn", "tới đoạn", "đến đoạn",
                             "suốt đoạn", "đoạn", "ở", "khi", "lúc", "tới", "đến", "vào", "vô",
                             "suốt", "trong", "mà", "throughout", "through", "thru", "during",
                             "when", "on", "at"})
      list.push_back({phraseOf(text), false});
    for (const char* text : {"in", "over"}) list.push_back({phraseOf(text), true});
    return list;
  }();
  return LEAD_INS;
}

// Whether `tok` may be the last word of a lead-in or the "the" after one: a cheap test that
// spares the lead-in search for the section words that stand alone ("build up then drop").
bool mayEndLeadIn(const Tok& tok) {
  static const std::vector<std::string> LAST_WORDS = [] {
    std::vector<std::string> keys = {"the"};
    for (const LeadIn& lead : leadIns()) keys.push_back(lead.phrase.back().key);
    return keys;
  }();
  return tok.kind == TokKind::Word && std::find(LAST_WORDS.begin(), LAST_WORDS.end(), tok.key) != LAST_WORDS.end();
}

const PhraseWord& article() {
  static const PhraseWord THE = phraseOf("the")[0];
  return THE;
}

// Whether the word before token `at` and the word `word` begin a phrase of the vocabulary
// ("zoom in", "fade in", "zoom vào ra"): `word` then belongs to that phrase, not to a lead-in.
bool gluedToPrevious(const std::vector<Tok>& tokens, size_t at, const PhraseWord& word) {
  if (at == 0 || tokens[at - 1].kind != TokKind::Word) return false;
  const Lexicon& lex = lexicon();
  const auto found = lex.index.find(tokens[at - 1].key);
  if (found == lex.index.end()) return false;
  for (int32_t e : found->second) {
    const std::vector<std::string>& words = lex.entries[static_cast<size_t>(e)].words;
    if (words.size() >= 2 && words[1] == word.key) return true;
  }
  return false;
}

// One section word in one of its forms, by token index: [first, last) holds the lead-in and
// the section word.
struct Head {
  SectionLabel label;
  size_t first;
  size_t last;
  uint32_t textEnd;  // the byte after the head: after its colon when it has one
  bool colon;
  bool only = false;       // an "only" word after the section word keeps the clause to it
  size_t regionStart = 0;  // first token of the part this head starts
};

// The byte after a colon or an equals sign that follows `at` (spaces and tabs between), or 0
// when none does ("drop: zoom", "drop = zoom").
uint32_t colonAfter(const std::string& text, uint32_t at) {
  size_t p = at;
  while (p < text.size()) {  // spaces and invisible format characters ("drop\u202B:")
    size_t len = 1;
    char out = 0;
    std::string marks;
    if (text[p] != ' ' && text[p] != '\t' && classify(decodeUtf8(text, p, len), out, marks) != CharClass::Format)
      break;
    p += len;
  }
  if (p < text.size() && (text[p] == ':' || text[p] == '=')) return static_cast<uint32_t>(p + 1);
  if (text.compare(p, 3, "\xEF\xBC\x9A") == 0) return static_cast<uint32_t>(p + 3);  // "："
  return 0;
}

// Where a head led in before token `end` starts: at its lead-in (the longest that stands there,
// from `floor` on), or at "the" when the lead-in word belongs to the phrase before it ("fade in
// the intro"). `end` when no lead-in stands there.
size_t leadInBefore(const std::vector<Tok>& tokens, size_t end, size_t floor) {
  if (end == floor || !mayEndLeadIn(tokens[end - 1])) return end;
  const bool the = end > floor && wordIs(tokens[end - 1], article());
  const size_t stop = the ? end - 1 : end;
  for (const LeadIn& lead : leadIns()) {
    const size_t n = lead.phrase.size();
    if ((lead.needsThe && !the) || stop < floor + n || !phraseAt(tokens, stop - n, lead.phrase)) continue;
    if (!gluedToPrevious(tokens, stop - n, lead.phrase[0])) return stop - n;
    if (the) return stop;
  }
  return end;
}

// Words that say a section arrives, after a led-in section word ("when the drop hits", "khi
// drop vào"), or that keep the clause to it ("sparkles on the chorus only", "mà drop thôi"):
// they belong to the lead-in. Longest first.
const std::vector<Phrase>& arrivals() {
  static const std::vector<Phrase> ARRIVALS = [] {
    std::vector<Phrase> list;
    for (const char* text : {"comes in", "kicks in", "bắt đầu", "hits", "hit", "comes", "lands",
                             "starts", "vào", "tới", "đến", "lên", "only", "thôi", "thui", "thoy",
                             "pls", "please", "nha", "nhé"})
      list.push_back(phraseOf(text));
    return list;
  }();
  return ARRIVALS;
}

// The arrival words among them that keep a clause to its section ("drop only", "drop thôi").
const std::vector<Phrase>& onlyAfter() {
  static const std::vector<Phrase> WORDS = {phraseOf("only"), phraseOf("thôi"), phraseOf("thui"),
                                            phraseOf("thoy")};
  return WORDS;
}

// Words before a lead-in that keep a clause to its section ("chỉ ở đoạn drop", "just on the
// drop", "but only on the drop"). Longest first.
const std::vector<Phrase>& onlyBefore() {
  static const std::vector<Phrase> WORDS = {phraseOf("but only"), phraseOf("nhưng chỉ"),
                                            phraseOf("only"), phraseOf("just"), phraseOf("chỉ")};
  return WORDS;
}


// The first words of the section and elsewhere words.
const std::unordered_set<std::string>& headFirstKeys() {
  static const std::unordered_set<std::string> KEYS = [] {
    std::unordered_set<std::string> keys;
    for (const SectionWord& word : sectionWords()) keys.insert(word.phrase[0].key);
    for (const Phrase& words : elsewhereWords()) keys.insert(words[0].key);
    return keys;
  }();
  return KEYS;
}

// "thì", "là" or "cho" after a section word says what it holds, as a colon does ("drop thì rung
// mạnh", "vô drop là xoay", "build up cho rung").
const std::vector<Phrase>& thenWords() {
  static const std::vector<Phrase> WORDS = {phraseOf("thì"), phraseOf("là"), phraseOf("cho")};
  return WORDS;
}

// The number of tokens of the first of `phrases` that stands at `at`, 0 when none does.
size_t phraseLengthAt(const std::vector<Tok>& tokens, size_t at, const std::vector<Phrase>& phrases) {
  for (const Phrase& words : phrases)
    if (phraseAt(tokens, at, words)) return words.size();
  return 0;
}

// How many words after a section word an action may stand for the section word to open its
// clause without a colon or a lead-in ("build up cho rung": the action is the second word).
constexpr size_t ACTION_REACH = 3;

// The category of the first action or step-separator phrase of the vocabulary that starts at
// token `k` (Cat::Stop when none does).
Cat actionOrStepAt(const std::vector<Tok>& tokens, size_t k) {
  if (tokens[k].kind != TokKind::Word) return Cat::Stop;
  const Lexicon& lex = lexicon();
  const auto found = lex.index.find(tokens[k].key);
  if (found == lex.index.end()) return Cat::Stop;
  for (int32_t e : found->second) {
    const Entry& entry = lex.entries[static_cast<size_t>(e)];
    const Cat cat = entry.spec.cat;
    if ((cat != Cat::Act && cat != Cat::Sep) || k + entry.words.size() > tokens.size()) continue;
    bool all = true;
    for (size_t j = 0; j < entry.words.size() && all; ++j)
      all = wordMatch(tokens[k + j], entry.words[j], entry.accWords.empty() ? nullptr : &entry.accWords[j],
                      entry.spec.accOnly, entry.accWords.empty());
    if (all) return cat;
  }
  return Cat::Stop;
}

// Whether an action phrase of the vocabulary starts within ACTION_REACH words from token `from`,
// in the same clause and step.
bool actionSoonAfter(const std::vector<Tok>& tokens, size_t from) {
  for (size_t k = from; k < tokens.size() && k < from + ACTION_REACH; ++k) {
    if (tokens[k].kind == TokKind::Sep) return false;
    const Cat cat = actionOrStepAt(tokens, k);
    if (cat != Cat::Stop) return cat == Cat::Act;  // a step separator ("rồi") ends the clause's first step
  }
  return false;
}

// Section words written as a section clause would be, before their content is checked.
std::vector<Head> candidateHeads(const std::string& text, const std::vector<Tok>& tokens) {
  std::vector<Head> heads;
  size_t floor = 0;  // lead-ins never reach into the head before
  for (size_t i = 0; i < tokens.size(); ++i) {
    // Most words start no section or elsewhere word and are passed over here.
    const Tok& t = tokens[i];
    if (t.kind != TokKind::Word || headFirstKeys().count(t.key) == 0) continue;
    if (const size_t n = phraseLengthAt(tokens, i, elsewhereWords())) {
      size_t last = i + n;
      last += phraseLengthAt(tokens, last, thenWords());
      const uint32_t afterColon = colonAfter(text, tokens[last - 1].end);
      heads.push_back({SectionLabel::Outside, i, last, afterColon != 0 ? afterColon : tokens[last - 1].end, true});
      floor = last;
      i = last - 1;
      continue;
    }
    for (const SectionWord& word : sectionWords()) {
      if (!phraseAt(tokens, i, word.phrase)) continue;
      size_t last = i + word.phrase.size();
      uint32_t afterColon = colonAfter(text, tokens[last - 1].end);
      SectionLabel label = word.label;
      size_t first = leadInBefore(tokens, i, floor);
      if (label == SectionLabel::Drop) {
        const size_t before = beforeAt(tokens, first, floor);  // "trước (khi vào) drop"
        if (before != first) {
          first = before;
          label = SectionLabel::Build;
        }
      }
      bool only = false;
      if (first != i && afterColon == 0) {  // "khi drop vào", "when the drop hits", "drop thôi nha"
        while (const size_t n = last < tokens.size() ? phraseLengthAt(tokens, last, arrivals()) : 0) {
          only = only || phraseLengthAt(tokens, last, onlyAfter()) == n;
          last += n;
        }
        afterColon = colonAfter(text, tokens[last - 1].end);
      }
      if (afterColon == 0 && last < tokens.size()) {  // "drop thì", "tới drop thì"
        if (const size_t then = phraseLengthAt(tokens, last, thenWords())) {
          last += then;
          afterColon = tokens[last - 1].end;
        }
      }
      // A section word that opens its clause with an action right after it ("breakdown cho lấp
      // lánh", "intro just fade in"): the clause is the section's.
      // Once the prompt talks in sections, a section word that opens a clause starts one
      // ("intro xanh, build vàng, drop đỏ"); before that, only with an action right after it,
      // and a build word stays the modifier it also is ("build zoom").
      const bool opensClause = i == floor || i == 0 || tokens[i - 1].kind == TokKind::Sep;
      if (first == i && afterColon == 0 && opensClause &&
          (!heads.empty() || (word.phrase[0].key != "build" && actionSoonAfter(tokens, last))))
        afterColon = tokens[last - 1].end;
      if (first == i && afterColon == 0) break;  // a plain word, not a section clause
      if (first == i && i > floor && wordIs(tokens[i - 1], article())) first = i - 1;  // "the drop:"
      heads.push_back({label, first, last, afterColon != 0 ? afterColon : tokens[last - 1].end,
                       afterColon != 0, only});
      floor = last;
      i = last - 1;
      break;
    }
  }
  return heads;
}

// `text` without the spaces, tabs and line breaks at its ends.
std::string trimmed(const std::string& text) {
  const char* const blank = " \t\r\n";
  const size_t first = text.find_first_not_of(blank);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blank) + 1 - first);
}

bool anyContent(const std::vector<Tok>& tokens, size_t from, size_t to) {
  for (size_t k = from; k < to; ++k)
    if (tokens[k].kind != TokKind::Sep) return true;
  return false;
}

// Keeps the candidates that hold something and sets where each one's part starts: at the head,
// or, for a led-in section word that ends its clause, at the start of that clause.
std::vector<Head> acceptHeads(const std::vector<Head>& candidates, const std::vector<Tok>& tokens) {
  // Where clauses end: at separators, and at "and" / "và" or a step separator right after a
  // led-in section word ("fade in over the intro and fade out at the outro", "blur thru the
  // build then snap sharp on the drop").
  std::vector<bool> clauseEnd(tokens.size() + 1, false);
  for (size_t k = 0; k < tokens.size(); ++k) clauseEnd[k] = tokens[k].kind == TokKind::Sep;
  clauseEnd[tokens.size()] = true;
  static const Phrase AND = phraseOf("and");
  static const Phrase VA = phraseOf("và");
  for (const Head& h : candidates)
    if (!h.colon && h.last < tokens.size() &&
        (phraseAt(tokens, h.last, AND) || phraseAt(tokens, h.last, VA) || actionOrStepAt(tokens, h.last) == Cat::Sep))
      clauseEnd[h.last] = true;
  // Led-in section words that each end what is said for them, without a comma between
  // ("purple on verse green on chorus"): each but the last ends its clause there.
  std::vector<bool> endsClause(candidates.size(), false);
  for (size_t c = candidates.size(); c-- > 1;) {
    const Head& h = candidates[c - 1];
    const Head& next = candidates[c];
    endsClause[c - 1] = !h.colon && !next.colon && next.first > h.last &&
                        (clauseEnd[next.last] || endsClause[c]);
  }

  std::vector<Head> heads;
  size_t headEnd = 0;      // the token after the last accepted head
  bool headEnded = false;  // the last accepted head ended its clause
  for (size_t c = 0; c < candidates.size(); ++c) {
    Head h = candidates[c];
    const size_t next = c + 1 < candidates.size() ? candidates[c + 1].first : tokens.size();
    const bool restOfClause = h.last < next && !clauseEnd[h.last] && !endsClause[c];
    // The clause the head stands in reaches back to a clause end, never into an earlier head.
    size_t clauseStart = h.first;
    while (clauseStart > headEnd && !clauseEnd[clauseStart - 1]) --clauseStart;
    const bool ownClause = clauseStart > headEnd || heads.empty() || headEnded;
    // A clause that holds nothing but the section kept to itself ("glitch, chỉ ở đoạn drop
    // thôi", "flash trắng, mà drop thôi", "zoom, just on the drop") keeps the clause before it
    // to the section: that clause then plays there only.
    const size_t onlyWords = phraseLengthAt(tokens, clauseStart, onlyBefore());
    const bool keptToSection = !h.colon && !restOfClause && ownClause && clauseStart > headEnd &&
                               (h.only || onlyWords > 0) && clauseStart + onlyWords == h.first;
    if (keptToSection) {
      size_t before = clauseStart - 1;  // the separator that ends the clause before
      while (before > headEnd && !clauseEnd[before - 1]) --before;
      h.regionStart = anyContent(tokens, before, clauseStart - 1) ? before : clauseStart;
    } else if (h.colon || restOfClause) {
      if (!anyContent(tokens, h.last, next)) continue;
      h.regionStart = h.first;
    } else if (ownClause && clauseStart < h.first) {
      h.regionStart = clauseStart;
    } else if (anyContent(tokens, h.last, next)) {
      h.regionStart = h.first;
    } else {
      continue;
    }
    headEnd = h.last;
    headEnded = endsClause[c];
    heads.push_back(h);
  }
  return heads;
}

}  // namespace

std::vector<Section> sectionParts(const std::string& text, const std::vector<Tok>& tokens) {
  const std::vector<Head> heads = acceptHeads(candidateHeads(text, tokens), tokens);
  if (heads.empty()) return {};
  auto byteAt = [&](size_t token) { return token < tokens.size() ? size_t(tokens[token].begin) : text.size(); };

  std::vector<Section> parts(1);
  parts[0].text = trimmed(text.substr(0, byteAt(heads[0].regionStart)));
  for (size_t k = 0; k < heads.size(); ++k) {
    const Head& h = heads[k];
    const size_t begin = byteAt(h.regionStart);
    const size_t end = k + 1 < heads.size() ? byteAt(heads[k + 1].regionStart) : text.size();
    const size_t after = std::min<size_t>(h.textEnd, end);
    // Around the head: the clause before a head that ends it, the clauses after any other.
    std::string part =
        trimmed(text.substr(begin, tokens[h.first].begin - begin) + text.substr(after, end - after));
    Section* same = nullptr;
    for (Section& s : parts)
      if (s.label == h.label) same = &s;
    if (same != nullptr)
      same->text += same->text.empty() ? part : "; " + part;
    else
      parts.push_back(Section{h.label, std::move(part), {}});
  }
  return parts;
}

}  // namespace knt
