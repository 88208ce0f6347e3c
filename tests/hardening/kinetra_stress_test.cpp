// The Kinetra object under a host that talks to it from two threads at once: one sets
// prompts, presets, languages and every other parameter as fast as it can, the other reads
// through the object's own read paths. Whatever the interleaving, every read sees a finished
// program, stored values inside their ranges and texts the object really produced. Run under
// ThreadSanitizer (make tsan) this is also the race check of the object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "describe/describe.h"
#include "lang/fold.h"
#include "lang/parser.h"
#include "lang/presets.h"
#include "motion/timeline.h"
#include "plugin/Kinetra.h"
#include "tests/hardening/stored_values.h"
#include "tests/support/program_invariants.h"
#include "tests/support/state_ranges.h"
#include "tests/support/utf8.h"

namespace knt {
namespace {

constexpr auto RUN_TIME = std::chrono::seconds(2);
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

std::vector<std::string> stressPrompts() {
  std::string longPrompt;
  while (longPrompt.size() < 4100) longPrompt += "xoay nhanh rồi zoom đập theo nhịp > ";
  return {
      DEFAULT_PROMPT,
      "zoom đập theo nhịp, rung nhẹ, tuyết rơi",
      "xoay chậm rồi lia sang trái rồi gương 4 chiều",
      "pulse zoom on beat, gentle sway, no shake",
      "kính vạn hoa 8 cánh > glitch mạnh > đen trắng 2 ô nhịp",
      "",
      "blah \xC3 \xFF\xFE zoom",
      longPrompt,
  };
}

TEST(KinetraStress, ParametersFromOneThreadReadsFromAnother) {
  Kinetra k;
  const std::vector<std::string> prompts = stressPrompts();

  // Every text the reader may see: the prompts (as kept) and their descriptions in every
  // language, presets included.
  std::set<std::string> promptTexts, descriptions;
  std::vector<std::string> allPrompts = prompts;
  for (const Preset& p : presets()) allPrompts.push_back(p.prompt);
  for (const std::string& p : allPrompts) {
    const std::string kept = truncateUtf8(p, MAX_PROMPT_BYTES);
    promptTexts.insert(kept);
    const Program program = parsePrompt(kept);
    for (Lang lang : {Lang::Vietnamese, Lang::English, Lang::VietnamesePlain})
      descriptions.insert(describe(program, lang, AI_READ_LIMIT));
  }

  const float values[] = {-1e9f, -3, -0.5f, 0, 0.25f, 0.5f, 0.51f, 1, 1.5f, 2.5f, 7, 150, 500, NaN, INF, -INF};
  std::atomic<bool> stop{false};
  std::atomic<long> writes{0};

  std::thread writer([&] {
    for (uint32_t i = 0; !stop.load(); ++i) {
      switch (i % 8) {
        case 0: k.SetTextParameter(PARAM_PROMPT, prompts[(i / 8) % prompts.size()].c_str()); break;
        case 1: k.SetFloatParameter(PARAM_PRESET, static_cast<float>((i / 8) % 33)); break;
        case 2: k.SetFloatParameter(PARAM_LANGUAGE, static_cast<float>((i / 8) % 4)); break;
        case 3: k.SetTextParameter(PARAM_AI_READ, i % 16 == 3 ? nullptr : "host text"); break;
        case 4: k.SetBeatInfo(values[i % 16] + 120, values[(i / 16) % 16]); break;
        case 5: k.SetTextParameter(PARAM_PROMPT, nullptr); break;
        default:
          for (uint32_t p = PARAM_PRESET + 1; p <= PARAM_COUNT; ++p)
            k.SetFloatParameter(p, values[(i + p) % 16]);
          break;
      }
      if (i % 32 == 0) {
        ParamEventStruct events[PARAM_COUNT];
        ParamEventsQueryStruct query{PARAM_COUNT, events};
        k.GetParamEvents(query);
      }
      ++writes;
    }
  });

  long reads = 0;
  std::vector<std::string> problems;
  auto problem = [&problems](const std::string& what) {
    if (problems.size() < 20) problems.push_back(what);
  };
  const auto end = std::chrono::steady_clock::now() + RUN_TIME;
  while (std::chrono::steady_clock::now() < end) {
    const Program program = k.currentCopy();
    for (const std::string& v : programViolations(program)) problem("program: " + v);
    TimeCtx t;
    t.beats = t.localBeats = reads * 0.37;
    t.seconds = reads * 0.1;
    State state;
    evaluate(program, t, state);
    for (const std::string& v : stateViolations(state)) problem("state: " + v);

    for (uint32_t i = 0; i <= PARAM_COUNT; ++i) {
      const float v = k.GetFloatParameter(i);
      if (!storedValueOk(i, v)) problem("parameter " + std::to_string(i) + " = " + std::to_string(v));
    }
    const std::string prompt = k.GetTextParameter(PARAM_PROMPT, Kinetra::ReturnedText::Parameter);
    if (!promptTexts.count(prompt)) problem("prompt text never set: " + prompt.substr(0, 40));
    const std::string aiRead = k.GetTextParameter(PARAM_AI_READ, Kinetra::ReturnedText::Parameter);
    if (!descriptions.count(aiRead)) problem("AI Read never produced: " + aiRead.substr(0, 40));
    if (aiRead.size() > AI_READ_LIMIT || !validUtf8(aiRead)) problem("AI Read malformed");
    if (std::string(k.GetTextParameter(PARAM_COUNT, Kinetra::ReturnedText::Parameter)) != "") problem("text of a missing parameter");
    ++reads;
  }
  stop = true;
  writer.join();

  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
  EXPECT_GT(reads, 0);
  EXPECT_GT(writes.load(), 0);
}

}  // namespace
}  // namespace knt
