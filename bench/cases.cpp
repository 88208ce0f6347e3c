#include "bench/cases.h"

#include "bench/budget.h"
#include "lang/presets.h"

namespace knt {

const char* const BENCH_DEFAULT_PROMPT = "zoom nhẹ theo nhịp, trôi nhẹ";

namespace {

// `unit` repeated until the text reaches at least `bytes` bytes (the compiler reads 4000).
std::string repeatTo(const std::string& unit, size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += unit;
  return text;
}

}  // namespace

std::vector<PromptCase> presetCases() {
  std::vector<PromptCase> cases;
  for (const Preset& p : presets()) cases.push_back({benchName(p.name), p.prompt});
  return cases;
}

std::vector<PromptCase> worstParseCases() {
  // One clause of each sort per step: a macro, an action with strength, rhythm, beat numbers,
  // a duration and a curve; a rotation with an angle and a direction; a number word; a
  // coloured effect; a negation; unknown words (new ones keep coming, past the cap of six).
  std::string mixed;
  for (int i = 0; mixed.size() < 4200; ++i) {
    mixed += "drop, zoom vào rất mạnh theo nhịp 1 và 3 trong 2 ô nhịp nhanh dần, "
             "xoay 90 độ ngược chiều kim đồng hồ x3, lia góc trên bên trái 50% mỗi hai nhịp, "
             "tuyết đỏ rơi 1/8, không rung, kính vạn hoa 8 cánh, blorf" +
             std::to_string(i) + " qwex" + std::to_string(i) + " rồi ";
  }
  return {
      {"mixed", mixed},
      {"macro_flood", repeatTo("drop phim cũ vhs ", 4000)},
      {"one_letter_tokens", repeatTo("a 1 , ", 4000)},
      {"unknown_words", [] {
         std::string text;
         for (int i = 0; text.size() < 4000; ++i) text += "xyzzy" + std::to_string(i) + " ";
         return text;
       }()},
      // Words of letters only, five to nine of them, never the same twice: each one is looked
      // up as a possible typing slip.
      {"random_words", [] {
         std::string text;
         uint32_t seed = 12345;
         while (text.size() < 4000) {
           seed = seed * 1664525u + 1013904223u;
           const int length = 5 + static_cast<int>((seed >> 24) % 5);
           for (int k = 0; k < length; ++k) {
             seed = seed * 1664525u + 1013904223u;
             text += static_cast<char>('a' + (seed >> 24) % 26);
           }
           text += ' ';
         }
         return text;
       }()},
      // Section clauses of every label, each full of macros: every part compiles on its own,
      // each up to the expansion cap.
      {"section_floods", repeatTo("intro: phim cũ vhs drop; build: phim cũ vhs drop; drop: phim cũ vhs drop; "
                                  "breakdown: phim cũ vhs drop; outro: phim cũ vhs drop; ",
                                  4000)},
      // Slips that are read as the words they miss, over and over.
      {"typing_slips", repeatTo("shak rotat glich kaleidoscop tunel slowy ", 4000)},
  };
}

std::string worstEvalPrompt() {
  std::string text;
  for (int i = 0; i < 16; ++i) text += "zoom vào 1 ô nhịp, lia sang trái, xoay 30 độ rồi ";
  return text;
}

TimeCtx worstEvalTime(const Program& program, double bpm) {
  double start = 0;
  for (size_t i = 0; i + 1 < program.steps.size(); ++i) start += stepLength(program, program.steps[i], bpm);
  TimeCtx t;
  t.beats = t.localBeats = start + 0.1;
  t.seconds = t.beats * 60.0 / bpm;
  t.bpm = bpm;
  return t;
}

size_t opCount(const Program& program) {
  size_t n = 0;
  for (const Step& s : program.steps) n += s.ops.size();
  return n;
}

}  // namespace knt
