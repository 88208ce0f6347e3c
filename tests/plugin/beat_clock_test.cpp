#include "plugin/beat_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace knt {
namespace {

double g_now = 0;
double virtualNow() { return g_now; }

class BeatClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 100.0;
    setVirtualClock(virtualNow);
    shared.reset();
  }
  void TearDown() override { setVirtualClock(nullptr); }

  // Advances virtual time and runs one frame.
  TimeCtx frame(double seconds, const ClockSettings& s = ClockSettings()) {
    g_now += seconds;
    double dt;
    TimeCtx t = clock.step(shared, s, dt);
    lastDt = dt;
    return t;
  }

  SharedBeat shared;
  BeatClock clock;
  double lastDt = 0;
};

TEST_F(BeatClockTest, BarCounterCountsWrapsAndIgnoresBackwardJumps) {
  shared.report(0.9f, g_now);
  EXPECT_NEAR(shared.beats(), 3.6, 1e-6);
  shared.report(0.95f, g_now);
  EXPECT_NEAR(shared.beats(), 3.8, 1e-6);
  shared.report(0.02f, g_now);
  EXPECT_NEAR(shared.beats(), 4.08, 1e-6);
  shared.report(0.97f, g_now);  // a backward jump over the bar line
  EXPECT_NEAR(shared.beats(), 4.08, 1e-6);
  shared.report(1.3f, g_now);   // clamped to 1, a forward step of less than half a bar
  EXPECT_NEAR(shared.beats(), 4.08, 1e-6);
  shared.report(0.4f, g_now);
  shared.report(-0.2f, g_now);  // clamped to 0
  EXPECT_NEAR(shared.beats(), 4.0, 1e-6);
  // After 30 seconds of silence the counter re-seeds without counting a bar.
  shared.report(0.8f, g_now + 31.0);
  EXPECT_NEAR(shared.beats(), 7.2, 1e-6);
}

TEST_F(BeatClockTest, TempoReportsOutsideTheOpenRangeAreDropped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct { float bpm, phase; bool accepted; } cases[] = {
      {1.0f, 0.1f, false}, {1000.0f, 0.1f, false}, {nan, 0.1f, false},
      {120.0f, nan, false}, {999.0f, 0.1f, true},
  };
  for (const auto& c : cases) {
    BeatClock fresh;
    fresh.setBeatInfo(shared, c.bpm, c.phase);
    EXPECT_EQ(fresh.hostBpm.load() == c.bpm, c.accepted) << c.bpm;
    EXPECT_EQ(fresh.lastBeatWall.load() >= 0, c.accepted) << c.bpm;
  }
}

TEST_F(BeatClockTest, HostTempoDrivesBeatsWhileReportsArrive) {
  frame(0.0);
  clock.setBeatInfo(shared, 128.0f, 0.5f);
  TimeCtx t = frame(0.1);
  EXPECT_NEAR(t.beats, 2.0, 1e-9);
  EXPECT_EQ(t.bpm, 128.0);

  // Reports stop: after a second the internal counter runs at the last host tempo.
  t = frame(1.5);
  EXPECT_EQ(t.bpm, 128.0);
  EXPECT_NEAR(t.beats, 0.25 * 128.0 / 60.0, 1e-9);  // dt is capped at a quarter second

  // "Sync" on manual ignores the host entirely, even while reports arrive.
  clock.setBeatInfo(shared, 128.0f, 0.5f);
  ClockSettings manual;
  manual.syncMode = 1;
  manual.manualBpm = 90;
  t = frame(0.1, manual);
  EXPECT_EQ(t.bpm, 90.0);
}

TEST_F(BeatClockTest, WithoutAnyReportTheManualTempoIsUsed) {
  ClockSettings s;
  s.manualBpm = 120;
  s.speedIndex = 4;  // x4
  s.beatOffset = 0.5f;
  frame(0.0, s);
  TimeCtx t;
  for (int i = 0; i < 10; ++i) t = frame(0.1, s);
  EXPECT_NEAR(t.beats, 0.5 + 8.0, 1e-9);  // x4 at 120 bpm: 8 beats per second
  EXPECT_NEAR(t.seconds, 1.0, 1e-9);
  EXPECT_EQ(t.intensity, 1.0f);
}

TEST_F(BeatClockTest, FrameStepIsCappedAndStartsAtZero) {
  frame(5.0);
  EXPECT_EQ(lastDt, 0.0);  // first frame
  frame(2.0);
  EXPECT_EQ(lastDt, 0.25);
  g_now -= 1.0;  // a clock that went backwards gives no negative step
  frame(0.0);
  EXPECT_EQ(lastDt, 0.0);
}

TEST_F(BeatClockTest, RestartRoundsToTheNearestBeat) {
  const struct { double at; double local; } cases[] = {{13.4, 0.4}, {13.5, -0.5}, {12.6, -0.4}};
  for (const auto& c : cases) {
    BeatClock fresh;
    ClockSettings s;
    s.manualBpm = 60;  // one beat per second
    g_now = 0;
    double dt;
    fresh.step(shared, s, dt);
    s.beatOffset = static_cast<float>(c.at);
    fresh.restartPending = true;
    TimeCtx t = fresh.step(shared, s, dt);
    EXPECT_NEAR(t.localBeats, c.local, 1e-6) << c.at;
    EXPECT_FALSE(fresh.restartPending.load());
  }
}

TEST_F(BeatClockTest, FreezeHoldsTimeAndResumesFromThePresent) {
  ClockSettings s;
  s.manualBpm = 60;
  frame(0.0, s);
  frame(0.2, s);
  s.freeze = 1;
  const TimeCtx held = frame(0.2, s);
  const TimeCtx later = frame(0.2, s);
  EXPECT_EQ(later.beats, held.beats);
  EXPECT_EQ(later.localBeats, held.localBeats);
  EXPECT_EQ(later.seconds, held.seconds);
  s.freeze = 0;
  const TimeCtx resumed = frame(0.2, s);
  EXPECT_NEAR(resumed.beats, 0.8, 1e-9);   // the source kept running while frozen
  EXPECT_NEAR(resumed.seconds, 0.4, 1e-9); // running time did not
}

TEST_F(BeatClockTest, InstancesShareOneBarCount) {
  BeatClock a, b;
  const float phases[] = {0.8f, 0.9f, 0.1f, 0.3f};
  for (float p : phases) {
    a.setBeatInfo(g_beat, 120.0f, p);
    b.setBeatInfo(g_beat, 120.0f, p);
  }
  EXPECT_NEAR(g_beat.beats(), 4.0 * 1.3, 1e-6);
  g_beat.reset();
}

}  // namespace
}  // namespace knt
