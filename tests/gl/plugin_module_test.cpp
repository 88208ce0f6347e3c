// What a host sees of the built Kinetra module, loaded with dlopen and asked through plugMain
// alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ffgl/ffgl_abi.h"
#include "host/host.h"
#include "host/test_card.h"
#include "kinetra_version.h"
#include "lang/presets.h"
#include "shader_harness.h"
#include "tests/support/elf_exports.h"

namespace knt {
namespace {

class KinetraModule : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_NE(sharedHarness(error), nullptr) << error;
    ASSERT_TRUE(host.load(KINETRA_MODULE_PATH, error)) << error;
    ASSERT_TRUE(host.initialise(error)) << error;
  }
  HeadlessHost host;
};

TEST_F(KinetraModule, ExportsExactlyTheTwoEntryPoints) {
  EXPECT_EQ(exportedSymbols(KINETRA_MODULE_PATH), (std::set<std::string>{"SetLogCallback", "plugMain"}));
}

TEST_F(KinetraModule, IdentifiesItself) {
  const PluginInfoStruct& info = host.info();
  EXPECT_EQ(info.APIMajorVersion, 2u);
  EXPECT_EQ(info.APIMinorVersion, 1u);
  EXPECT_EQ(std::string(info.PluginUniqueID, 4), "KNTR");
  EXPECT_EQ(std::string(info.PluginName, 16), std::string("Kinetra") + std::string(9, '\0'));
  EXPECT_EQ(info.PluginType, FF_EFFECT);

  const auto* ext = static_cast<const PluginExtendedInfoStruct*>(host.call(FF_GET_EXTENDED_INFO, FFMixedFromUInt(0), nullptr).PointerValue);
  ASSERT_NE(ext, nullptr);
  // The version hosts show: major.minor of the release, the one `kinetra --version` prints.
  EXPECT_EQ(ext->PluginMajorVersion, uint32_t(KNT_VERSION_MAJOR));
  EXPECT_EQ(ext->PluginMinorVersion, uint32_t(KNT_VERSION_MINOR));
  EXPECT_STREQ(ext->Description, "Type the motion you want (Vietnamese or English); the clip moves to Resolume's BPM.");
  EXPECT_EQ(std::string(ext->About), "Kinetra " KNT_VERSION " by the Kinetra developers");

  EXPECT_EQ(host.call(FF_GET_PLUGIN_CAPS, FFMixedFromUInt(FF_CAP_MINIMUM_INPUT_FRAMES), nullptr).UIntValue, 1u);
  EXPECT_EQ(host.call(FF_GET_PLUGIN_CAPS, FFMixedFromUInt(FF_CAP_MAXIMUM_INPUT_FRAMES), nullptr).UIntValue, 1u);
  EXPECT_EQ(host.call(FF_GET_PLUGIN_CAPS, FFMixedFromUInt(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION), nullptr).UIntValue, 0u);

  ThumbnailStruct thumb{0, 0, nullptr};
  ASSERT_EQ(host.call(FF_GET_THUMBNAIL, FFMixedFromPointer(&thumb), nullptr).UIntValue, FF_SUCCESS);
  EXPECT_EQ(thumb.width, 160u);
  EXPECT_EQ(thumb.height, 120u);
  std::vector<uint32_t> pixels(160 * 120 + 1, 0xDEADBEEF);
  thumb.pixels = pixels.data();
  ASSERT_EQ(host.call(FF_GET_THUMBNAIL, FFMixedFromPointer(&thumb), nullptr).UIntValue, FF_SUCCESS);
  EXPECT_EQ(pixels.back(), 0xDEADBEEFu);  // exactly width x height words written
  size_t colours = 0;
  for (size_t i = 1; i < 160 * 120; ++i) colours += pixels[i] != pixels[0];
  EXPECT_GT(colours, 1000u);  // a picture, not a flat colour
}

TEST_F(KinetraModule, ShowsItsParameterTable) {
  ASSERT_EQ(host.parameterCount(), 15u);
  const char* names[] = {"Prompt", "AI Read", "Preset", "Intensity %", "Speed", "Sync", "Manual BPM",
                         "Beat Offset", "Smooth", "Edges", "Mix", "Restart", "Freeze", "Quality",
                         "AI Read Language"};
  const uint32_t types[] = {FF_TYPE_TEXT,   FF_TYPE_TEXT,     FF_TYPE_OPTION,   FF_TYPE_STANDARD, FF_TYPE_OPTION,
                            FF_TYPE_OPTION, FF_TYPE_STANDARD, FF_TYPE_STANDARD, FF_TYPE_STANDARD, FF_TYPE_OPTION,
                            FF_TYPE_STANDARD, FF_TYPE_EVENT,  FF_TYPE_BOOLEAN,  FF_TYPE_OPTION,   FF_TYPE_OPTION};
  const float defaults[] = {0, 0, 0, 100, 2, 0, 120, 0, 0.25f, 0, 1, 0, 0, 0, 0};
  const float ranges[][2] = {{0, 1}, {0, 1}, {0, 33}, {0, 200}, {0, 4}, {0, 1}, {40, 240}, {-1, 1},
                             {0, 1}, {0, 4}, {0, 1}, {0, 1}, {0, 1}, {0, 2}, {0, 2}};
  const uint32_t elementCounts[] = {0, 0, 34, 0, 5, 2, 0, 0, 0, 5, 0, 0, 0, 3, 3};
  for (uint32_t i = 0; i < 15; ++i) {
    EXPECT_EQ(host.parameterName(i), names[i]);
    EXPECT_EQ(host.parameterType(i), types[i]) << names[i];
    const FFMixed def = host.call(FF_GET_PARAMETER_DEFAULT, FFMixedFromUInt(i), nullptr);
    if (types[i] == FF_TYPE_TEXT) {
      ASSERT_NE(def.PointerValue, nullptr);
      EXPECT_STREQ(static_cast<const char*>(def.PointerValue), i == 0 ? "zoom nhẹ theo nhịp, trôi nhẹ" : "");
    } else {
      EXPECT_EQ(FFMixedToFloat(def), defaults[i]) << names[i];
    }
    RangeStruct range{i, -7, -7};
    ASSERT_EQ(host.call(FF_GET_RANGE, FFMixedFromPointer(&range), nullptr).UIntValue, FF_SUCCESS);
    EXPECT_EQ(range.min, ranges[i][0]) << names[i];
    EXPECT_EQ(range.max, ranges[i][1]) << names[i];
    EXPECT_EQ(host.call(FF_GET_NUM_PARAMETER_ELEMENTS, FFMixedFromUInt(i), nullptr).UIntValue, elementCounts[i]) << names[i];
  }
  auto elementName = [&](uint32_t param, uint32_t element) {
    ParamElementStruct q{param, element};
    const char* name = static_cast<const char*>(host.call(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(&q), nullptr).PointerValue);
    return std::string(name ? name : "(null)");
  };
  auto elementValue = [&](uint32_t param, uint32_t element) {
    ParamElementStruct q{param, element};
    return FFMixedToFloat(host.call(FF_GET_PARAMETER_ELEMENT_VALUE, FFMixedFromPointer(&q), nullptr));
  };
  EXPECT_EQ(elementName(2, 0), "- use Prompt -");
  EXPECT_EQ(elementName(2, 30), "Zoom In / Out");
  EXPECT_EQ(elementValue(2, 30), 30.0f);
  EXPECT_EQ(elementName(4, 0), "x1/4");
  EXPECT_EQ(elementName(5, 1), "Manual BPM");
  EXPECT_EQ(elementName(9, 4), "Transparent");
  EXPECT_EQ(elementValue(9, 4), 4.0f);
  EXPECT_EQ(elementName(14, 2), "Tieng Viet (khong dau)");
}

TEST_F(KinetraModule, AnInstanceHasOneInputAndAnswersItsParameters) {
  std::string error;
  ASSERT_TRUE(host.instantiate(64, 36, error)) << error;
  EXPECT_EQ(host.call(FF_GET_INPUT_STATUS, FFMixedFromUInt(0), host.instance()).UIntValue, static_cast<uint32_t>(FF_INPUT_IN_USE));
  EXPECT_EQ(host.call(FF_GET_INPUT_STATUS, FFMixedFromUInt(1), host.instance()).UIntValue, FF_FAIL);
  EXPECT_EQ(host.textParameter(0), "zoom nhẹ theo nhịp, trôi nhẹ");
  EXPECT_FALSE(host.textParameter(1).empty());
  EXPECT_EQ(host.parameter(3), 100.0f);
  // The host reads what a preset did through the events it collects.
  host.collectEvents();
  ASSERT_TRUE(host.setParameter(2, 1));
  host.collectEvents();
  EXPECT_EQ(host.knownText(0), "zoom đập theo nhịp");
  EXPECT_EQ(host.knownValue(2), 0.0f);
  host.deinstantiate();
}

// How a host in the wild drives the plug-in.
struct HostHabit {
  const char* name;
  bool metadataFirst;   // asks for the parameters before INITIALISE_V2
  bool numbersFirst;    // sends the number parameters before the texts; else in index order
  bool floatsToText;    // sends every value as a float, the text parameters' included
  bool collectsEvents;  // collects parameter events every frame and re-reads what changed
};

TEST_F(KinetraModule, HostHabitsInTheWild) {
  // Each host pushes all fifteen values on every frame and reports its bar phase in
  // quarter-bar steps. Its user picks preset 5 at frame 15 (the host then sends 5 on every
  // frame) and, where the host sends texts, types a prompt at frame 35.
  const HostHabit habits[] = {
      {"index order, no events", false, false, false, false},
      {"numbers first, no events", false, true, false, false},
      {"metadata first, floats everywhere", true, false, true, false},
      {"metadata first, numbers first, collects events", true, true, false, true},
      {"floats everywhere, collects events", false, false, true, true},
  };
  constexpr uint32_t PROMPT = 0, AI_READ = 1, PRESET = 2, COUNT = 15;
  const std::string presetPrompt = presets().at(4).prompt;
  const std::string typed = "xoay chậm";
  const Image card = makeTestCard(64, 36);

  for (const HostHabit& habit : habits) {
    SCOPED_TRACE(habit.name);
    if (habit.metadataFirst) {
      ASSERT_EQ(host.call(FF_DEINITIALISE, FFMixedFromUInt(0), nullptr).UIntValue, FF_SUCCESS);
      ASSERT_EQ(host.parameterCount(), COUNT);
      EXPECT_EQ(host.parameterName(PROMPT), "Prompt");
      EXPECT_EQ(host.parameterType(PROMPT), FF_TYPE_TEXT);
    }
    std::string error;
    ASSERT_TRUE(host.instantiate(64, 36, error)) << error;
    host.sendBeatInfo = false;

    // The host's own copy of every value, from the defaults.
    std::vector<float> values(COUNT);
    std::vector<std::string> texts(COUNT);
    for (uint32_t i = 0; i < COUNT; ++i) {
      const FFMixed d = host.call(FF_GET_PARAMETER_DEFAULT, FFMixedFromUInt(i), nullptr);
      if (host.parameterType(i) == FF_TYPE_TEXT)
        texts[i] = static_cast<const char*>(d.PointerValue);
      else
        values[i] = FFMixedToFloat(d);
    }
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < COUNT; ++i) order.push_back(i);
    if (habit.numbersFirst) std::rotate(order.begin(), order.begin() + 2, order.end());

    std::vector<int> aiReadEventFrames;
    for (int f = 0; f < 50; ++f) {
      if (f == 15) values[PRESET] = 5;
      if (f == 35 && !habit.floatsToText) texts[PROMPT] = typed;

      const double seconds = f / 30.0, bars = seconds * 120.0 / 240.0;
      BeatInfoStruct beat{120.0f, float(std::floor((bars - std::floor(bars)) * 4.0) / 4.0)};
      host.call(FF_SET_BEATINFO, FFMixedFromPointer(&beat), host.instance());
      for (uint32_t i : order) {
        const bool text = i == PROMPT || i == AI_READ;
        const FFMixed value = text && !habit.floatsToText ? FFMixedFromPointer(texts[i].c_str())
                              : text                      ? FFMixedFromFloat(1.0f)
                                                          : FFMixedFromFloat(values[i]);
        const SetParameterStruct record{i, value};
        const uint32_t answer = host.call(FF_SET_PARAMETER, FFMixedFromPointer(&record), host.instance()).UIntValue;
        EXPECT_EQ(answer, text && habit.floatsToText ? FF_FAIL : FF_SUCCESS) << "parameter " << i << ", frame " << f;
      }
      if (habit.collectsEvents) {
        for (const ParamEventStruct& e : host.collectEvents()) {
          if (!(e.eventFlags & FF_EVENT_FLAG_VALUE)) continue;
          if (e.ParameterNumber == AI_READ) aiReadEventFrames.push_back(f);
          if (e.ParameterNumber == PROMPT || e.ParameterNumber == AI_READ)
            texts[e.ParameterNumber] = host.knownText(e.ParameterNumber);
          else
            values[e.ParameterNumber] = host.knownValue(e.ParameterNumber);
        }
      }
      ASSERT_TRUE(host.processFrame(card, seconds)) << "frame " << f;
      EXPECT_EQ(host.glStateIssues(), "") << "frame " << f;

      // The latest real change is in force, whatever the host keeps sending.
      const std::string expected = f < 15 ? "zoom nhẹ theo nhịp, trôi nhẹ"
                                   : f < 35 || habit.floatsToText ? presetPrompt
                                                                  : typed;
      ASSERT_EQ(host.textParameter(PROMPT), expected) << "frame " << f;
    }
    // The host is told to re-read the "AI Read" once for the new instance (whose text is not
    // the default the host started from), then when the preset and the typed prompt changed
    // it: never because it writes its own copy back.
    if (habit.collectsEvents) {
      const std::vector<int> expected = habit.floatsToText ? std::vector<int>{0, 15} : std::vector<int>{0, 15, 35};
      EXPECT_EQ(aiReadEventFrames, expected);
    }
    host.deinstantiate();
  }
}

}  // namespace
}  // namespace knt
