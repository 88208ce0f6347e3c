// Music understanding on songs made in code with known truth: the tempo octave, the bars, the
// steadiness of the grid through a breakdown, and sounds that have no beat at all. The songs'
// samples go to the tracker as ffmpeg would feed them, without a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/beat_material.h"
#include "audio/beat_analysis.h"
#include "audio/beat_tracker.h"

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
  for (size_t i : barStarts(grid)) out.push_back(grid.beats[i]);
  return out;
}

std::vector<double> within(const std::vector<double>& times, double from, double to) {
  std::vector<double> out;
  for (double t : times)
    if (t >= from && t < to) out.push_back(t);
  return out;
}

// Every part of every song, its breakdown and its intro without drums included, has its
// beats and its bars, at the tempo a listener hears; the tempo map has each tempo, and a
// section starts where each part of another label starts (a tempo change or a short bar alone
// is no new section), labelled as the part should read.
TEST(Music, MadeSongs) {
  for (MadeSong song : madeSongs()) {
    makeSong(song, RATE);
    const BeatAnalysis a = analyse(song.samples);
    EXPECT_NEAR(a.bpm, song.parts.back().bpm, song.parts.back().bpm * 0.01) << song.name;
    EXPECT_EQ(a.partNote, "") << song.name;  // intros and breaks are part of the song
    for (size_t p = 0; p < song.parts.size(); ++p) {
      // A part's span, less the tolerance at its edges.
      const double from = song.partStart[p] - 0.035;
      const double to = (p + 1 < song.parts.size() ? song.partStart[p + 1] : song.seconds - song.tail) - 0.035;
      const std::string what = song.name + ", part " + std::to_string(p + 1);
      EXPECT_GE(fMeasure(within(a.grid.beats, from, to), within(song.beats, from, to)), 0.95) << what;
      EXPECT_GE(fMeasure(within(downbeatsOf(a.grid), from, to), within(song.downbeats, from, to)), 0.9) << what;
    }

    std::vector<double> tempos;
    for (const TempoChange& t : a.tempos) tempos.push_back(t.bpm);
    std::vector<double> expected = {song.parts[0].bpm};
    for (const Part& p : song.parts)
      if (p.bpm != expected.back()) expected.push_back(p.bpm);
    EXPECT_EQ(tempos.size(), expected.size()) << song.name;
    for (size_t i = 0; i < std::min(tempos.size(), expected.size()); ++i) EXPECT_NEAR(tempos[i], expected[i], expected[i] * 0.01) << song.name;

    std::vector<std::string> labels;
    std::vector<int> bars;
    for (size_t p = 0; p < song.parts.size(); ++p) {
      if (p > 0 && song.parts[p].label == song.parts[p - 1].label) continue;  // one section
      labels.push_back(song.parts[p].label);
      bars.push_back(song.partFirstBar[p]);
    }
    std::string heard;
    for (const SongSection& s : a.sections) heard += std::to_string(s.bar) + " " + s.label + ", ";
    EXPECT_EQ(a.sections.size(), labels.size()) << song.name << ": " << heard;
    for (size_t i = 0; i < std::min(labels.size(), a.sections.size()); ++i) {
      EXPECT_EQ(a.sections[i].label, labels[i]) << song.name << ": " << heard;
      EXPECT_EQ(a.sections[i].bar, bars[i]) << song.name << ": " << heard;
      EXPECT_GE(a.sections[i].energy, 0);
      EXPECT_LE(a.sections[i].energy, 1);
    }
  }
}

// The songs cut to start on beat 2, 3 or 4 of a bar: the music, not where it starts, places
// the bars.
TEST(Music, BarsStartWhereTheMusicSaysNotWhereTheSongStarts) {
  for (MadeSong song : madeSongs()) {
    // (A bar that moves the bar lines so near the start is found only with the first bar whole.)
    if (song.name == "a bar of two beats") continue;
    makeSong(song, RATE);
    for (int skipped = 1; skipped < 4; ++skipped) {
      const double cut = song.beats[size_t(skipped)] - 0.02;
      const std::vector<float> rest(song.samples.begin() + long(cut * RATE), song.samples.end());
      std::vector<double> downbeats;
      for (double t : song.downbeats)
        if (t > cut) downbeats.push_back(t - cut);
      const BeatAnalysis a = analyse(rest);
      const double barsF = fMeasure(downbeatsOf(a.grid), downbeats);
      EXPECT_GE(barsF, 0.9) << song.name << ", " << skipped << " beats cut";
    }
  }
}

// Loops whose bars never move keep them: no bar starts anew on cues that only vary.
TEST(Music, SteadyLoopsKeepTheirBars) {
  struct Case {
    Groove groove;
    double bpm, start;
  };
  for (const Case& c : {Case{Groove::Clicks, 128, 1.3}, Case{Groove::DrumLoop, 174, 0.5}, Case{Groove::DrumLoop, 70, 0.5}}) {
    const std::vector<double> beats = beatTimes(c.bpm, c.start, 30);
    std::vector<double> bars;
    for (size_t i = 0; i < beats.size(); i += 4) bars.push_back(beats[i]);
    const BeatAnalysis a = analyse(synthesize(c.groove, beats, RATE, 30));
    EXPECT_TRUE(a.grid.anchors.empty()) << c.bpm;
    EXPECT_GE(fMeasure(downbeatsOf(a.grid), bars), 0.95) << c.bpm;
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

// Songs whose sixteenths ring as loud as their beats, over a pad that never stops: onsets
// fall between the beats, on the notes of the rhythm, yet the beat is plain to hear.
TEST(Music, BusyRhythmsHaveABeat) {
  using namespace material;
  for (double bpm : {112.0, 128.0, 140.0}) {
    const std::vector<double> beats = beatTimes(bpm, 0.5, 40);
    std::vector<float> s(size_t(40 * RATE), 0.0f);
    std::mt19937 random(3);
    for (double t : beats) {
      addTone(s, RATE, t, 150, 45, 0.03, 0.12, 1.0);  // kick
      for (int sixteenth = 0; sixteenth < 4; ++sixteenth)
        addNoise(s, RATE, t + sixteenth * 15 / bpm, 0.03, 0.5, true, random);
    }
    for (size_t i = 0; i < s.size(); ++i)  // a pad with a slow vibrato
      s[i] += float(0.15 * std::sin(2 * PI * 220 * (double(i) / RATE + 0.002 * std::sin(2 * PI * 5 * double(i) / RATE))));
    const BeatAnalysis a = analyse(s);
    EXPECT_NEAR(a.bpm, bpm, 0.05);
    EXPECT_GE(fMeasure(a.grid.beats, beats), 0.95) << bpm;
  }
}

// A half-time groove at 87 bpm, the snare on 3 of each bar, hats on the eighths: a listener
// taps 87, not the 43.5 of its snare.
TEST(Music, HalfTimeWithTheSnareOnThree) {
  using namespace material;
  const std::vector<double> beats = beatTimes(87, 0.5, 40);
  std::vector<float> s(size_t(40 * RATE), 0.0f);
  std::mt19937 random(4);
  for (size_t i = 0; i < beats.size(); ++i) {
    const double t = beats[i];
    if (i % 4 == 0) addTone(s, RATE, t, 150, 45, 0.03, 0.15, 0.8);  // kick on 1
    if (i % 4 == 2) {                                               // snare on 3
      addNoise(s, RATE, t, 0.1, 0.4, false, random);
      addTone(s, RATE, t, 190, 190, 1, 0.05, 0.25);
    }
    addNoise(s, RATE, t, 0.02, 0.15, true, random);  // hats on the eighths
    addNoise(s, RATE, t + 30 / 87.0, 0.02, 0.12, true, random);
  }
  const BeatAnalysis a = analyse(s);
  EXPECT_NEAR(a.bpm, 87, 0.05);
  EXPECT_GE(fMeasure(a.grid.beats, beats), 0.95);
}

// Twenty seconds of noise, then a song: the grid follows the song and says so.
TEST(Music, ABeatInPartOfTheRecording) {
  MadeSong song = madeSongs()[0];
  song.start = 20;
  makeSong(song, RATE);
  const std::vector<float> noise = whiteNoise(RATE, 19.5);
  std::copy(noise.begin(), noise.end(), song.samples.begin());
  const BeatAnalysis a = analyse(song.samples);
  EXPECT_EQ(a.partNote.rfind("a steady beat only from 2", 0), 0u) << a.partNote;
  EXPECT_GE(a.grid.beats.front(), 19.9);
  EXPECT_GE(fMeasure(a.grid.beats, song.beats), 0.95);
  EXPECT_GE(fMeasure(downbeatsOf(a.grid), song.downbeats), 0.9);
}

// A steady track reads at its exact tempo, to the hundredth of a bpm a DJ sees, over the
// whole song and in every entry of its tempo map: the grid is one line through all its beats.
TEST(Music, ExactTempo) {
  for (double bpm : {128.0, 174.0, 93.0}) {
    const BeatAnalysis a = analyse(synthesize(Groove::DrumLoop, beatTimes(bpm, 0.5, 90), RATE, 90));
    EXPECT_NEAR(a.bpm, bpm, 0.005) << bpm;
    for (const TempoChange& t : a.tempos) EXPECT_NEAR(t.bpm, bpm, 0.005) << bpm << " from " << t.time;
    const std::vector<double> truth = beatTimes(bpm, 0.5, 90);
    double worst = 0;
    for (double beat : a.grid.beats) {
      const auto near = std::lower_bound(truth.begin(), truth.end(), beat - 30 / bpm);
      if (near != truth.end()) worst = std::max(worst, std::fabs(*near - beat));
    }
    EXPECT_LT(worst, 0.012) << bpm;  // two of the tracker's steps
  }
}

// Two songs mixed, each at its own tempo and beat phase, joined end to end or crossfaded over
// eight seconds: the grid follows each song's beats and the tempo map has both tempos.
TEST(Music, MixesFollowEachSong) {
  for (double crossfade : {0.0, 8.0}) {
    const double join = 30, end = 60;
    const std::vector<double> first = beatTimes(126, 0.5, join + crossfade / 2);
    const std::vector<double> second = beatTimes(132, join - crossfade / 2 + 0.21, end);
    std::vector<float> a = synthesize(Groove::DrumLoop, beatTimes(126, 0.5, join + crossfade), RATE, join + crossfade);
    // The second song's off-beat rings louder than its kick, as a techno track's open hats do.
    std::vector<float> b = synthesize(Groove::DrumLoop, beatTimes(132, 0.21, end), RATE, end - join + crossfade, 2);
    std::mt19937 random(5);
    for (double t : beatTimes(132, 0.21 + 30 / 132.0, end - join + crossfade))
      material::addNoise(b, RATE, t, 0.06, 0.6, true, random);
    std::vector<float> mix(size_t(end * RATE), 0.0f);
    const size_t fadeFrom = size_t((join - crossfade / 2) * RATE), fadeTo = size_t((join + crossfade / 2) * RATE);
    for (size_t i = 0; i < mix.size(); ++i) {
      const double in = fadeTo > fadeFrom ? std::clamp(double(i - std::min(i, fadeFrom)) / double(fadeTo - fadeFrom), 0.0, 1.0)
                                          : (i >= fadeFrom ? 1.0 : 0.0);
      const size_t j = i - std::min(i, fadeFrom);
      mix[i] = float((i < a.size() ? a[i] : 0.0f) * (1 - in) + (i >= fadeFrom && j < b.size() ? b[j] : 0.0f) * in);
    }
    std::vector<double> truth = first;
    for (double t : second)
      if (t >= join) truth.push_back(t);
    truth.erase(std::remove_if(truth.begin(), truth.end(),
                               [&](double t) { return t > join - crossfade / 2 && t < join + crossfade / 2; }),
                truth.end());
    const BeatAnalysis an = analyse(mix);
    std::vector<double> found;
    for (double t : an.grid.beats)
      if (t <= join - crossfade / 2 || t >= join + crossfade / 2) found.push_back(t);
    EXPECT_GE(fMeasure(found, truth), 0.9) << crossfade;
    ASSERT_EQ(an.tempos.size(), 2u) << crossfade;
    EXPECT_NEAR(an.tempos[0].bpm, 126, 0.1);
    EXPECT_NEAR(an.tempos[1].bpm, 132, 0.1);
  }
}

TEST(Music, TheTempoRangeChoosesTheOctave) {
  MadeSong song = madeSongs()[1];  // half-time at 87
  makeSong(song, RATE);
  EXPECT_NEAR(analyse(song.samples, {150, 200}).bpm, 174, 1);
  EXPECT_NEAR(analyse(song.samples, {60, 100}).bpm, 87, 0.5);
}

// Sections from what sounds bar by bar, for the shapes a song takes: a build without kick
// rising into a drop, a quiet break between loud parts, a quieter end.
TEST(Music, SectionLabels) {
  struct Stretch {
    int bars;
    double loudness, kick;  // loudness at its start
    double rise = 1;        // loudness at its end over that at its start
  };
  struct Case {
    std::vector<Stretch> song;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {{{8, 0.3, 0}, {8, 0.5, 0, 2}, {16, 1, 1}, {8, 0.3, 0}, {16, 1, 1}, {8, 0.4, 1}},
       {"intro", "build", "drop", "breakdown", "drop", "outro"}},
      {{{16, 1, 1}}, {"section"}},
      // A kick on every beat throughout, the level moving within 5 dB: one steady song, with
      // neither drop nor breakdown.
      {{{16, 1, 1}, {12, 0.6, 1}, {16, 1, 1}, {12, 0.6, 1}, {16, 1, 1}},
       {"section", "section", "section", "section", "section"}},
  };
  for (const Case& c : cases) {
    std::vector<BarSound> bars;
    for (const Stretch& s : c.song)
      for (int b = 0; b < s.bars; ++b) {
        BarSound bar;
        bar.time = 2.0 * double(bars.size());
        bar.loudness = s.loudness * (1 + (s.rise - 1) * b / (s.bars - 1));
        bar.onsets = bar.loudness;
        bar.kick = s.kick;
        bar.chroma.fill(1);
        bars.push_back(bar);
      }
    std::vector<std::string> labels;
    std::vector<int> starts, expected = {1};
    for (const SongSection& s : songSections(bars)) {
      labels.push_back(s.label);
      starts.push_back(s.bar);
    }
    for (size_t i = 0; i + 1 < c.song.size(); ++i) expected.push_back(expected.back() + c.song[i].bars);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(starts, expected);
  }
}

}  // namespace
}  // namespace knt
