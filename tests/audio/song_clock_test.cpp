// What the simulated host reports while it plays a song's beat grid: the local tempo and the
// bar phase between the beats, from where the clip begins in the song, and the same grid at a
// tempo given on the command line.
#include "audio/song_clock.h"

#include <gtest/gtest.h>

#include "audio/beat_analysis.h"
#include "tests/support/beat_material.h"

namespace knt {
namespace {

// Beats every 0.5 s (120 bpm) from 0.5 s to 4.5 s, then every 0.46875 s (128 bpm) until 8 s;
// the second beat, at 1 s, starts the bars.
BeatGrid tempoChange() {
  BeatGrid grid;
  grid.beats = beatTimes(120, 0.5, 8, 4.5, 128);
  grid.downbeat = 1;
  return grid;
}

TEST(SongClock, ReportsTheLocalTempoAndTheBarPhaseBetweenTheBeats) {
  struct Case {
    double start, seconds;  // where the clip begins in the song, and the moment of the clip
    float bpm, barPhase;
    const char* what;
  };
  const Case cases[] = {
      {0, 0.75, 120, 0.875f, "halfway through the last beat of a bar"},
      {0, 3.0, 120, 0.0f, "on a bar line"},
      {0, 5.203125, 128, 0.125f, "half a beat into a bar after the tempo change"},
      {3, 2.203125, 128, 0.125f, "the same moment of the song, the clip begun 3 s in"},
      {0, 0.0, 120, 0.5f, "before the first beat, extrapolated"},
      {0, 20.0, 128, 0.0166667f, "after the last beat, extrapolated"},
  };
  for (const Case& c : cases) {
    const SongClock clock{tempoChange(), c.start};
    const BeatReport info = clock.report(c.seconds);
    EXPECT_FLOAT_EQ(info.bpm, c.bpm) << c.what;
    EXPECT_NEAR(info.barPhase, c.barPhase, 1e-5) << c.what;
  }
}

TEST(SongClock, CountsBeatsAsTheHostsBarCounterDoes) {
  // The clip begins at 0.75 s, three and a half beats into a bar: the counter starts there.
  const SongClock clock{tempoChange(), 0.75};
  EXPECT_DOUBLE_EQ(clock.countedBeats(0), 3.5);
  EXPECT_DOUBLE_EQ(clock.countedBeats(0.5), 4.5);
  EXPECT_DOUBLE_EQ(clock.countedBeats(4.453125), 12.5);  // across the tempo change
  // Nine beats on from there take the rest of the 120 bpm beats and 1.5 at 128 bpm.
  EXPECT_DOUBLE_EQ(clock.secondsAfter(9), 4.453125);
  EXPECT_DOUBLE_EQ(clock.secondsAfter(0), 0);
}

TEST(SongClock, AGivenTempoKeepsTheBarStartNearestTheClip) {
  // Bars start at 1, 3, 4.96875 and 6.84375 s; the clip begins at 5.5 s.
  const SongClock clock{withTempo(tempoChange(), 100, 5.5, 10), 5.5};
  const BeatReport barLine = clock.report(4.96875 - 5.5);
  EXPECT_FLOAT_EQ(barLine.bpm, 100);
  EXPECT_NEAR(barLine.barPhase, 0, 1e-6);
  EXPECT_NEAR(clock.report(0).barPhase, (0.53125 / 0.6) / 4, 1e-6);
  EXPECT_NEAR(clock.report(4.96875 + 0.6 * 6 - 5.5).barPhase, 0.5, 1e-6);  // beat 3 of the next bar
  // The grid reaches over the whole song, from its start.
  EXPECT_FLOAT_EQ((SongClock{withTempo(tempoChange(), 100, 5.5, 10), 0}.report(0).bpm), 100);
}

TEST(SongClock, DownbeatPicksTheBeatThatStartsTheBars) {
  BeatGrid grid = tempoChange();
  ASSERT_TRUE(startBarsOn(grid, 7));  // beat 7 is at 3.5 s
  EXPECT_NEAR((SongClock{grid, 3.5}.report(0).barPhase), 0, 1e-6);
  EXPECT_NEAR((SongClock{grid, 1.5}.report(0).barPhase), 0, 1e-6);  // beat 3, a bar before
  // A downbeat past the last beat leaves the grid as it was.
  EXPECT_FALSE(startBarsOn(grid, 17));
  EXPECT_EQ(grid.downbeat, 2);
}

}  // namespace
}  // namespace knt
