// Prints, for a fixed list of prompts made only of the listed vocabulary (the phrase table and
// the macros, without the everyday extension), each prompt and its compiled program as one line:
// "prompt<TAB>programLine". generate.sh builds it against the sources of a chosen commit to make
// the snapshot that the comparison test reads.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lang/lexicon.h"
#include "lang/lexicon_tables.h"
#include "lang/parser.h"
#include "tests/lang/listed_readings/program_line.h"

namespace {

// The phrase as typed: number patterns without their "#" (a bare "#" as the number 2).
std::string typed(const char* text) {
  std::string out;
  const std::string s = text;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool wordStart = i == 0 || s[i - 1] == ' ';
    if (s[i] == '#' && wordStart) {
      if (i + 1 == s.size() || s[i + 1] == ' ') out += '2';
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string marked(const knt::RawRow& r) { return typed(r.accented ? r.accented : r.phrase); }

// A fixed pseudo-random sequence, so that the prompt list never changes.
struct Sequence {
  uint64_t state = 0x2545F4914F6CDD1DULL;
  uint32_t next(uint32_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33) % bound;
  }
};

std::vector<std::string> phrasePrompts() {
  std::vector<std::string> prompts;
  for (size_t i = 0; i < knt::RAW_COUNT; ++i) {
    const knt::RawRow& r = knt::RAW[i];
    const std::string t = marked(r);
    prompts.push_back(t);
    if (r.accented) prompts.push_back(typed(r.phrase));
    prompts.push_back("zoom " + t);
    prompts.push_back("rung " + t + " 2");
    if (knt::parseTags(r.tags).cat == knt::Cat::Act) prompts.push_back("xoay, không " + t);
  }
  for (size_t i = 0; i < knt::MACRO_COUNT; ++i) {
    const std::string m = typed(knt::MACROS[i].accented ? knt::MACROS[i].accented
                                                        : knt::MACROS[i].phrase);
    prompts.push_back(m);
    prompts.push_back("xoay, " + m);
  }
  return prompts;
}

// Clauses of one to four phrases or numbers, one to three clauses a step, one or two steps.
std::vector<std::string> mixedPrompts(size_t count) {
  static const char* const NUMBERS[] = {"1", "2", "3", "4", "8", "16", "0.5", "1/8", "90",
                                        "150%", "x2", "2s"};
  static const char* const STEP_BREAKS[] = {" rồi ", " then ", " -> "};
  Sequence seq;
  std::vector<std::string> prompts;
  for (size_t n = 0; n < count; ++n) {
    std::string prompt;
    const uint32_t steps = 1 + seq.next(2);
    for (uint32_t s = 0; s < steps; ++s) {
      if (s > 0) prompt += STEP_BREAKS[seq.next(3)];
      const uint32_t clauses = 1 + seq.next(3);
      for (uint32_t c = 0; c < clauses; ++c) {
        if (c > 0) prompt += ", ";
        const uint32_t words = 1 + seq.next(4);
        for (uint32_t w = 0; w < words; ++w) {
          if (w > 0) prompt += " ";
          if (seq.next(5) == 0) {
            prompt += NUMBERS[seq.next(12)];
            continue;
          }
          const knt::RawRow& r = knt::RAW[seq.next(static_cast<uint32_t>(knt::RAW_COUNT))];
          prompt += seq.next(2) == 0 ? typed(r.phrase) : marked(r);
        }
      }
    }
    prompts.push_back(prompt);
  }
  return prompts;
}

}  // namespace

int main() {
  std::vector<std::string> prompts = phrasePrompts();
  const std::vector<std::string> mixed = mixedPrompts(2000);
  prompts.insert(prompts.end(), mixed.begin(), mixed.end());
  for (const std::string& prompt : prompts)
    std::printf("%s\t%s\n", prompt.c_str(), knt::programLine(knt::parsePrompt(prompt)).c_str());
  return 0;
}
