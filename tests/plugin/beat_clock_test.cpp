#include "plugin/beat_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace knt {
namespace {

// The clocks here run on the time a host sends them, as an offline host's would.
class BeatClockTest : public ::testing::Test {
 protected:
  // Advances the host's time and runs one frame.
  TimeCtx frame(double seconds, const ClockSettings& s = ClockSettings()) {
    now += seconds;
    clock.setHostTime(now);
    double dt;
    TimeCtx t = clock.step(s, dt);
    lastDt = dt;
    return t;
  }
  // A report at the host's present time.
  void report(BeatClock& c, float bpm, float phase) {
    c.setHostTime(now);
    c.setBeatInfo(shared, bpm, phase);
  }

  double now = 100.0;
  SharedBeat shared;
  BeatClock clock;
  double lastDt = 0;
};

TEST_F(BeatClockTest, BarCounterCountsWrapsAndIgnoresBackwardJumps) {
  shared.report(0.9f, now);
  EXPECT_NEAR(shared.beats(), 3.6, 1e-6);
  shared.report(0.95f, now);
  EXPECT_NEAR(shared.beats(), 3.8, 1e-6);
  shared.report(0.02f, now);
  EXPECT_NEAR(shared.beats(), 4.08, 1e-6);
  shared.report(0.97f, now);  // a backward jump over the bar line
  EXPECT_NEAR(shared.beats(), 4.08, 1e-6);
  shared.report(1.3f, now);   // clamped to 1, a forward step of less than half a bar
  EXPECT_NEAR(shared.beats(), 4.08, 1e-6);
  shared.report(0.4f, now);
  shared.report(-0.2f, now);  // clamped to 0
  EXPECT_NEAR(shared.beats(), 4.0, 1e-6);
  // After 30 seconds of silence the counter re-seeds without counting a bar.
  const uint64_t seeds = shared.report(0.8f, now + 31.0).seeds;
  EXPECT_NEAR(shared.beats(), 7.2, 1e-6);
  EXPECT_EQ(shared.report(0.9f, now + 31.1).seeds, seeds);
}

TEST_F(BeatClockTest, TempoReportsOutsideTheOpenRangeAreDropped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct { float bpm, phase; bool accepted; } cases[] = {
      {1.0f, 0.1f, false}, {1000.0f, 0.1f, false}, {nan, 0.1f, false},
      {120.0f, nan, false}, {999.0f, 0.1f, true},
  };
  for (const auto& c : cases) {
    BeatClock fresh;
    report(fresh, c.bpm, c.phase);
    EXPECT_EQ(fresh.hostBpm.load() == c.bpm, c.accepted) << c.bpm;
    EXPECT_EQ(fresh.lastBeatTime.load() == now, c.accepted) << c.bpm;
  }
}

TEST_F(BeatClockTest, HostTempoDrivesBeatsWhileReportsArrive) {
  report(clock, 128.0f, 0.5f);
  TimeCtx t = frame(0.0);
  EXPECT_NEAR(t.beats, 2.0, 1e-9);
  EXPECT_EQ(t.bpm, 128.0);

  // Reports stop: after a second the clock counts on at the last host tempo, from where the
  // host's count stood.
  t = frame(1.5);
  EXPECT_EQ(t.bpm, 128.0);
  EXPECT_NEAR(t.beats, 2.0 + 0.25 * 128.0 / 60.0, 1e-9);  // dt is capped at a quarter second

  // "Sync" on manual ignores the host entirely, even while reports arrive.
  report(clock, 128.0f, 0.5f);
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
  frame(-1.0);  // a clock that went backwards gives no negative step
  EXPECT_EQ(lastDt, 0.0);
  frame(0.1);
  EXPECT_NEAR(lastDt, 0.1, 1e-12);
  clock.forgetLastFrame();
  frame(0.1);
  EXPECT_EQ(lastDt, 0.0);
}

TEST_F(BeatClockTest, RestartRoundsToTheNearestBeat) {
  const struct { double at; double local; } cases[] = {{13.4, 0.4}, {13.5, -0.5}, {12.6, -0.4}};
  for (const auto& c : cases) {
    BeatClock fresh;
    ClockSettings s;
    s.manualBpm = 60;  // one beat per second
    fresh.setHostTime(0);
    double dt;
    fresh.step(s, dt);
    s.beatOffset = static_cast<float>(c.at);
    fresh.restartPending = true;
    TimeCtx t = fresh.step(s, dt);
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

// How a host reports its bar phase: every `reportEvery` seconds, rounded down to a multiple of
// `phaseStep` of a bar (0: as it is), while frames come every `frameEvery` seconds.
struct ReportingHabit {
  const char* name;
  double reportEvery;
  double phaseStep;
  double frameEvery;
};

// One frame as played, beside the host's own position at that moment.
struct PlayedFrame {
  double seconds;  // since the host started
  double beats;    // what the clock played
  double counted;  // what the shared counter held (what a frame played before hosts were followed)
  double truth;    // the host's exact position
};

class HostHabitTest : public BeatClockTest {
 protected:
  // The host plays `bpm` from bar 0 at the present virtual time for `seconds`; a report and a
  // frame due at the same moment come in that order, as hosts send them.
  std::vector<PlayedFrame> play(BeatClock& played, const ReportingHabit& habit, double bpm, double seconds) {
    const double start = now;
    std::vector<PlayedFrame> frames;
    double nextReport = 0, nextFrame = 0;
    while (nextFrame <= seconds) {
      if (nextReport <= nextFrame) {
        now = start + nextReport;
        const double bars = nextReport * bpm / 240.0;
        double phase = bars - std::floor(bars);
        if (habit.phaseStep > 0) phase = std::floor(phase / habit.phaseStep + 1e-9) * habit.phaseStep;
        report(played, static_cast<float>(bpm), static_cast<float>(phase));
        nextReport += habit.reportEvery;
      } else {
        now = start + nextFrame;
        played.setHostTime(now);
        double dt;
        const TimeCtx t = played.step(ClockSettings(), dt);
        frames.push_back({nextFrame, t.beats, shared.beats(), nextFrame * bpm / 60.0});
        nextFrame += habit.frameEvery;
      }
    }
    return frames;
  }
};

TEST_F(HostHabitTest, BeatsMoveOnBetweenReportsAndNeverBack) {
  // 128 bpm: a quarter-bar step lasts 0.47 s, some 28 frames at 60 fps.
  const double bpm = 128;
  const struct {
    ReportingHabit habit;
    double settledAfter;  // seconds after which the played beats are held to the bounds below
    double maxLag;        // beats the played position may trail or lead the host's
  } rows[] = {
      {{"every 23 ms", 0.023, 0.0, 1.0 / 60}, 0.1, 0.01},
      {{"quarter-bar steps every 23 ms", 0.023, 0.25, 1.0 / 60}, 1.5, 0.06},  // 23 ms is 0.05 beat
      {{"quarter-bar steps every 23 ms, 144 fps", 0.023, 0.25, 1.0 / 144}, 1.5, 0.06},
      {{"eighth-bar steps every 10 ms", 0.010, 0.125, 1.0 / 60}, 1.0, 0.03},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.habit.name);
    BeatClock fresh;  // the only member of the counter: the last row's left it, so it starts afresh
    const std::vector<PlayedFrame> frames = play(fresh, row.habit, bpm, 8.0);
    int stillFrames = 0, backwards = 0;
    double worstLag = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
      const double moved = frames[i].beats - frames[i - 1].beats;
      if (moved < 0) ++backwards;
      if (frames[i].seconds < row.settledAfter) continue;
      if (moved <= 0) ++stillFrames;
      worstLag = std::max(worstLag, std::fabs(frames[i].beats - frames[i].truth));
    }
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(stillFrames, 0);
    EXPECT_LE(worstLag, row.maxLag);
  }
}

TEST_F(HostHabitTest, AHostReportingEveryFrameIsPlayedAsItReports) {
  // The host's reports, taken as they stand, within 1e-6 beats, through bar wraps and at frame
  // rates from 24 to 240 fps.
  for (double fps : {24.0, 60.0, 240.0}) {
    SCOPED_TRACE(fps);
    BeatClock fresh;
    const ReportingHabit everyFrame{"every frame", 1.0 / fps, 0.0, 1.0 / fps};
    double worst = 0;
    for (const PlayedFrame& f : play(fresh, everyFrame, 128, 6.0)) worst = std::max(worst, std::fabs(f.beats - f.counted));
    EXPECT_LE(worst, 1e-6);
  }
}

TEST_F(HostHabitTest, AStoppedTransportIsRunOnByOneStepAtMost) {
  // The host stops at beat 4 and goes on reporting that phase: the played beats stop within
  // one quarter-bar step (plus 50 ms at the tempo) and then stand still.
  const ReportingHabit quarters{"quarter-bar steps", 0.023, 0.25, 1.0 / 60};
  play(clock, quarters, 120, 2.1);
  ASSERT_EQ(shared.beats(), 4.0);
  double played = 0, before = 0;
  for (int i = 0; i < 120; ++i) {
    if (i % 2 == 0) report(clock, 120.0f, 0.0f);
    before = played;
    played = frame(1.0 / 60).beats;
  }
  EXPECT_LE(played, 4.0 + 1.0 + 0.05 * 2.0 + 1e-9);
  EXPECT_EQ(played, before);
}

TEST_F(HostHabitTest, SmallStepsBackAreWaitedForAndJumpsAreTaken) {
  double dt;
  auto frameAfterReport = [&](float phase) {
    report(clock, 120.0f, phase);
    const double beats = clock.step(ClockSettings(), dt).beats;
    now += 1.0 / 60;
    return beats;
  };
  double played = 0;
  for (int i = 0; i <= 36; ++i) played = frameAfterReport(static_cast<float>(i / 120.0));  // phase 0.3
  EXPECT_NEAR(played, 1.2, 1e-6);
  // The host goes back a little and holds there: the played beats never go back, and stop
  // 50 ms' worth (0.1 beat) ahead of the host, until the host has caught up.
  for (int i = 0; i < 30; ++i) {
    const double next = frameAfterReport(0.28f);
    EXPECT_GE(next, played);
    played = next;
  }
  EXPECT_NEAR(played, 4 * 0.28 + 0.1, 1e-6);
  // A jump of the host's own of more than a beat (here 1.3 beats back) is taken at once.
  EXPECT_NEAR(frameAfterReport(0.05f), 0.2, 1e-6);
}

// A live set: the host reports its phase with every frame at 60 fps and 128 bpm. The count
// never goes back and never jumps when "Sync" is switched either way or when the reports stop
// and come back; once the host is followed again the motion is back on its bar phase within a
// bar.
TEST_F(BeatClockTest, SwitchingTheSourceCarriesOnFromTheSamePlace) {
  const double bpm = 128, step = 1.0 / 60;
  double hostSeconds = 0;  // the host's transport: its bar phase is hostSeconds * bpm / 240
  ClockSettings s;
  s.manualBpm = 120;
  double previous = -1, worstStep = 0;
  int backwards = 0;
  auto play = [&](double seconds, bool reports) {
    for (double end = hostSeconds + seconds; hostSeconds < end - 1e-9;) {
      hostSeconds += step;
      now += step;
      if (reports) {
        const double bars = hostSeconds * bpm / 240.0;
        report(clock, static_cast<float>(bpm), static_cast<float>(bars - std::floor(bars)));
      }
      double dt;
      clock.setHostTime(now);
      const double beats = clock.step(s, dt).beats;
      if (previous >= 0) {
        if (beats < previous) ++backwards;
        worstStep = std::max(worstStep, beats - previous);
      }
      previous = beats;
    }
  };
  // The bar phase of the played beats against the host's, in beats (-2..2).
  auto offBar = [&] {
    const double d = std::fmod(previous - hostSeconds * bpm / 60.0, 4.0);
    return d > 2 ? d - 4 : d < -2 ? d + 4 : d;
  };

  const struct {
    const char* change;
    float sync;
    bool reports;
    double seconds;
    bool onHostBar;  // at the end the played beats are on the host's bar phase
  } set[] = {
      {"host tempo for a minute", 0, true, 60, true},
      {"to Manual BPM", 1, true, 10.3, false},
      {"back to the host's tempo", 0, true, 5, true},
      {"reports stop for two minutes", 0, false, 120, false},
      {"reports come back", 0, true, 5, true},
  };
  for (const auto& part : set) {
    SCOPED_TRACE(part.change);
    s.syncMode = part.sync;
    worstStep = 0;
    play(part.seconds, part.reports);
    EXPECT_EQ(backwards, 0);
    // Never faster than twice the faster tempo, per frame.
    EXPECT_LE(worstStep, 2.0 * bpm / 60.0 * step + 1e-9);
    if (part.onHostBar) {
      EXPECT_NEAR(offBar(), 0.0, 1e-6);
    }
  }
  // 60 s at 128 bpm, 10.3 s at 120, then 130 s at 128 but for the second in which the clock
  // waited for a late report: nothing was lost (before, the count fell back to the host's, or
  // to the clock's own that had stood still while the host was followed).
  EXPECT_GT(previous, 128.0 + 20.6 + 129.0 * bpm / 60.0 - 2.0);
}

TEST_F(BeatClockTest, AHostTimeThatGoesBackDoesNotHoldTheMotion) {
  // An hour into the set the host restarts its transport (time 3600 s -> 0) and sends no more
  // reports: the motion counts on at the host's last tempo from the first frame.
  now = 3600;
  frame(0.0);
  report(clock, 120.0f, 0.5f);
  const double before = frame(1.0 / 60).beats;
  now = 0;
  double last = frame(0.0).beats;
  EXPECT_GE(last, before);
  for (int i = 0; i < 60; ++i) {
    const double next = frame(1.0 / 60).beats;
    EXPECT_NEAR(next - last, 2.0 / 60, 1e-9) << "frame " << i;
    last = next;
  }
}

TEST_F(BeatClockTest, InstancesShareOneBarCountWhileAnyOfThemLives) {
  auto a = std::make_unique<BeatClock>();
  auto b = std::make_unique<BeatClock>();
  for (float p : {0.8f, 0.9f, 0.1f, 0.3f}) {
    report(*a, 120.0f, p);
    report(*b, 120.0f, p);
  }
  EXPECT_NEAR(shared.beats(), 4.0 * 1.3, 1e-6);
  b.reset();  // one instance goes: the count goes on
  report(*a, 120.0f, 0.4f);
  EXPECT_NEAR(shared.beats(), 4.0 * 1.4, 1e-6);
  a.reset();  // the last one goes: the next counts from bar 0, as in a host that just started
  BeatClock next;
  report(next, 120.0f, 0.4f);
  EXPECT_NEAR(shared.beats(), 4.0 * 0.4, 1e-6);
}

TEST_F(BeatClockTest, HostTimesThatJumpAreNewStartsOrStallsAndNeverANumberThatIsNot) {
  const double before = wallSeconds();
  EXPECT_GE(clock.now(), before);  // until the host sends a time, the clock is the machine's
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_FALSE(clock.setHostTime(bad));
  EXPECT_GE(clock.now(), before);

  // Frames at host times that go back, leap by hours and back, reach the ends of the doubles,
  // with the host reporting its beat before each, following it or not.
  const double times[] = {0.0, 1.0 / 60, 2.0 / 60, -5.0, -5.0 + 1.0 / 60, 36000.0, 36000.0 + 1.0 / 60, 3.0,
                          1e300, -1e300, 1.7e308, 0.0, 1.0 / 60};
  for (float sync : {0.0f, 1.0f}) {
    BeatClock c;
    ClockSettings s;
    s.syncMode = sync;
    float phase = 0;
    for (double t : times) {
      ASSERT_TRUE(c.setHostTime(t));
      EXPECT_EQ(c.now(), t);
      c.setBeatInfo(shared, 128.0f, phase += 0.01f);
      double dt = -1;
      const TimeCtx ctx = c.step(s, dt);
      EXPECT_GE(dt, 0.0) << t;
      EXPECT_LE(dt, 0.25) << t;
      for (double v : {ctx.beats, ctx.localBeats, ctx.seconds, ctx.bpm}) EXPECT_TRUE(std::isfinite(v)) << t;
    }
  }
}

}  // namespace
}  // namespace knt
