// Music understanding on songs made in code with known truth: the tempo octave, the bars, the
// steadiness of the grid through a breakdown, and sounds that have no beat at all. The songs'
// samples go to the tracker as ffmpeg would feed them, without a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/beat_material.h"
#include "tools/beat_analysis.h"
#include "tools/beat_tracker.h"

namespace knt {
namespace {

constexpr int RATE = BeatTracker::SAMPLE_RATE;

BeatAnalysis analyse(const std::vector<float>& samples, const BeatOptions& options = {}) {
  BeatTracker tracker;
  for (size_t i = 0; i < samples.size(); i += 8192) tracker.feed(samples.data() + i, std::min<size_t>(8192, samples.size() - i));
  return analyzeBeats(tracker.finish(), options);
}

std::vector<double> downbeatsOf(const BeatGrid& grid) {
  std::vector<double> out;
  for (size_t i = size_t(grid.downbeat); i < grid.beats.size(); i += 4) out.push_back(grid.beats[i]);
  return out;
}

TEST(Music, MadeSongs) {
  for (MadeSong song : madeSongs()) {
    makeSong(song, RATE);
    const BeatAnalysis a = analyse(song.samples);
    const double beatsF = fMeasure(a.grid.beats, song.beats), barsF = fMeasure(downbeatsOf(a.grid), song.downbeats);
    std::printf("%-28s bpm %7.2f beats F %.3f bars F %.3f downbeat %d\n", song.name.c_str(), a.bpm, beatsF, barsF,
                a.grid.downbeat);
    EXPECT_NEAR(a.bpm, song.parts.back().bpm, song.parts.back().bpm * 0.02) << song.name;
    EXPECT_GE(beatsF, 0.95) << song.name;
    EXPECT_GE(barsF, 0.9) << song.name;
  }
}

TEST(Music, SoundsWithoutABeat) {
  const std::vector<std::vector<float>> sounds = {heldTone(RATE, 20), whiteNoise(RATE, 20)};
  for (const std::vector<float>& sound : sounds) {
    try {
      const BeatAnalysis a = analyse(sound);
      ADD_FAILURE() << "a beat at " << a.bpm << " bpm";
    } catch (const NoBeatError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("no steady beat found", 0), 0u) << e.what();
    }
  }
}

TEST(Music, TheTempoRangeChoosesTheOctave) {
  MadeSong song = madeSongs()[1];  // half-time at 87
  makeSong(song, RATE);
  EXPECT_NEAR(analyse(song.samples, {150, 200}).bpm, 174, 1);
  EXPECT_NEAR(analyse(song.samples, {60, 100}).bpm, 87, 0.5);
}

}  // namespace
}  // namespace knt
