// The headless host driving the layer's dummy effect through plugMain: loaded as a module
// with dlopen when KNT_TEST_MODULE_PATH names it, else linked statically.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/test_card.h"
#include "shader_harness.h"

#ifndef KNT_TEST_MODULE_PATH
#include "ffgl/log.h"
#include "ffgl/plug_main.h"
#include "ffgl/plugin.h"
#endif

namespace knt {
namespace {

// The cases assume four beats to a bar. At 120 bpm, 3.0 s is 6 beats, so 1.5 bars and phase 0.5.
// At -0.5 s it is -1 beat, which wraps to 0.75 rather than going negative. A zero or negative
// tempo keeps the phase at 0.
TEST(BeatSimulation, BarPhaseFollowsVirtualTime) {
  struct Case {
    double bpm, startBar, seconds;
    float phase;
  } cases[] = {
      {120, 0, 0, 0},    {120, 0, 0.5, 0.25f}, {120, 0, 2.0, 0},  {120, 0, 3.0, 0.5f},
      {90, 0, 1.0, 0.375f}, {120, 0.5, 0, 0.5f}, {120, 0, -0.5, 0.75f}, {0, 0, 1.0, 0},
      {-60, 0, 1.0, 0},
  };
  for (const Case& c : cases) {
    BeatSimulation beat{c.bpm, c.startBar};
    const BeatInfoStruct info = beat(c.seconds);
    EXPECT_FLOAT_EQ(info.barPhase, c.phase) << c.bpm << " bpm at " << c.seconds << " s";
    EXPECT_FLOAT_EQ(info.bpm, float(c.bpm));
  }
  // Long runs stay inside [0, 1).
  BeatSimulation beat{174, 0};
  // Stepping 997 frames at a time at 30 fps samples about a hundred instants out to roughly 3333
  // s. This checks that the wrap still holds far from time zero.
  for (int frame = 0; frame < 100000; frame += 997) {
    const float phase = beat(frame / 30.0).barPhase;
    EXPECT_GE(phase, 0.0f);
    EXPECT_LT(phase, 1.0f);
  }
}

class HostDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_NE(sharedHarness(error), nullptr) << "no OpenGL 4.1 core context: " << error;
    // The log is read through a static call, so it outlives any one host. Draining it here keeps
    // entries from earlier tests out of the order checks below.
    HeadlessHost::takeLog();  // start from a clean log
#ifdef KNT_TEST_MODULE_PATH
    // When a module path is compiled in, the plug-in is loaded from that file. Otherwise plugMain
    // and the log hook linked into this binary are attached directly.
    ASSERT_TRUE(host.load(KNT_TEST_MODULE_PATH, error)) << error;
#else
    ASSERT_TRUE(host.attach(plugMain, SetLogCallback, error)) << error;
#endif
    ASSERT_TRUE(host.initialise(error)) << error;
  }

  // Position of `line` in the log at or after `from`, or -1.
  static int find(const std::vector<std::string>& log, const std::string& line, int from = 0) {
    // A negative start is clamped to 0, so a failed earlier search (-1) plus one restarts from the
    // top instead of indexing out of range.
    for (int i = std::max(from, 0); i < int(log.size()); ++i)
      if (log[size_t(i)] == line) return i;
    return -1;
  }

  HeadlessHost host;
};

TEST_F(HostDriver, CallsThePlugInInTheOrderOfAHost) {
  // The unique ID is four bytes with no terminator, so the string is built with an explicit
  // length.
  EXPECT_EQ(std::string(host.info().PluginUniqueID, 4), "FTST");
  std::string error;
  ASSERT_TRUE(host.instantiate(64, 48, error)) << error;
  EXPECT_EQ(host.glStateIssues(), "");
  const Image card = makeTestCard(64, 48);
  Image out;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(host.processFrame(card, frame / 30.0, &out));
    EXPECT_EQ(host.glStateIssues(), "");
  }
  ASSERT_EQ(out.width, 64);
  ASSERT_EQ(out.height, 48);
  // Every byte must be zero for the cleared output to count as returned.
  EXPECT_TRUE(std::all_of(out.pixels.begin(), out.pixels.end(), [](uint8_t b) { return b == 0; }))
      << "the dummy draws nothing: the cleared output must come back";
  host.deinstantiate();
  EXPECT_EQ(host.glStateIssues(), "");
  host.deinitialise();

  // Prototype, instance with its defaults set, InitGL, the first frame as connection,
  // DeInitGL, deletion of the instance, deletion of the prototype.
  const std::vector<std::string> log = HeadlessHost::takeLog();
  // The first "created" is the prototype and the second is the instance. Each later step is
  // searched only after the previous match, which enforces their order; the two "destroyed"
  // entries are the instance and then the prototype. A missing step leaves at at -1, and the next
  // search then starts again from the beginning.
  int at = find(log, "created");
  ASSERT_GE(at, 0);
  at = find(log, "created", at + 1);
  ASSERT_GE(at, 0) << "no instance was made";
  for (const char* step : {"set 0", "text 4", "init", "connect", "deinit", "destroyed",
                           "destroyed"}) {
    at = find(log, step, at + 1);
    EXPECT_GE(at, 0) << "missing or out of order: " << step;
  }
}

TEST_F(HostDriver, SendsTheSimulatedBeatBeforeEachFrame) {
  std::string error;
  ASSERT_TRUE(host.instantiate(32, 24, error)) << error;
  // The beat is replaced before the frame so that this frame's beat info comes from 128 bpm.
  host.beat = BeatSimulation{128, 0};
  ASSERT_TRUE(host.processFrame(makeTestCard(32, 24), 1.5, nullptr));
#ifndef KNT_TEST_MODULE_PATH
  const CFFGLPlugin* plugin = ffglFindInstance(host.instance());
  ASSERT_NE(plugin, nullptr);
  EXPECT_FLOAT_EQ(plugin->GetHostBeatBpm(), 128.0f);
  EXPECT_FLOAT_EQ(plugin->GetHostBarPhase(), host.beat(1.5).barPhase);
  // At 128 bpm, 1.5 s is 3.2 beats. Divided by four beats to a bar, that gives phase 0.8.
  EXPECT_FLOAT_EQ(plugin->GetHostBarPhase(), 0.8f);  // 3.2 beats into the bar
#endif
}

TEST_F(HostDriver, ParametersAndEventsRoundTrip) {
  std::string error;
  ASSERT_TRUE(host.instantiate(32, 24, error)) << error;
  ASSERT_EQ(host.parameterCount(), 6u);
  EXPECT_EQ(host.parameterIndex("Caption"), 4);
  EXPECT_EQ(host.parameterIndex("Nothing"), -1);
  EXPECT_EQ(host.knownValue(0), 150.0f);  // read when the instance was made
  EXPECT_EQ(host.knownText(4), "hello");

  EXPECT_TRUE(host.setParameter(0, 100.0f));
  EXPECT_EQ(host.parameter(0), 100.0f);
  EXPECT_TRUE(host.setTextParameter(4, "xin ch\xC3\xA0o"));
  EXPECT_EQ(host.textParameter(4), "xin ch\xC3\xA0o");
  EXPECT_FALSE(host.setParameter(99, 1.0f));
  EXPECT_FALSE(host.setTextParameter(0, "not text"));

  EXPECT_TRUE(host.collectEvents().empty());
  // Before the events are collected, knownValue(0) still holds the value read at instantiation. It
  // changes to 100 only once the value event is handled.
  ASSERT_TRUE(host.setParameter(3, 1.0f));  // the trigger raises events for 0, 4 and 5
  const std::vector<ParamEventStruct> events = host.collectEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].ParameterNumber, 0u);
  EXPECT_TRUE(events[0].eventFlags & FF_EVENT_FLAG_VALUE);
  EXPECT_EQ(events[1].ParameterNumber, 4u);
  EXPECT_EQ(events[2].ParameterNumber, 5u);
  EXPECT_TRUE(events[2].eventFlags & FF_EVENT_FLAG_VISIBILITY);
  EXPECT_EQ(host.knownValue(0), 100.0f);  // re-read after the value event
  EXPECT_EQ(host.knownText(4), "xin ch\xC3\xA0o");
  // A second collection is empty, so each event is handed out only once.
  EXPECT_TRUE(host.collectEvents().empty());
}

TEST_F(HostDriver, RefusalsLeaveTheHostUsable) {
  std::string error;
  EXPECT_FALSE(host.processFrame(makeTestCard(8, 8), 0, nullptr));  // no instance yet
  EXPECT_FALSE(host.instantiate(0, 48, error));  // the dummy's InitGL refuses width 0
  EXPECT_EQ(host.instance(), nullptr);
  ASSERT_TRUE(host.instantiate(16, 12, error)) << error;
  // A second instance is refused while one exists, and the existing instance stays usable for the
  // frames below.
  EXPECT_FALSE(host.instantiate(16, 12, error));  // one instance at a time
  EXPECT_FALSE(host.processFrame(Image(), 0, nullptr));
  EXPECT_TRUE(host.processFrame(makeTestCard(8, 8), 0, nullptr));  // any input size
  host.deinitialise();
  EXPECT_EQ(host.instance(), nullptr);
  EXPECT_FALSE(host.initialised());

  HeadlessHost other;
  // A failed load fills the error text. The host it leaves behind cannot be initialised.
  EXPECT_FALSE(other.load("/nonexistent/Nothing.so", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(other.initialise(error));
}

}  // namespace
}  // namespace knt
