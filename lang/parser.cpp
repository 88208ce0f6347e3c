// The prompt compiler's entry: front end, then structure and finishing; a prompt with section
// clauses compiles part by part.
#include "lang/parser.h"

#include <algorithm>
#include <vector>

#include "lang/lexicon.h"
#include "lang/program_builder.h"
#include "lang/sections.h"

namespace knt {

namespace {

// The part of `text` the compiler reads: its first MAX_PROMPT_BYTES bytes (kept in `storage`
// when that cuts it).
const std::string& readable(const std::string& text, std::string& storage) {
  if (text.size() <= MAX_PROMPT_BYTES) return text;
  storage = text.substr(0, MAX_PROMPT_BYTES);
  return storage;
}

// The program of tokens whose macros are expanded; `acts` tells whether an action word was read.
Program compileExpanded(const std::vector<Tok>& expanded, bool* acts = nullptr) {
  Program program;
  std::vector<Item> items = matchPhrases(expanded, program);
  if (acts != nullptr)
    *acts = std::any_of(items.begin(), items.end(), [](const Item& it) { return it.cls == Cat::Act; });
  buildProgram(std::move(items), program);
  return program;
}

// Appends the entries of `from` that `to` lacks, keeping at most `cap` entries.
template <typename T, typename Same>
void mergeList(std::vector<T>& to, const std::vector<T>& from, size_t cap, Same same) {
  for (const T& x : from)
    if (to.size() < cap && std::none_of(to.begin(), to.end(), [&](const T& y) { return same(x, y); }))
      to.push_back(x);
}

// What a part of the prompt says about the words of the whole: what was not understood or read
// as another word, and how many words were matched.
void mergeWords(Program& whole, const Program& part) {
  mergeList(whole.unknown, part.unknown, MAX_UNKNOWN_WORDS,
            [](const std::string& a, const std::string& b) { return a == b; });
  mergeList(whole.corrections, part.corrections, MAX_UNKNOWN_WORDS,
            [](const Correction& a, const Correction& b) { return a.typed == b.typed; });
  whole.matchedWords += part.matchedWords;
}

// Each part compiles as a prompt of its own (what a host sets while its section plays). A section
// clause that names no action, only how ("drop thì mạnh lên", "calm in the intro"), says how the
// actions outside the section clauses play there: its text is theirs followed by its own. The
// part outside the section clauses counts only when it moves something. The first part that
// moves something is what the program plays without a song. The parts share the expansion cap
// of one prompt, so that a prompt with sections costs no more than one without; only a prompt
// of more than MAX_EXPANDED_TOKENS tokens in all reads less of its later parts than each would
// read alone.
Program compileSections(std::vector<Section> parts) {
  Program whole;
  Program played;
  bool playing = false;
  size_t expansionLeft = MAX_EXPANDED_TOKENS;
  std::string outsideActions;  // the outside part's text, when it names an action
  for (Section& part : parts) {
    std::string cut;
    std::vector<Tok> expanded = expandMacros(tokenize(readable(part.text, cut)), lexicon(), expansionLeft);
    expansionLeft -= expanded.size();
    bool acts = false;
    Program compiled = compileExpanded(expanded, &acts);
    mergeWords(whole, compiled);
    if (part.label == SectionLabel::Outside && acts) outsideActions = part.text;
    if (part.label != SectionLabel::Outside && !acts && !outsideActions.empty()) {
      part.text = outsideActions + ", " + part.text;
      expanded = expandMacros(tokenize(readable(part.text, cut)), lexicon(), expansionLeft);
      expansionLeft -= expanded.size();
      compiled = compileExpanded(expanded);
    }
    if (part.label == SectionLabel::Outside && compiled.steps.empty()) continue;
    part.steps = compiled.steps;
    if (!playing && !compiled.steps.empty()) {
      played = std::move(compiled);
      playing = true;
    }
    whole.sections.push_back(std::move(part));
  }
  // A negation switches its kinds off in its own part only.
  whole.steps = std::move(played.steps);
  whole.removed = std::move(played.removed);
  whole.edge = played.edge;
  whole.loopBeats = played.loopBeats;
  whole.stutter = played.stutter;
  whole.intensity = played.intensity;
  return whole;
}

}  // namespace

Program parsePrompt(const std::string& prompt) {
  try {
    std::string cut;
    const std::string& text = readable(prompt, cut);
    const std::vector<Tok> tokens = tokenize(text);
    std::vector<Section> parts = sectionParts(text, tokens);
    return parts.empty() ? compileExpanded(expandMacros(tokens, lexicon())) : compileSections(std::move(parts));
  } catch (...) {
    // Nothing escapes: the caller gets an empty program that says it did not understand.
  }
  Program failed;
  try {
    failed.unknown.emplace_back("?");
  } catch (...) {
    // Not even one word could be stored; an empty program is still a valid answer.
  }
  return failed;
}

}  // namespace knt
