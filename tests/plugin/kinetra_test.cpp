// The Kinetra object as its parameters see it: declaration, storing, events, prompts.
#include "plugin/Kinetra.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "describe/describe.h"
#include "lang/parser.h"
#include "lang/presets.h"

namespace knt {
namespace {

// Collects and clears the pending value events: bit i set when parameter i reported one.
uint32_t takeEvents(Kinetra& k) {
  // The query has one slot per parameter, so it can take an event from each, and numEvents says
  // how many slots were filled.
  ParamEventStruct buffer[PARAM_COUNT];
  ParamEventsQueryStruct query{PARAM_COUNT, buffer};
  k.GetParamEvents(query);
  uint32_t bits = 0;
  for (uint32_t i = 0; i < query.numEvents; ++i)
    if (buffer[i].eventFlags & FF_EVENT_FLAG_VALUE) bits |= 1u << buffer[i].ParameterNumber;
  return bits;
}

// The table skips index 2; the preset selector is checked after the loop against presets().
TEST(Kinetra, DeclaresItsFifteenParameters) {
  Kinetra k;
  ASSERT_EQ(k.GetNumParams(), 15u);
  const struct {
    uint32_t index;
    const char* name;
    uint32_t type;
    float defaultValue;
    float lo, hi;
    std::vector<const char*> elements;
  } table[] = {
      {0, "Prompt", FF_TYPE_TEXT, 0, 0, 1, {}},
      {1, "AI Read", FF_TYPE_TEXT, 0, 0, 1, {}},
      {3, "Intensity %", FF_TYPE_STANDARD, 100, 0, 200, {}},
      {4, "Speed", FF_TYPE_OPTION, 2, 0, 1, {"x1/4", "x1/2", "x1", "x2", "x4"}},
      {5, "Sync", FF_TYPE_OPTION, 0, 0, 1, {"Resolume BPM", "Manual BPM"}},
      {6, "Manual BPM", FF_TYPE_STANDARD, 120, 40, 240, {}},
      {7, "Beat Offset", FF_TYPE_STANDARD, 0, -1, 1, {}},
      {8, "Smooth", FF_TYPE_STANDARD, 0.25f, 0, 1, {}},
      {9, "Edges", FF_TYPE_OPTION, 0, 0, 1, {"Auto", "Fill", "Mirror", "Repeat", "Transparent"}},
      {10, "Mix", FF_TYPE_STANDARD, 1, 0, 1, {}},
      {11, "Restart", FF_TYPE_EVENT, 0, 0, 1, {}},
      {12, "Freeze", FF_TYPE_BOOLEAN, 0, 0, 1, {}},
      {13, "Quality", FF_TYPE_OPTION, 0, 0, 1, {"Auto", "Best", "Fast"}},
      {14, "AI Read Language", FF_TYPE_OPTION, 0, 0, 1, {"Tieng Viet", "English", "Tieng Viet (khong dau)"}},
  };
  for (const auto& row : table) {
    const FFGLParamInfo* info = k.GetParamInfo(row.index);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, row.name);
    EXPECT_EQ(info->type, row.type) << row.name;
    // Text parameters carry no float default; the prompt's default text is checked after the loop.
    if (row.type != FF_TYPE_TEXT) {
      EXPECT_EQ(info->defaultValue, row.defaultValue) << row.name;
    }
    // Only standard sliders have a range worth checking; options and booleans are checked through
    // their elements instead.
    if (row.type == FF_TYPE_STANDARD) {
      EXPECT_EQ(info->rangeMin, row.lo) << row.name;
      EXPECT_EQ(info->rangeMax, row.hi) << row.name;
    }
    ASSERT_EQ(info->elements.size(), row.elements.size()) << row.name;
    for (size_t e = 0; e < row.elements.size(); ++e) {
      EXPECT_EQ(info->elements[e].name, row.elements[e]);
      // Each option element's value is its position, so choosing element e sends the float e,
      // which is what the rounding rules in the store test work on.
      EXPECT_EQ(info->elements[e].value, static_cast<float>(e));
    }
  }
  EXPECT_EQ(k.GetParamInfo(0)->defaultText, DEFAULT_PROMPT);
  const FFGLParamInfo* preset = k.GetParamInfo(PARAM_PRESET);
  // There is one more element than there are presets. Element 0 keeps the Prompt in use, so preset
  // n sits at element n and at presets()[n - 1].
  ASSERT_EQ(preset->elements.size(), presets().size() + 1);
  EXPECT_EQ(preset->elements[0].name, "- use Prompt -");
  EXPECT_EQ(preset->elements[1].name, "Beat Zoom");
  EXPECT_EQ(preset->elements[30].name, "Zoom In / Out");
  EXPECT_EQ(preset->elements[30].value, 30.0f);
  EXPECT_EQ(k.GetMinInputs(), 1u);
  EXPECT_EQ(k.GetMaxInputs(), 1u);
  EXPECT_FALSE(k.SupportsTopLeftTextureOrientation());
}

TEST(Kinetra, StartsWithTheDefaultPromptCompiledAndDescribed) {
  Kinetra k;
  EXPECT_EQ(k.promptCopy(), DEFAULT_PROMPT);
  // Option 0 of the language is Vietnamese, so the first AI Read is the default prompt's
  // Vietnamese description, cut to AI_READ_LIMIT.
  EXPECT_EQ(k.aiRead(), describe(parsePrompt(DEFAULT_PROMPT), Lang::Vietnamese, AI_READ_LIMIT));
  EXPECT_EQ(k.blendProgress(), 1.0f);
  EXPECT_FALSE(k.glIsReady());
  EXPECT_EQ(std::string(k.GetTextParameter(PARAM_PROMPT, Kinetra::ReturnedText::Parameter)), DEFAULT_PROMPT);
  // Parameter 5 is not a text parameter. Asking for its text must give an empty string, not null,
  // because the result goes straight into std::string.
  EXPECT_EQ(std::string(k.GetTextParameter(5, Kinetra::ReturnedText::Parameter)), "");
}

// Options round to the nearest element, halves going up (Speed 2.5 stores 3, Edges 1.5 stores 2),
// and clamp to the last one. Manual BPM clamps to 20..400, wider than its declared 40..240. Beat
// Offset stops at 4. Freeze turns on only above 0.5. Restart keeps what was sent, and the preset
// selector reads back 0.
TEST(Kinetra, StoresFloatParametersRoundedAndClamped) {
  const struct { uint32_t index; float value; float stored; } cases[] = {
      {PARAM_INTENSITY, 250, 200},   {PARAM_INTENSITY, 57, 57},     {PARAM_INTENSITY, -1, 0},
      {PARAM_SPEED, 2.5f, 3},        {PARAM_SPEED, 9, 4},           {PARAM_SPEED, 0.49f, 0},
      {PARAM_SYNC, 0.5f, 1},         {PARAM_SYNC, -0.5f, 0},        {PARAM_MANUAL_BPM, 500, 400},
      {PARAM_MANUAL_BPM, 10, 20},    {PARAM_MANUAL_BPM, 127.5f, 127.5f},
      {PARAM_BEAT_OFFSET, 9, 4},     {PARAM_BEAT_OFFSET, -0.25f, -0.25f},
      {PARAM_SMOOTH, 3, 1},          {PARAM_EDGES, 7, 4},           {PARAM_EDGES, 1.5f, 2},
      {PARAM_MIX, -2, 0},            {PARAM_FREEZE, 0.5f, 0},       {PARAM_FREEZE, 0.51f, 1},
      {PARAM_QUALITY, 1.5f, 2},      {PARAM_LANGUAGE, 7, 2},        {PARAM_RESTART, 0.7f, 0.7f},
      {PARAM_PRESET, 0, 0},
  };
  for (const auto& c : cases) {
    // Each row gets a fresh Kinetra, so no earlier store can change the next result.
    Kinetra k;
    EXPECT_EQ(k.SetFloatParameter(c.index, c.value), FF_SUCCESS);
    EXPECT_EQ(k.GetFloatParameter(c.index), c.stored) << "parameter " << c.index << " set to " << c.value;
  }
}

TEST(Kinetra, RefusesNonFiniteValuesAndUnknownIndexes) {
  Kinetra k;
  // Mix is moved off its default first. The final check then shows that refused non-finite stores
  // left it alone and did not reset it.
  k.SetFloatParameter(PARAM_MIX, 0.5f);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    // Every float-settable index from the preset selector up is tried with NaN and with infinity.
    // Each store returns FF_FAIL and leaves the stored value as it was.
    for (uint32_t i = PARAM_PRESET; i < PARAM_COUNT; ++i) {
      const float before = k.GetFloatParameter(i);
      EXPECT_EQ(k.SetFloatParameter(i, bad), FF_FAIL) << i;
      EXPECT_EQ(k.GetFloatParameter(i), before) << i;
    }
  }
  EXPECT_EQ(k.GetFloatParameter(PARAM_MIX), 0.5f);
  // Indexes 0 and 1 are text parameters, and 15 and above lie past the last parameter, so float
  // stores to them fail. A text store to index 2 fails too, and reading an unknown index gives 0.
  for (uint32_t i : {0u, 1u, 15u, 1000u}) EXPECT_EQ(k.SetFloatParameter(i, 1.0f), FF_FAIL) << i;
  EXPECT_EQ(k.SetTextParameter(2, "x"), FF_FAIL);
  EXPECT_EQ(k.GetFloatParameter(99), 0.0f);
}

TEST(Kinetra, PresetSelectorInstallsAPromptAndFallsBack) {
  // 2.5 rounds up to preset 3 and 0.4 rounds down to 0. Like 0 and -1, the value 34 falls back and
  // leaves the default prompt in force.
  const struct { float value; int preset; } cases[] = {{2.5f, 3}, {1, 1}, {30, 30}, {0, 0}, {34, 0}, {-1, 0}, {0.4f, 0}};
  for (const auto& c : cases) {
    Kinetra k;
    // Clears the events raised while constructing, so the mask below holds only what this store
    // raised.
    takeEvents(k);
    EXPECT_EQ(k.SetFloatParameter(PARAM_PRESET, c.value), FF_SUCCESS);
    const uint32_t events = takeEvents(k);
    EXPECT_TRUE(events & (1u << PARAM_PRESET)) << c.value;
    // The selector always reads back 0 and always reports a value event, so the host sees its
    // control return to element 0.
    EXPECT_EQ(k.GetFloatParameter(PARAM_PRESET), 0.0f);
    if (c.preset > 0) {
      EXPECT_EQ(k.promptCopy(), presets()[c.preset - 1].prompt) << c.value;
      // Installing a preset replaces the prompt and reports a Prompt event. A fallback keeps the
      // default prompt and reports none.
      EXPECT_TRUE(events & (1u << PARAM_PROMPT)) << c.value;
    } else {
      EXPECT_EQ(k.promptCopy(), DEFAULT_PROMPT) << c.value;
      EXPECT_FALSE(events & (1u << PARAM_PROMPT)) << c.value;
    }
  }
}

TEST(Kinetra, PromptChangesInstallAndDescribe) {
  Kinetra k;
  takeEvents(k);
  // The text already in force changes nothing and raises nothing.
  EXPECT_EQ(k.SetTextParameter(PARAM_PROMPT, DEFAULT_PROMPT), FF_SUCCESS);
  EXPECT_EQ(takeEvents(k), 0u);

  // Before any frame was drawn a new prompt cuts in at once.
  EXPECT_EQ(k.SetTextParameter(PARAM_PROMPT, "xoay chậm"), FF_SUCCESS);
  EXPECT_EQ(k.promptCopy(), "xoay chậm");
  EXPECT_EQ(k.blendProgress(), 1.0f);
  EXPECT_EQ(k.currentCopy().steps.at(0).ops.at(0).kind, Kind::Rotate);
  // Only the AI Read reports a value event here, not the Prompt the host has just set.
  EXPECT_EQ(takeEvents(k), 1u << PARAM_AI_READ);

  // A null text counts as empty.
  EXPECT_EQ(k.SetTextParameter(PARAM_PROMPT, nullptr), FF_SUCCESS);
  EXPECT_EQ(k.promptCopy(), "");
  // An empty prompt compiles to a program with no steps.
  EXPECT_TRUE(k.currentCopy().steps.empty());
}

TEST(Kinetra, LongPromptsAreCutAndNotRecompiledWhenSentAgain) {
  // Cut at 4000 bytes, back to a character boundary: "zoom nhẹ, " repeated has one at byte
  // 4000; "ẹ" (three bytes) repeated keeps 3999.
  const struct { std::string unit; size_t kept; } cases[] = {{"zoom nhẹ, ", 4000}, {"ẹ", 3999}};
  for (const auto& c : cases) {
    Kinetra k;
    std::string longPrompt;
    while (longPrompt.size() < 5000) longPrompt += c.unit;
    k.SetTextParameter(PARAM_PROMPT, longPrompt.c_str());
    EXPECT_EQ(k.promptCopy(), longPrompt.substr(0, c.kept)) << c.unit;
    takeEvents(k);
    // The same over-long text sent again raises no event, even though it differs from the stored
    // prompt, which was cut.
    k.SetTextParameter(PARAM_PROMPT, longPrompt.c_str());
    EXPECT_EQ(takeEvents(k), 0u) << c.unit;
  }
}

TEST(Kinetra, LanguageChangesTheDescription) {
  Kinetra k;
  k.SetTextParameter(PARAM_PROMPT, "zoom đập theo nhịp");
  takeEvents(k);
  k.SetFloatParameter(PARAM_LANGUAGE, 1);
  // Option 1 is English, and changing the language rewrites the AI Read and reports it.
  EXPECT_EQ(k.aiRead(), "Zoom in · on every beat");
  EXPECT_EQ(takeEvents(k), 1u << PARAM_AI_READ);
  k.SetFloatParameter(PARAM_LANGUAGE, 1.2f);  // same language: same text, no event
  EXPECT_EQ(takeEvents(k), 0u);
  k.SetFloatParameter(PARAM_LANGUAGE, 2);
  // Option 2 drops the diacritics and joins with a plain hyphen where English uses a middle dot.
  EXPECT_EQ(k.aiRead(), "Zoom vao - theo nhip");
}

// A host gives no song sections: the plug-in plays what stands outside the section clauses, or
// the first section's clause, and its AI Read lists every section.
TEST(Kinetra, WithoutASongOnePartPlaysAndAiReadListsTheSections) {
  Kinetra k;
  k.SetFloatParameter(PARAM_LANGUAGE, 1);
  k.SetTextParameter(PARAM_PROMPT, "breakdown: trôi nhẹ; drop: zoom đập rất mạnh theo nhịp");
  EXPECT_EQ(k.aiRead(), "Breakdown: Drift (subtle) | Drop: Zoom in · on every beat (extreme)");
  // The playing program holds only breakdown's single Drift op, yet it keeps both sections.
  Program playing = k.currentCopy();
  ASSERT_EQ(playing.steps.size(), 1u);
  ASSERT_EQ(playing.steps[0].ops.size(), 1u);
  EXPECT_EQ(playing.steps[0].ops[0].kind, Kind::Drift);
  EXPECT_EQ(playing.sections.size(), 2u);

  // Here "xoay chậm" stands outside any section clause, so it is what plays, and the AI Read lists
  // it as "Elsewhere" ahead of the drop.
  k.SetTextParameter(PARAM_PROMPT, "xoay chậm, drop: zoom đập");
  EXPECT_EQ(k.aiRead(), "Elsewhere: Rotate CW (slow) | Drop: Zoom in · on every beat");
  playing = k.currentCopy();
  ASSERT_EQ(playing.steps.size(), 1u);
  ASSERT_EQ(playing.steps[0].ops.size(), 1u);
  EXPECT_EQ(playing.steps[0].ops[0].kind, Kind::Rotate);
}

TEST(Kinetra, TheHostCannotOverwriteTheAiRead) {
  Kinetra k;
  const std::string own = k.aiRead();
  takeEvents(k);
  // A host write to the AI Read returns FF_SUCCESS but leaves the text unchanged and raises a
  // value event. Writing back the same text raises none.
  EXPECT_EQ(k.SetTextParameter(PARAM_AI_READ, "something else"), FF_SUCCESS);
  EXPECT_EQ(k.aiRead(), own);
  EXPECT_EQ(takeEvents(k), 1u << PARAM_AI_READ);
  EXPECT_EQ(k.SetTextParameter(PARAM_AI_READ, own.c_str()), FF_SUCCESS);
  EXPECT_EQ(takeEvents(k), 0u);
  EXPECT_EQ(std::string(k.GetTextParameter(PARAM_AI_READ, Kinetra::ReturnedText::Parameter)), own);
}

TEST(Kinetra, PromptSwapsFromAnotherThreadNeverTearAProgram) {
  Kinetra k;
  const char* prompts[] = {"zoom đập theo nhịp, rung nhẹ, tuyết rơi", "xoay chậm rồi lia sang trái rồi gương 4 chiều"};
  // The expected descriptions are worked out up front. A read counts as torn when its English
  // description matches neither prompt nor the default one, which is still in force until the
  // first swap lands.
  const Program expected[] = {parsePrompt(prompts[0]), parsePrompt(prompts[1])};
  const std::string valid[] = {describe(expected[0], Lang::English, 10000),
                               describe(expected[1], Lang::English, 10000),
                               describe(parsePrompt(DEFAULT_PROMPT), Lang::English, 10000)};
  // The reads count only if they overlap the swaps: the writer goes on (past its 300 swaps,
  // for at most ten seconds) until the reader has seen each of the two programs in force.
  std::atomic<bool> sawFirst{false}, sawSecond{false}, done{false};
  std::thread writer([&] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 300 || (!(sawFirst && sawSecond) && std::chrono::steady_clock::now() - start <
                                                                  std::chrono::seconds(10));
         ++i)
      k.SetTextParameter(PARAM_PROMPT, prompts[i % 2]);
    done = true;
  });
  int torn = 0;
  // The reader polls currentCopy until the writer finishes. The limit of 10000 keeps any cut in
  // the description from hiding a difference between programs.
  while (!done) {
    const std::string seen = describe(k.currentCopy(), Lang::English, 10000);
    if (seen == valid[0]) sawFirst = true;
    else if (seen == valid[1]) sawSecond = true;
    else if (seen != valid[2]) ++torn;
  }
  writer.join();
  EXPECT_EQ(torn, 0);
  EXPECT_TRUE(sawFirst && sawSecond) << "the reads never saw the swaps";
}

}  // namespace
}  // namespace knt
