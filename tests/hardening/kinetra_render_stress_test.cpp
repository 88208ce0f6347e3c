// The Kinetra plug-in drawing frames in the headless host on one thread while another thread
// sets its parameters, reports tempo and reads them back, both through plugMain, as a host
// with a render thread and an interface or audio thread does. Every frame is drawn and leaves the GL state as found,
// every read is a value or text the plug-in can hold. Under ThreadSanitizer (make tsan) this
// is the race check of the frame pipeline against the parameter calls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "describe/describe.h"
#include "ffgl/log.h"
#include "ffgl/plug_main.h"
#include "host/gl_context.h"
#include "host/host.h"
#include "host/test_card.h"
#include "lang/presets.h"
#include "plugin/Kinetra.h"
#include "plugin/shader_registry.h"
#include "tests/hardening/stored_values.h"
#include "tests/support/utf8.h"

namespace knt {
namespace {

constexpr auto RUN_TIME = std::chrono::seconds(2);
constexpr int W = 64, H = 36;

TEST(KinetraRenderStress, FramesOnOneThreadParametersOnAnother) {
  GlContext gl;
  std::string error;
  ASSERT_TRUE(gl.create(error)) << "no OpenGL 4.1 core context: " << error;
  HeadlessHost host;
  ASSERT_TRUE(host.attach(plugMain, SetLogCallback, error)) << error;
  ASSERT_TRUE(host.initialise(error)) << error;
  ASSERT_TRUE(host.instantiate(W, H, error)) << error;
  void* const instance = host.instance();
  const Image card = makeTestCard(W, H);

  const std::vector<std::string> prompts = {
      "zoom đập theo nhịp, rung nhẹ, tuyết rơi", "xoay chậm rồi lia sang trái rồi gương 4 chiều",
      "kính vạn hoa 8 cánh > glitch mạnh > mờ 2 ô nhịp", "pulse zoom on beat, gentle sway, no shake",
      "", "\xFF\xC3 lật 3d, dolly zoom, phát sáng",
  };
  const float values[] = {-5, 0, 0.25f, 0.5f, 0.51f, 1, 2.5f, 7, 150, 500,
                          std::numeric_limits<float>::quiet_NaN()};
  const size_t valueCount = sizeof values / sizeof values[0];

  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  std::vector<std::string> problems;  // written by the parameter thread only
  std::thread parameters([&] {
    auto problem = [&problems](const std::string& what) {
      if (problems.size() < 20) problems.push_back(what);
    };
    for (uint32_t i = 0; !stop.load(); ++i) {
      SetParameterStruct record{PARAM_PROMPT, FFMixedFromPointer(nullptr)};
      switch (i % 6) {
        case 0: record = {PARAM_PROMPT, FFMixedFromPointer(prompts[(i / 6) % prompts.size()].c_str())}; break;
        case 1: record = {PARAM_PRESET, FFMixedFromFloat(static_cast<float>((i / 6) % 32))}; break;
        case 2: record = {PARAM_LANGUAGE, FFMixedFromFloat(static_cast<float>((i / 6) % 3))}; break;
        default: {
          const uint32_t index = PARAM_INTENSITY + (i / 3) % (PARAM_COUNT - PARAM_INTENSITY);
          record = {index, FFMixedFromFloat(values[(i / 7) % valueCount])};
          break;
        }
      }
      plugMain(FF_SET_PARAMETER, FFMixedFromPointer(&record), instance);
      // Tempo reports from this thread too, as from a host's audio thread.
      const BeatInfoStruct beat{128.0f, static_cast<float>(i % 97) / 97.0f};
      plugMain(FF_SET_BEATINFO, FFMixedFromPointer(&beat), instance);

      for (uint32_t p = PARAM_PRESET; p < PARAM_COUNT; ++p) {
        const FFMixed m = plugMain(FF_GET_PARAMETER, FFMixedFromUInt(p), instance);
        float v;
        std::memcpy(&v, &m.UIntValue, sizeof v);
        if (!storedValueOk(p, v)) problem("parameter " + std::to_string(p) + " = " + std::to_string(v));
      }
      const char* aiRead = static_cast<const char*>(plugMain(FF_GET_PARAMETER, FFMixedFromUInt(PARAM_AI_READ), instance).PointerValue);
      if (!aiRead || std::strlen(aiRead) > AI_READ_LIMIT || !validUtf8(aiRead)) problem("AI Read malformed");
      if (!plugMain(FF_GET_PARAMETER_DISPLAY, FFMixedFromUInt(i % PARAM_COUNT), instance).PointerValue)
        problem("no display text");
      ParamEventStruct events[PARAM_COUNT];
      ParamEventsQueryStruct query{PARAM_COUNT, events};
      plugMain(FF_GET_PARAMETER_EVENTS, FFMixedFromPointer(&query), instance);
      ++calls;
    }
  });

  long frames = 0, failed = 0;
  std::string glIssues;
  double seconds = 0;
  const auto end = std::chrono::steady_clock::now() + RUN_TIME;
  while (std::chrono::steady_clock::now() < end) {
    if (!host.processFrame(card, seconds)) ++failed;
    if (glIssues.empty()) glIssues = host.glStateIssues();
    seconds += 1.0 / 30;
    ++frames;
  }
  stop = true;
  parameters.join();

  EXPECT_EQ(failed, 0) << "of " << frames << " frames";
  EXPECT_EQ(glIssues, "");
  EXPECT_GT(frames, 0);
  EXPECT_GT(calls.load(), 0);
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
  const Kinetra* kinetra = dynamic_cast<Kinetra*>(ffglFindInstance(instance));
  ASSERT_NE(kinetra, nullptr);
  EXPECT_EQ(kinetra->framesDrawn(), static_cast<uint64_t>(frames));
  EXPECT_TRUE(HeadlessHost::takeLog().empty());

  host.deinstantiate();
  host.deinitialise();
}

// Two render threads, each with its own GL context and instance, drawing at the same time
// while the test thread changes both instances' prompts: the shader sets are one per context,
// and when both instances are gone no set is left.
TEST(KinetraRenderStress, TwoContextsOnTwoThreads) {
  std::atomic<int> ready{0}, finished{0};
  std::atomic<bool> stop{false};
  void* instances[2] = {nullptr, nullptr};
  long frames[2] = {0, 0}, failed[2] = {0, 0};
  std::string errors[2], glIssues[2];

  auto render = [&](int k) {
    GlContext gl;
    HeadlessHost host;
    const Image card = makeTestCard(W, H);
    if (!gl.create(errors[k]) || !host.attach(plugMain, SetLogCallback, errors[k]) ||
        !host.initialise(errors[k]) || !host.instantiate(W, H, errors[k])) {
      ++ready;
      return;
    }
    instances[k] = host.instance();
    ++ready;
    for (double seconds = 0; !stop.load(); seconds += 1.0 / 30) {
      if (!host.processFrame(card, seconds)) ++failed[k];
      if (glIssues[k].empty()) glIssues[k] = host.glStateIssues();
      ++frames[k];
    }
    host.deinstantiate();  // with this thread's context current
    ++finished;
    while (finished.load() < 2) std::this_thread::yield();  // no DEINITIALISE while the other draws
  };
  std::thread a(render, 0), b(render, 1);
  while (ready.load() < 2) std::this_thread::yield();

  const char* prompts[] = {"zoom đập theo nhịp", "xoay chậm, mờ nhẹ", "kính vạn hoa > đường hầm", "lật 3d"};
  const auto end = std::chrono::steady_clock::now() + RUN_TIME;
  for (uint32_t i = 0; std::chrono::steady_clock::now() < end; ++i) {
    for (void* instance : instances) {
      if (!instance) continue;
      const SetParameterStruct record{PARAM_PROMPT, FFMixedFromPointer(prompts[i % 4])};
      plugMain(FF_SET_PARAMETER, FFMixedFromPointer(&record), instance);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop = true;
  a.join();
  b.join();

  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(errors[k], "");
    EXPECT_NE(instances[k], nullptr);
    EXPECT_GT(frames[k], 0);
    EXPECT_EQ(failed[k], 0);
    EXPECT_EQ(glIssues[k], "");
  }
  EXPECT_TRUE(sharedShaderSetRefs().empty());
}

}  // namespace
}  // namespace knt
