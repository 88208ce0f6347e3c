// The beat grid as pure functions: refining a tracker's beats, the tempo octave, the bar
// phase, and the position a host would report.
#include "audio/beat_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/beat_material.h"

namespace knt {
namespace {

// A tracker's report of `truth`: each beat moved by up to `jitter` seconds (repeatably).
std::vector<double> jittered(const std::vector<double>& truth, double jitter, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> offset(-jitter, jitter);
  std::vector<double> out;
  for (double t : truth) out.push_back(t + offset(random));
  return out;
}

// Onsets of equal strength at `times`.
Onsets onsetsAt(const std::vector<double>& times, float strength = 1) {
  return [times, strength](double seconds, double halfWidth) {
    for (double t : times)
      if (std::fabs(t - seconds) <= halfWidth) return strength;
    return 0.0f;
  };
}

std::vector<double> between(const std::vector<double>& beats, double from, double to) {
  std::vector<double> out;
  for (double t : beats)
    if (t >= from && t <= to) out.push_back(t);
  return out;
}

struct GridCase {
  std::string name;
  std::vector<double> truth;    // the song's beats
  std::vector<double> tracked;  // what the tracker reported
  double soundStart, soundEnd;
  double maxError;  // seconds any beat of the grid may be off
};

std::vector<GridCase> gridCases() {
  std::vector<GridCase> cases;
  const std::vector<double> steady = beatTimes(120, 0.25, 30);
  cases.push_back({"steady, jittered by 15 ms", steady, jittered(steady, 0.015), 0.25, 30, 0.012});

  // The tracker starts late and misses or doubles a few beats; the grid still has them all.
  std::vector<double> patchy;
  for (size_t i = 6; i < steady.size(); ++i) {
    if (i % 9 == 0) continue;                                      // missed
    patchy.push_back(steady[i]);
    if (i % 13 == 0) patchy.push_back(steady[i] + 0.19);           // a stray beat
  }
  cases.push_back({"late, missed and stray beats", steady, jittered(patchy, 0.01), 0.25, 30, 0.012});

  // 120 bpm, then 128 from 12 s. The tracker keeps the old tempo for 7.5 s after the change
  // and follows the new tempo from then on. The two tempos meet every 7.5 s, at 12 s and at
  // 19.5 s: the onsets tell which meeting is the change.
  const std::vector<double> change = beatTimes(120, 1, 30, 12, 128);
  std::vector<double> lagging;
  for (double t : change)
    if (t < 12 || t > 19.6) lagging.push_back(t);
  for (int k = 1; k <= 15; ++k) lagging.push_back(12 + 0.5 * k);
  cases.push_back({"120 then 128, the tracker lagging", change, jittered(lagging, 0.008), 1, 30, 0.015});

  // Music from 1.3 s; the tracker's first beats are guesses, off by 100 and 180 ms.
  const std::vector<double> late = beatTimes(128, 1.3, 20);
  std::vector<double> guessing = {1.866, 2.42};
  for (double t : late)
    if (t > 3) guessing.push_back(t);
  cases.push_back({"after 1.3 s of silence, wrong first guesses", late, jittered(guessing, 0.008), 1.3, 20, 0.012});

  // A drummer speeding up from 100 to 110 bpm over a minute.
  std::vector<double> drift;
  for (double t = 0.5; t < 60; t += 60.0 / (100 + t / 6)) drift.push_back(t);
  cases.push_back({"tempo drifting 100 to 110", drift, jittered(drift, 0.01), 0.5, 60, 0.03});

  const std::vector<double> fast = beatTimes(174, 0.1, 15);
  cases.push_back({"174 bpm", fast, jittered(fast, 0.01), 0.1, 15, 0.012});
  return cases;
}

TEST(BeatGrid, FitsEveryBeatOfTheSong) {
  for (const GridCase& c : gridCases()) {
    const std::vector<double> grid = fitBeatGrid(c.tracked, c.soundStart, c.soundEnd, onsetsAt(c.truth));
    ASSERT_EQ(grid.size(), c.truth.size()) << c.name;
    for (size_t i = 0; i < grid.size(); ++i)
      EXPECT_NEAR(grid[i], c.truth[i], c.maxError) << c.name << ", beat " << i;
  }
}

TEST(BeatGrid, FindsNothingWithoutASteadyRun) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> anywhere(0, 30);
  std::vector<double> scattered;
  for (int i = 0; i < 60; ++i) scattered.push_back(anywhere(random));
  const Onsets none = onsetsAt({});
  EXPECT_TRUE(fitBeatGrid(scattered, 0, 30, none).empty());
  EXPECT_TRUE(fitBeatGrid(beatTimes(120, 1, 4.4), 0, 30, none).empty());    // seven beats
  EXPECT_TRUE(fitBeatGrid(beatTimes(240, 1, 3.5), 0, 30, none).empty());    // ten beats in 2.5 s
  EXPECT_TRUE(fitBeatGrid({}, 0, 30, none).empty());
  EXPECT_EQ(fitBeatGrid(beatTimes(120, 1, 5.1), 1, 5.1, none).size(), 9u);  // eight beats over 4 s
}

TEST(BeatGrid, KeepsOneTempoOctaveWhenTheTrackerSwitches) {
  // The tracker hears twice or half the song's tempo for about seven seconds, then settles on
  // the song's own.
  struct Case {
    double songBpm, firstHeardBpm;
  };
  for (const Case& c : {Case{70, 140}, Case{174, 87}}) {
    const std::vector<double> song = beatTimes(c.songBpm, 0.5, 30);
    std::vector<double> tracked;
    for (double t : beatTimes(c.firstHeardBpm, 0.5, 8.7))
      if (t > 1.7) tracked.push_back(t);
    for (double t : song)
      if (t > 9.5) tracked.push_back(t);
    const std::vector<double> grid = fitBeatGrid(jittered(tracked, 0.008), 0.5, 30, onsetsAt(song));
    ASSERT_EQ(grid.size(), song.size()) << c.songBpm;
    for (size_t i = 0; i < grid.size(); ++i) EXPECT_NEAR(grid[i], song[i], 0.015) << c.songBpm << ", beat " << i;
  }
}

TEST(BeatGrid, MovesBeatsOnTheOffBeatOntoTheBass) {
  const std::vector<double> kicks = beatTimes(128, 0.5, 20);
  std::vector<double> offBeat;
  for (size_t i = 0; i + 1 < kicks.size(); ++i) offBeat.push_back((kicks[i] + kicks[i + 1]) / 2);
  // Beats on the kicks stay, whatever else is there.
  EXPECT_EQ(ontoTheBass(kicks, onsetsAt(kicks)), kicks);
  // Beats between the kicks move back onto them.
  const std::vector<double> moved = ontoTheBass(offBeat, onsetsAt(kicks));
  ASSERT_EQ(moved.size(), offBeat.size());
  for (size_t i = 0; i < moved.size(); ++i) EXPECT_NEAR(moved[i], kicks[i], 1e-9);
  // A bass line on the off-beat as strong as the kicks, or twice as strong, is no reason.
  const Onsets kicksAndBass = [&](double t, double w) {
    return std::max(onsetsAt(kicks)(t, w), onsetsAt(offBeat, 2)(t, w));
  };
  EXPECT_EQ(ontoTheBass(kicks, kicksAndBass), kicks);
  // No bass at all: nothing moves.
  EXPECT_EQ(ontoTheBass(offBeat, onsetsAt({})), offBeat);
}

TEST(BeatGrid, KeepsInStepThroughABreak) {
  // 124 bpm; through a breakdown of eight bars only hats play, between the beats, and the
  // tracker follows them (or, in the second case, reports nothing at all); then the drums
  // come back. Kicks are strong onsets, hats weak ones.
  const std::vector<double> song = beatTimes(124, 0.5, 50);
  const double breakFrom = song[32], breakTo = song[64];
  std::vector<double> kicks, hats;
  for (size_t i = 0; i + 1 < song.size(); ++i) {
    (song[i] >= breakFrom && song[i] < breakTo ? hats : kicks).push_back(song[i]);
    hats.push_back((song[i] + song[i + 1]) / 2);
  }
  const Onsets heard = [&](double t, double w) { return std::max(onsetsAt(kicks, 1)(t, w), onsetsAt(hats, 0.2f)(t, w)); };
  std::vector<double> onHats, silent;
  for (size_t i = 0; i < song.size(); ++i) {
    const bool inBreak = song[i] >= breakFrom && song[i] < breakTo;
    onHats.push_back(inBreak ? song[i] + 60.0 / 248 : song[i]);
    if (!inBreak) silent.push_back(song[i]);
  }
  for (const std::vector<double>& tracked : {onHats, silent}) {
    const std::vector<double> grid = fitBeatGrid(jittered(tracked, 0.008), 0.5, 50, heard);
    ASSERT_EQ(grid.size(), song.size());
    for (size_t i = 0; i < grid.size(); ++i) EXPECT_NEAR(grid[i], song[i], 0.02) << "beat " << i;
  }
}

TEST(BeatGrid, DoublesTheTempoFromHalfBeats) {
  const std::vector<double> half = beatTimes(87, 0.2, 20);
  const std::vector<double> grid = fitBeatGrid(withHalfBeats(jittered(half, 0.01)), 0.2, 20, onsetsAt({}));
  EXPECT_NEAR(gridTempo(grid), 174, 0.3);
  EXPECT_NEAR(grid.front(), 0.2, 0.012);

  struct Case {
    std::vector<float> on, halfway;
    bool halved;
  };
  const Case cases[] = {
      {{1, 1, 0.9, 1}, {0.9, 1, 1, 0.8}, true},     // a kick on every half beat
      {{1, 1, 1, 1}, {0.1, 0.05, 0.2, 0.1}, false},  // hats only between the beats
      {{1, 1, 1, 1}, {0.6, 0.5, 0.6, 0.4}, true},    // at half the strength, still beats
      {{0, 0, 0}, {0, 0}, false},                    // nothing to judge by
      {{}, {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(halfwayAsStrong(c.on, c.halfway), c.halved);
}

TEST(BeatGrid, TempoAndConfidence) {
  const std::vector<double> steady = beatTimes(128, 0, 20);
  EXPECT_NEAR(gridTempo(steady), 128, 1e-9);
  EXPECT_NEAR(gridTempo(beatTimes(120, 0, 30, 10, 128)), 128, 1e-9);  // the longer part
  EXPECT_EQ(gridTempo({1.0}), 0);

  EXPECT_DOUBLE_EQ(gridConfidence(steady, jittered(steady, 0.02)), 1.0);
  // The tracker heard only every other beat of the grid's span: half of them agree.
  std::vector<double> everyOther;
  for (size_t i = 0; i < steady.size(); i += 2) everyOther.push_back(steady[i]);
  EXPECT_NEAR(gridConfidence(steady, everyOther), 0.5, 0.03);
  // Beats the grid has before and after the tracker's span do not count against it.
  EXPECT_DOUBLE_EQ(gridConfidence(steady, between(steady, 5, 15)), 1.0);
  // Stray beats of the tracker count against it.
  std::vector<double> strays = steady;
  for (size_t i = 0; i < steady.size(); i += 4) strays.push_back(steady[i] + 0.2);
  EXPECT_NEAR(gridConfidence(steady, strays), 0.8, 0.01);
  EXPECT_EQ(gridConfidence({}, steady), 0);
  EXPECT_EQ(gridConfidence(steady, {}), 0);
}

TEST(BeatGrid, PositionFollowsTheLocalTempoAndTheBar) {
  BeatGrid grid;
  grid.beats = {1.0, 1.5, 2.0, 2.5, 3.0, 3.4, 3.8};  // 120 bpm, then 150 from 3 s
  grid.downbeat = 1;
  struct Case {
    double seconds, beat, bpm, barPhase;
  };
  const Case cases[] = {
      {1.0, 0, 120, 3},     // before the first bar start: the last beat of a bar
      {1.5, 1, 120, 0},     // beat 1
      {1.75, 1.5, 120, 0.5},
      {2.99, 3.98, 120, 2.98},
      {3.2, 4.5, 150, 3.5},
      {3.8, 6, 150, 1},
      {4.2, 7, 150, 2},     // after the last beat, at the last tempo
      {0.5, -1, 120, 2},    // before the first, at the first tempo
      {-1.0, -4, 120, 3},
  };
  for (const Case& c : cases) {
    const GridPosition p = gridPosition(grid, c.seconds);
    EXPECT_NEAR(p.beat, c.beat, 1e-9) << c.seconds;
    EXPECT_NEAR(p.bpm, c.bpm, 1e-9) << c.seconds;
    EXPECT_NEAR(p.barPhase, c.barPhase, 1e-9) << c.seconds;
  }
  const GridPosition none = gridPosition(BeatGrid{{2.0}, 0, {}}, 3);
  EXPECT_EQ(none.bpm, 0);
  EXPECT_EQ(none.barPhase, 0);
}

}  // namespace
}  // namespace knt
