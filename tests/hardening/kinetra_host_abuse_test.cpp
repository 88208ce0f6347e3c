// Kinetra's plug-in module under a careless host, without GL: every function code with a
// null instance and with records that are valid but wrong, parameter calls before there is
// anything to call, values of the wrong type, non-finite floats, an instance deleted twice.
// Each call answers failure (or null where a pointer is expected) and changes nothing; run by
// make sanitize, nothing may leak either.
//
// The live instances here come from the Kinetra object without its GL side (plugMain linked
// statically); the real module is loaded with dlopen to check what it does without a context.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "describe/describe.h"
#include "ffgl/ffgl_abi.h"
#include "ffgl/plug_main.h"
#include "lang/fold.h"
#include "lang/parser.h"
#include "lang/presets.h"
#include "plugin/Kinetra.h"
#include "tests/hardening/stored_values.h"
#include "tests/support/utf8.h"

namespace knt {
namespace {

using PlugMainFn = FFMixed (*)(uint32_t, FFMixed, void*);

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// Talks to one plugMain as a host does.
struct Host {
  PlugMainFn plugMain;

  FFMixed call(uint32_t code, FFMixed input, void* instance = nullptr) const {
    return plugMain(code, input, instance);
  }
  uint32_t code(uint32_t code, uint32_t input, void* instance = nullptr) const {
    return call(code, FFMixedFromUInt(input), instance).UIntValue;
  }
  uint32_t with(uint32_t code, const void* record, void* instance = nullptr) const {
    return call(code, FFMixedFromPointer(record), instance).UIntValue;
  }
  void* instantiate() const {
    const FFGLViewportStruct viewport{0, 0, 640, 360};
    const FFMixed m = call(FF_INSTANTIATE_GL, FFMixedFromPointer(&viewport));
    return m.UIntValue == FF_FAIL ? nullptr : m.PointerValue;
  }
  uint32_t set(void* instance, uint32_t index, FFMixed value) const {
    const SetParameterStruct record{index, value};
    return with(FF_SET_PARAMETER, &record, instance);
  }
  float getFloat(void* instance, uint32_t index) const {
    return FFMixedToFloat(call(FF_GET_PARAMETER, FFMixedFromUInt(index), instance));
  }
  std::string getText(void* instance, uint32_t index) const {
    const char* text = static_cast<const char*>(call(FF_GET_PARAMETER, FFMixedFromUInt(index), instance).PointerValue);
    return text ? text : "<null>";
  }
};

const Host STATIC_HOST{&plugMain};

class KinetraHostAbuse : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host.code(FF_INITIALISE_V2, 0), FF_SUCCESS); }
  void TearDown() override { EXPECT_EQ(host.code(FF_DEINITIALISE, 0), FF_SUCCESS); }
  const Host& host = STATIC_HOST;
};

// Codes that need a live instance: with none they answer failure (null for the display).
const uint32_t INSTANCE_CODES[] = {
    FF_GET_PARAMETER_DISPLAY, FF_SET_PARAMETER, FF_GET_PARAMETER,   FF_ENABLE_PLUGIN_CAP,
    FF_GET_INPUT_STATUS,      FF_PROCESS_OPENGL, FF_DEINSTANTIATE_GL, FF_SET_TIME,
    FF_CONNECT,               FF_DISCONNECT,     FF_RESIZE,          FF_SET_BEATINFO,
    FF_SET_HOSTINFO,          FF_SET_SAMPLERATE, FF_GET_PARAMETER_EVENTS, FF_GET_PARAM_DISPLAY_NAME,
};

// A well-formed record for every code that takes one, so that only the instance is wrong.
struct Records {
  FFGLViewportStruct viewport{0, 0, 320, 180};
  FFGLTextureStruct texture{320, 180, 320, 180, 1};
  FFGLTextureStruct* textures[1] = {&texture};
  ProcessOpenGLStruct frame{1, textures, 0};
  SetParameterStruct setPrompt{PARAM_PROMPT, FFMixedFromPointer("xoay chậm")};
  double seconds = 3.0;
  BeatInfoStruct beat{128.0f, 0.5f};
  HostInfoStruct hostInfo{"Host", "1.0"};
  ParamEventStruct events[PARAM_COUNT] = {};
  ParamEventsQueryStruct eventQuery{PARAM_COUNT, events};
  char text[8] = {};
  ParamTextQueryStruct textQuery{0, text, sizeof text};

  FFMixed inputFor(uint32_t code) {
    switch (code) {
      case FF_PROCESS_OPENGL: return FFMixedFromPointer(&frame);
      case FF_SET_PARAMETER: return FFMixedFromPointer(&setPrompt);
      case FF_SET_TIME: return FFMixedFromPointer(&seconds);
      case FF_RESIZE: return FFMixedFromPointer(&viewport);
      case FF_SET_BEATINFO: return FFMixedFromPointer(&beat);
      case FF_SET_HOSTINFO: return FFMixedFromPointer(&hostInfo);
      case FF_GET_PARAMETER_EVENTS: return FFMixedFromPointer(&eventQuery);
      case FF_GET_PARAM_DISPLAY_NAME: return FFMixedFromPointer(&textQuery);
      default: return FFMixedFromUInt(0);
    }
  }
};

TEST_F(KinetraHostAbuse, InstanceCodesWithoutAnInstanceFail) {
  void* live = host.instantiate();
  ASSERT_NE(live, nullptr);
  Records records;
  for (uint32_t code : INSTANCE_CODES) {
    const FFMixed answer = host.call(code, records.inputFor(code), nullptr);
    if (code == FF_GET_PARAMETER_DISPLAY)
      EXPECT_EQ(answer.PointerValue, nullptr);
    else
      EXPECT_EQ(answer.UIntValue, FF_FAIL) << "code " << code;
  }
  // None of it reached the live instance or the prototype.
  EXPECT_EQ(host.getText(live, PARAM_PROMPT), DEFAULT_PROMPT);
  EXPECT_STREQ(static_cast<const char*>(host.call(FF_GET_PARAMETER_DEFAULT, FFMixedFromUInt(0)).PointerValue),
               DEFAULT_PROMPT);
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, live), FF_SUCCESS);
}

TEST_F(KinetraHostAbuse, MetadataBeforeInitialiseAndParametersWithoutAnInstance) {
  ASSERT_EQ(host.code(FF_DEINITIALISE, 0), FF_SUCCESS);
  // No INITIALISE_V2: the host still sees the whole parameter table (the prototype is made on
  // demand), as a host that asks right after GET_INFO must.
  EXPECT_EQ(host.code(FF_GET_NUM_PARAMETERS, 0), uint32_t(PARAM_COUNT));
  EXPECT_EQ(host.code(FF_GET_PLUGIN_CAPS, FF_CAP_MINIMUM_INPUT_FRAMES), 1u);
  EXPECT_EQ(host.code(FF_GET_PLUGIN_CAPS, FF_CAP_MAXIMUM_INPUT_FRAMES), 1u);
  EXPECT_STREQ(static_cast<const char*>(host.call(FF_GET_PARAMETER_NAME, FFMixedFromUInt(0)).PointerValue), "Prompt");
  EXPECT_STREQ(static_cast<const char*>(host.call(FF_GET_PARAMETER_DEFAULT, FFMixedFromUInt(0)).PointerValue),
               DEFAULT_PROMPT);
  EXPECT_EQ(host.code(FF_GET_PARAMETER_TYPE, PARAM_LANGUAGE), FF_TYPE_OPTION);
  EXPECT_EQ(host.code(FF_GET_NUM_PARAMETER_ELEMENTS, PARAM_PRESET), presets().size() + 1);
  RangeStruct range{PARAM_MANUAL_BPM, -7, -7};
  EXPECT_EQ(host.with(FF_GET_RANGE, &range), FF_SUCCESS);
  EXPECT_EQ(range.max, 240);
  ASSERT_EQ(host.code(FF_DEINITIALISE, 0), FF_SUCCESS);
  const auto* info = static_cast<const PluginInfoStruct*>(host.call(FF_GET_INFO, FFMixedFromUInt(0)).PointerValue);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::string(info->PluginUniqueID, 4), "KNTR");
  // Parameter calls with no instance at all.
  EXPECT_EQ(host.set(nullptr, PARAM_INTENSITY, FFMixedFromFloat(50)), FF_FAIL);
  EXPECT_EQ(host.set(nullptr, PARAM_PROMPT, FFMixedFromPointer("zoom")), FF_FAIL);
  EXPECT_EQ(host.code(FF_GET_PARAMETER, PARAM_PROMPT), FF_FAIL);
  EXPECT_EQ(host.call(FF_GET_PARAMETER_DISPLAY, FFMixedFromUInt(PARAM_PROMPT)).PointerValue, nullptr);
  ASSERT_EQ(host.code(FF_INITIALISE_V2, 0), FF_SUCCESS);
  EXPECT_EQ(host.code(FF_GET_NUM_PARAMETERS, 0), uint32_t(PARAM_COUNT));
}

TEST_F(KinetraHostAbuse, WrongTypesNonFiniteFloatsAndMissingIndexes) {
  void* instance = host.instantiate();
  ASSERT_NE(instance, nullptr);
  std::vector<float> before(PARAM_COUNT);
  for (uint32_t i = 0; i < PARAM_COUNT; ++i) before[i] = host.getFloat(instance, i);

  // Non-finite floats: refused, nothing stored.
  for (uint32_t i = PARAM_PRESET; i < PARAM_COUNT; ++i)
    for (float bad : {NaN, INF, -INF}) {
      EXPECT_EQ(host.set(instance, i, FFMixedFromFloat(bad)), FF_FAIL) << i;
      EXPECT_EQ(host.getFloat(instance, i), before[i]) << i;
    }

  // A text where a number belongs: its pointer bits read as a float, refused or stored in range.
  static const char TEXT[] = "zoom";
  for (uint32_t i = PARAM_PRESET; i < PARAM_COUNT; ++i) {
    host.set(instance, i, FFMixedFromPointer(TEXT));
    EXPECT_TRUE(storedValueOk(i, host.getFloat(instance, i))) << i;
  }
  // Null where a text belongs counts as an empty text; the AI Read stays the object's own.
  const std::string aiRead = host.getText(instance, PARAM_AI_READ);  // in whatever language now
  EXPECT_EQ(host.set(instance, PARAM_AI_READ, FFMixedFromPointer(nullptr)), FF_SUCCESS);
  EXPECT_EQ(host.set(instance, PARAM_AI_READ, FFMixedFromPointer("mine now")), FF_SUCCESS);
  EXPECT_EQ(host.getText(instance, PARAM_AI_READ), aiRead);
  EXPECT_EQ(host.set(instance, PARAM_PROMPT, FFMixedFromPointer(nullptr)), FF_SUCCESS);
  EXPECT_EQ(host.getText(instance, PARAM_PROMPT), "");

  // Indexes past the table.
  for (uint32_t index : {uint32_t(PARAM_COUNT), 99u, FF_FAIL}) {
    EXPECT_EQ(host.set(instance, index, FFMixedFromFloat(1)), FF_FAIL) << index;
    EXPECT_EQ(host.set(instance, index, FFMixedFromPointer(TEXT)), FF_FAIL) << index;
    EXPECT_EQ(host.code(FF_GET_PARAMETER, index, instance), FF_FAIL) << index;
    EXPECT_EQ(host.call(FF_GET_PARAMETER_DISPLAY, FFMixedFromUInt(index), instance).PointerValue, nullptr);
    ParamElementStruct element{index, 0};
    EXPECT_EQ(host.call(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&element), instance).PointerValue, nullptr);
  }
  // Elements past each option's list, the preset list included.
  const uint32_t presetCount = static_cast<uint32_t>(presets().size());
  const std::pair<uint32_t, uint32_t> lastElements[] = {
      {PARAM_PRESET, presetCount}, {PARAM_SPEED, 4}, {PARAM_SYNC, 1}, {PARAM_EDGES, 4},
      {PARAM_QUALITY, 2}, {PARAM_LANGUAGE, 2}};
  for (const auto& last : lastElements) {
    ParamElementStruct element{last.first, last.second};
    EXPECT_NE(host.call(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&element), instance).PointerValue, nullptr);
    element.element = last.second + 1;
    EXPECT_EQ(host.call(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&element), instance).PointerValue, nullptr);
    EXPECT_EQ(host.with(FF_GET_PARAMETER_ELEMENT_VALUE, &element, instance), FF_FAIL);
  }
  // Every parameter still reads back as something a host can show.
  for (uint32_t i = 0; i < PARAM_COUNT; ++i) {
    EXPECT_NE(host.call(FF_GET_PARAMETER_DISPLAY, FFMixedFromUInt(i), instance).PointerValue, nullptr) << i;
    if (i > PARAM_AI_READ) {
      EXPECT_TRUE(storedValueOk(i, host.getFloat(instance, i))) << i;
    }
  }
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, instance), FF_SUCCESS);
}

TEST_F(KinetraHostAbuse, ReportsOutsideTheirRangesAreHarmless) {
  void* instance = host.instantiate();
  ASSERT_NE(instance, nullptr);
  for (float bpm : {NaN, INF, -INF, 0.0f, 1.0f, 1000.0f, -120.0f, 1e30f})
    for (float phase : {NaN, INF, -5.0f, 0.5f, 7.0f}) {
      const BeatInfoStruct beat{bpm, phase};
      EXPECT_EQ(host.with(FF_SET_BEATINFO, &beat, instance), FF_SUCCESS);
    }
  for (double seconds : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_EQ(host.with(FF_SET_TIME, &seconds, instance), FF_FAIL);
  }
  // The time passed as the double itself, as some hosts send it: refused, never read.
  for (double seconds : {3.0, 3600.0, 0.25, 0.0}) {
    FFMixed byValue;
    std::memcpy(&byValue, &seconds, sizeof seconds);
    EXPECT_EQ(host.call(FF_SET_TIME, byValue, instance).UIntValue, FF_FAIL) << seconds;
  }
  const HostInfoStruct nulls{nullptr, nullptr};
  EXPECT_EQ(host.with(FF_SET_HOSTINFO, &nulls, instance), FF_SUCCESS);
  const FFGLViewportStruct empty{0, 0, 0, 0};
  host.with(FF_RESIZE, &empty, instance);
  char text[4] = {'x', 'x', 'x', 'x'};
  ParamTextQueryStruct none{PARAM_PROMPT, text, 0};
  EXPECT_EQ(host.with(FF_GET_PARAM_DISPLAY_NAME, &none, instance), FF_SUCCESS);
  EXPECT_EQ(std::string(text, 4), "xxxx");
  ParamEventsQueryStruct noRoom{0, nullptr};
  EXPECT_EQ(host.with(FF_GET_PARAMETER_EVENTS, &noRoom, instance), FF_SUCCESS);
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, instance), FF_SUCCESS);
}

// A host that draws every number as a slider over GET_RANGE, and one that ignores ranges and
// sends every number from 0 to 1.
TEST_F(KinetraHostAbuse, HostsThatDrawEveryNumberAsASliderReachEveryValue) {
  void* instance = host.instantiate();
  ASSERT_NE(instance, nullptr);
  // An option's range spans its elements: a slider over it reaches the last one.
  const float lastPreset = float(presets().size());
  const struct { uint32_t index; float max; float sent; float stored; } options[] = {
      {PARAM_PRESET, lastPreset, 0, 0}, {PARAM_SPEED, 4, 3.6f, 4}, {PARAM_SYNC, 1, 0.7f, 1},
      {PARAM_EDGES, 4, 2.8f, 3}, {PARAM_QUALITY, 2, 2, 2}, {PARAM_LANGUAGE, 2, 1.9f, 2},
  };
  for (const auto& o : options) {
    RangeStruct range{o.index, -7, -7};
    ASSERT_EQ(host.with(FF_GET_RANGE, &range), FF_SUCCESS);
    EXPECT_EQ(range.min, 0.0f) << o.index;
    EXPECT_EQ(range.max, o.max) << o.index;
    EXPECT_EQ(host.set(instance, o.index, FFMixedFromFloat(o.sent)), FF_SUCCESS);
    EXPECT_EQ(host.getFloat(instance, o.index), o.stored) << o.index;
  }
  // "Manual BPM" keeps no tempo at or below 1 bpm: 0..1 is a position along its 40..240 slider.
  // Numbers that could mean what they say are taken as they stand.
  const struct { uint32_t index; float sent, stored; } numbers[] = {
      {PARAM_MANUAL_BPM, 0, 40},         {PARAM_MANUAL_BPM, 0.5f, 140}, {PARAM_MANUAL_BPM, 1, 240},
      {PARAM_MANUAL_BPM, 1.5f, 20},      {PARAM_MANUAL_BPM, 128, 128},  {PARAM_MANUAL_BPM, -0.5f, 20},
      {PARAM_INTENSITY, 0.5f, 0.5f},     {PARAM_BEAT_OFFSET, 0.5f, 0.5f},
  };
  for (const auto& n : numbers) {
    EXPECT_EQ(host.set(instance, n.index, FFMixedFromFloat(n.sent)), FF_SUCCESS);
    EXPECT_EQ(host.getFloat(instance, n.index), n.stored) << n.index << " sent " << n.sent;
  }
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, instance), FF_SUCCESS);
}

TEST_F(KinetraHostAbuse, PromptsAHostMightSendStillDescribeSafely) {
  void* instance = host.instantiate();
  ASSERT_NE(instance, nullptr);
  std::string huge(100000, 'a');
  const std::string prompts[] = {
      "\xFF\xFE\xFD", "\xC3", "zoom \xE1\xBB", std::string("zo\0om", 5), ",,,,>>>>,,,", huge,
      "\xC1\x81\xC1\xA1 zo\xC1\xAFm \xE0\x83\xA0",  // overlong forms, quoted back as unknown words
      std::string(5000, '>'), "1e308 1e-308 -0 nan inf 99999999999999999999 %%%",
  };
  for (uint32_t lang = 0; lang < 3; ++lang) {
    ASSERT_EQ(host.set(instance, PARAM_LANGUAGE, FFMixedFromFloat(static_cast<float>(lang))), FF_SUCCESS);
    for (const std::string& prompt : prompts) {
      ASSERT_EQ(host.set(instance, PARAM_PROMPT, FFMixedFromPointer(prompt.c_str())), FF_SUCCESS);
      EXPECT_LE(host.getText(instance, PARAM_PROMPT).size(), MAX_PROMPT_BYTES);
      const std::string aiRead = host.getText(instance, PARAM_AI_READ);
      EXPECT_LE(aiRead.size(), AI_READ_LIMIT) << prompt.substr(0, 20);
      EXPECT_TRUE(validUtf8(aiRead)) << prompt.substr(0, 20) << " gave " << aiRead;
    }
  }
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, instance), FF_SUCCESS);
}

TEST_F(KinetraHostAbuse, NumbersAndUnreadableMemorySentAsPromptsAreRefused) {
  void* instance = host.instantiate();
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(host.set(instance, PARAM_PROMPT, FFMixedFromPointer("xoay chậm")), FF_SUCCESS);
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  char* pages = static_cast<char*>(mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(pages + 2 * page, page, PROT_NONE), 0);

  // A host that sends every value as a float: 1.0 and 0.5 are 0x3F800000 and 0x3F000000 where
  // a text pointer belongs. Refused with failure, the prompt and "AI Read" as they were.
  const std::string aiRead = host.getText(instance, PARAM_AI_READ);
  for (float value : {1.0f, 0.5f, 100.0f, 120.0f}) {
    for (uint32_t index : {uint32_t(PARAM_PROMPT), uint32_t(PARAM_AI_READ)}) {
      EXPECT_EQ(host.set(instance, index, FFMixedFromFloat(value)), FF_FAIL) << value;
    }
  }
  std::memset(pages + page, 'z', page);  // no end before the unreadable page
  EXPECT_EQ(host.set(instance, PARAM_PROMPT, FFMixedFromPointer(pages + page + 100)), FF_FAIL);
  EXPECT_EQ(host.set(instance, PARAM_PROMPT, FFMixedFromPointer(pages + 2 * page)), FF_FAIL);
  EXPECT_EQ(host.getText(instance, PARAM_PROMPT), "xoay chậm");
  EXPECT_EQ(host.getText(instance, PARAM_AI_READ), aiRead);

  // Readable text with no end within the prompt limit: cut at 4000 bytes, back to the start of
  // the character that straddles the cut ("ẹ" is three bytes: the prompt keeps 3999).
  const std::string letter = "ẹ";
  for (size_t at = 0; at + letter.size() <= 2 * page; at += letter.size()) std::memcpy(pages + at, letter.data(), letter.size());
  EXPECT_EQ(host.set(instance, PARAM_PROMPT, FFMixedFromPointer(pages)), FF_SUCCESS);
  const std::string kept = host.getText(instance, PARAM_PROMPT);
  EXPECT_EQ(kept.size(), 3999u);
  EXPECT_TRUE(validUtf8(kept));
  EXPECT_EQ(kept, truncateUtf8(std::string(pages, 2 * page), MAX_PROMPT_BYTES));
  munmap(pages, 3 * page);
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, instance), FF_SUCCESS);
}

TEST_F(KinetraHostAbuse, TextsReadFromSeveralThreadsStayValidUntilTheirNextCall) {
  // One thread changes the prompt and "Intensity %" through plugMain; two others read the
  // prompt, the "AI Read" and a display text, and look at each text only after their next
  // call of another kind, while the other threads go on. Every text is whole and one the
  // plug-in really had; under ThreadSanitizer no text is written while read.
  void* instance = host.instantiate();
  ASSERT_NE(instance, nullptr);
  const std::vector<std::string> prompts = {DEFAULT_PROMPT, "xoay chậm", "pulse zoom on beat, gentle sway",
                                            "kính vạn hoa 8 cánh > glitch mạnh"};
  std::set<std::string> promptTexts(prompts.begin(), prompts.end()), aiReads;
  for (const std::string& p : prompts) aiReads.insert(describe(parsePrompt(p), Lang::Vietnamese, AI_READ_LIMIT));
  const float intensities[] = {10.0f, 20.5f, 100.0f};
  const std::set<std::string> displays = {"10", "20.5", "100"};
  host.set(instance, PARAM_INTENSITY, FFMixedFromFloat(intensities[0]));

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (size_t i = 0; !stop; ++i) {
      host.set(instance, PARAM_PROMPT, FFMixedFromPointer(prompts[i % prompts.size()].c_str()));
      host.set(instance, PARAM_INTENSITY, FFMixedFromFloat(intensities[i % 3]));
    }
  });
  std::atomic<int> wrong{0};
  auto reader = [&] {
    auto text = [&](uint32_t code, uint32_t index) {
      return static_cast<const char*>(host.call(code, FFMixedFromUInt(index), instance).PointerValue);
    };
    for (int i = 0; i < 400; ++i) {
      const char* prompt = text(FF_GET_PARAMETER, PARAM_PROMPT);
      const char* shown = text(FF_GET_PARAMETER_DISPLAY, PARAM_INTENSITY);
      if (!promptTexts.count(prompt) || !displays.count(shown)) ++wrong;
      const char* aiRead = text(FF_GET_PARAMETER, PARAM_AI_READ);
      std::this_thread::yield();
      if (!aiReads.count(aiRead)) ++wrong;
    }
  };
  std::thread second(reader);
  reader();
  second.join();
  stop = true;
  writer.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, instance), FF_SUCCESS);
}

// The text a code answers, as the host's pointer.
const char* answeredText(const Host& host, uint32_t code, FFMixed input, void* instance = nullptr) {
  return static_cast<const char*>(host.call(code, input, instance).PointerValue);
}

TEST_F(KinetraHostAbuse, AParameterTextAndADisplayTextAreHeldAtOnce) {
  // On one thread the host reads the prompt, then the display texts of "AI Read" (longer than
  // the prompt) and "Intensity %", then uses the prompt's pointer. A pointer it keeps past the
  // next text of its kind reads some text of that kind, never freed memory (which
  // AddressSanitizer reports).
  void* instance = host.instantiate();
  ASSERT_NE(instance, nullptr);
  const char* prompt = answeredText(host, FF_GET_PARAMETER, FFMixedFromUInt(PARAM_PROMPT), instance);
  const char* aiReadShown = answeredText(host, FF_GET_PARAMETER_DISPLAY, FFMixedFromUInt(PARAM_AI_READ), instance);
  ASSERT_GT(std::strlen(aiReadShown), std::strlen(prompt));
  const char* intensityShown = answeredText(host, FF_GET_PARAMETER_DISPLAY, FFMixedFromUInt(PARAM_INTENSITY), instance);
  EXPECT_STREQ(prompt, DEFAULT_PROMPT);
  EXPECT_STREQ(intensityShown, "100");
  EXPECT_STREQ(aiReadShown, "100");  // outlived by the next display text: it reads that one

  // A prompt longer than any text before: the buffer grows, and the old pointer still reads
  // the old text.
  const std::string longPrompt = "xoay chậm, " + std::string(3000, 'z');
  ASSERT_EQ(host.set(instance, PARAM_PROMPT, FFMixedFromPointer(longPrompt.c_str())), FF_SUCCESS);
  EXPECT_EQ(answeredText(host, FF_GET_PARAMETER, FFMixedFromUInt(PARAM_PROMPT), instance), longPrompt);
  EXPECT_STREQ(prompt, DEFAULT_PROMPT);
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, instance), FF_SUCCESS);
}

TEST_F(KinetraHostAbuse, TextsAnsweredWithoutAnInstanceLastAsLongAsTheModule) {
  // A host keeps the names, defaults and element names it read (some through an instance),
  // removes the instance with DEINITIALISE first, initialises the module again, and copies the
  // kept "Prompt" default into every new effect.
  void* first = host.instantiate();
  ASSERT_NE(first, nullptr);
  std::vector<std::pair<const char*, std::string>> kept;  // pointer, and what it read then
  auto keep = [&](const char* text) {
    ASSERT_NE(text, nullptr);
    kept.emplace_back(text, text);
  };
  for (uint32_t i = 0; i < PARAM_COUNT; ++i) keep(answeredText(host, FF_GET_PARAMETER_NAME, FFMixedFromUInt(i)));
  keep(answeredText(host, FF_GET_PARAMETER_DEFAULT, FFMixedFromUInt(PARAM_PROMPT)));
  const char* promptDefault = kept.back().first;
  for (void* asked : {static_cast<void*>(nullptr), first}) {
    for (uint32_t element : {0u, 1u, 2u}) {
      const ParamElementStruct query{PARAM_PRESET, element};
      keep(answeredText(host, FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&query), asked));
    }
  }
  const auto* info = static_cast<const PluginExtendedInfoStruct*>(host.call(FF_GET_EXTENDED_INFO, FFMixedFromUInt(0)).PointerValue);
  ASSERT_NE(info, nullptr);
  keep(info->Description);
  keep(info->About);

  EXPECT_EQ(host.code(FF_DEINITIALISE, 0, first), FF_SUCCESS);
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, first), FF_SUCCESS);
  ASSERT_EQ(host.code(FF_INITIALISE_V2, 0), FF_SUCCESS);
  for (const auto& [text, read] : kept) EXPECT_EQ(std::string(text), read);

  for (int effect = 0; effect < 2; ++effect) {
    void* next = host.instantiate();
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(host.set(next, PARAM_PROMPT, FFMixedFromPointer("xoay chậm")), FF_SUCCESS);
    ASSERT_EQ(host.set(next, PARAM_PROMPT, FFMixedFromPointer(promptDefault)), FF_SUCCESS);  // reset to default
    EXPECT_EQ(host.getText(next, PARAM_PROMPT), DEFAULT_PROMPT);
    EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, next), FF_SUCCESS);
  }
}

TEST_F(KinetraHostAbuse, DeletedInstancesStayDeleted) {
  void* instance = host.instantiate();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, instance), FF_SUCCESS);
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, instance), FF_FAIL);
  EXPECT_EQ(host.set(instance, PARAM_PROMPT, FFMixedFromPointer("zoom")), FF_FAIL);
  EXPECT_EQ(host.code(FF_GET_PARAMETER, PARAM_PROMPT, instance), FF_FAIL);

  // Deinitialising with an instance alive leaves that instance working; it goes on its own.
  void* survivor = host.instantiate();
  ASSERT_NE(survivor, nullptr);
  ASSERT_EQ(host.code(FF_DEINITIALISE, 0), FF_SUCCESS);
  ASSERT_EQ(host.code(FF_DEINITIALISE, 0), FF_SUCCESS);
  EXPECT_EQ(host.set(survivor, PARAM_PROMPT, FFMixedFromPointer("lắc lư")), FF_SUCCESS);
  EXPECT_EQ(host.getText(survivor, PARAM_PROMPT), "lắc lư");
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, survivor), FF_SUCCESS);
  EXPECT_EQ(host.code(FF_DEINSTANTIATE_GL, 0, survivor), FF_FAIL);
  ASSERT_EQ(host.code(FF_INITIALISE_V2, 0), FF_SUCCESS);
}

// The real module, as a host loads it, with no GL context current anywhere in the process.
TEST(KinetraModuleWithoutGL, InstantiationIsRefusedAndLeavesNothing) {
  void* module = dlopen(KNT_KINETRA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const Host real{reinterpret_cast<PlugMainFn>(dlsym(module, "plugMain"))};
  ASSERT_NE(real.plugMain, nullptr);
  ASSERT_EQ(real.code(FF_INITIALISE_V2, 0), FF_SUCCESS);
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(real.instantiate(), nullptr);
  EXPECT_EQ(real.code(FF_GET_NUM_PARAMETERS, 0), uint32_t(PARAM_COUNT));
  EXPECT_EQ(real.code(FF_DEINITIALISE, 0), FF_SUCCESS);
  // The module stays loaded, as hosts keep it: its lexicon is built once and never freed.
}

}  // namespace
}  // namespace knt
