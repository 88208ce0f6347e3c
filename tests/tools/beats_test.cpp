// `kinetra beats` as a user meets it: a generated click track written to a WAV file, the
// text and JSON it prints, and the files it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/image.h"
#include "tests/support/beat_material.h"
#include "tests/tools/json_reader.h"
#include "tests/tools/tool_run.h"
#include "tools/beats_command.h"
#include "tools/cli.h"

namespace knt {
namespace {

constexpr int RATE = 44100;
constexpr double SECONDS = 10;

// A 120 bpm click track from 0.5 s, its first click a bar start.
class BeatsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    clicks = beatTimes(120, 0.5, SECONDS);
    ASSERT_TRUE(writeWav(song, synthesize(Groove::Clicks, clicks, RATE, SECONDS), RATE));
  }

  ScratchDir dir;
  const std::string song = dir / "clicks.wav";
  std::vector<double> clicks;
};

TEST_F(BeatsCommand, PrintsTheGridOfAClickTrack) {
  const ToolRun r = runKinetra({"beats", "--json", song});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const JsonValue json = JsonReader::parse(r.out);
  // Times to the millisecond, tempos and energies to the hundredth, as written.
  const auto digitsAfterPoint = [](const std::string& text, size_t point) {
    size_t end = point + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return end - point - 1;
  };
  for (size_t point = r.out.find('.'); point != std::string::npos; point = r.out.find('.', point + 1))
    EXPECT_LT(digitsAfterPoint(r.out, point), 4u) << r.out.substr(point > 8 ? point - 8 : 0, 24);
  EXPECT_NEAR(json["bpm"].number, 120, 0.36);
  EXPECT_EQ(json["duration"].number, SECONDS);
  EXPECT_GT(json["confidence"].number, 0.8);
  EXPECT_LE(json["confidence"].number, 1);

  // Every click after the first two seconds is a beat, within 30 ms, and nothing else is.
  std::vector<double> beats;
  for (const JsonValue& b : json["beats"].items) beats.push_back(b.number);
  std::vector<double> heard;
  for (double t : clicks)
    if (t >= 2) heard.push_back(t);
  std::vector<double> found;
  for (double b : beats)
    if (b >= 2 - 0.03) found.push_back(b);
  ASSERT_EQ(found.size(), heard.size());
  for (size_t i = 0; i < heard.size(); ++i) EXPECT_NEAR(found[i], heard[i], 0.03) << heard[i];

  // The loud clicks start the bars: every fourth beat from the first.
  ASSERT_EQ(beats.size(), clicks.size());
  const auto& downbeats = json["downbeats"].items;
  ASSERT_EQ(downbeats.size(), (beats.size() + 3) / 4);
  for (size_t i = 0; i < downbeats.size(); ++i) EXPECT_EQ(downbeats[i].number, beats[4 * i]);

  // One tempo, one section, from the first bar.
  ASSERT_EQ(json["tempos"].items.size(), 1u);
  EXPECT_EQ(json["tempos"][0]["time"].number, beats[0]);
  EXPECT_NEAR(json["tempos"][0]["bpm"].number, 120, 0.36);
  ASSERT_EQ(json["sections"].items.size(), 1u);
  EXPECT_EQ(json["sections"][0]["time"].number, beats[0]);
  EXPECT_EQ(json["sections"][0]["bar"].number, 1);
  EXPECT_EQ(json["sections"][0]["label"].text, "section");
  EXPECT_EQ(json["sections"][0]["energy"].number, 1);

  // The options may come after the file; --downbeat moves the bars (a beat, or the beat
  // nearest a time).
  const ToolRun moved = runKinetra({"beats", song, "--downbeat", "2", "--json"});
  EXPECT_EQ(runKinetra({"beats", song, "--downbeat", "1.02", "--json"}).out, moved.out);
  ASSERT_EQ(moved.code, 0) << moved.err;
  const JsonValue shifted = JsonReader::parse(moved.out);
  EXPECT_EQ(shifted["downbeats"][0].number, beats[1]);
  EXPECT_EQ(shifted["downbeats"][1].number, beats[5]);
  EXPECT_EQ(shifted["beats"].items.size(), beats.size());
}

TEST_F(BeatsCommand, TextListsEveryBeatWithItsBar) {
  const ToolRun r = runKinetra({"beats", song});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind(song + ": 12", 0), 0u) << r.out;  // "...: 120.0x bpm"
  EXPECT_NE(r.out.find(" bpm, confidence "), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), long(clicks.size()) + 3);
  // One tempo (no tempo lines), one section from the first bar.
  EXPECT_NE(r.out.find(" s\nsection at bar 1, 0.5"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n bar  beat   seconds\n   1     1     0."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n   1     4  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n   2     1  "), std::string::npos) << r.out;
}

TEST_F(BeatsCommand, HelpAndUsageErrors) {
  const ToolRun help = runKinetra({"beats", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: kinetra beats", 0), 0u);
  EXPECT_NE(runKinetra({"--help"}).out.find("  beats "), std::string::npos);

  const std::vector<std::vector<std::string>> bad = {
      {"beats"},
      {"beats", song, song},
      {"beats", "--downbeat", "0", song},
      {"beats", "--downbeat", "x", song},
      {"beats", "--downbeat", "999", song},  // the song has 19 beats
      {"beats", "--downbeat", "1000s", song},  // and lasts 10 s
      {"beats", "--downbeat", "2", "--downbeat", "-3s", song},
      {"beats", "--bpm-range", "100", song},
      {"beats", "--bpm-range", "160-80", song},
      {"beats", "--bpm-range", "20-100", song},
      {"beats", "--nope", song},
  };
  for (const auto& args : bad) {
    const ToolRun r = runKinetra(args);
    EXPECT_EQ(r.code, 2) << args[1];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(BarMarks, ReadABeatNumberOrATime) {
  struct Case {
    const char* text;
    long beat;
    double seconds;
  };
  for (const Case& c : {Case{"7", 7, 0}, Case{"64.5", 0, 64.5}, Case{"64s", 0, 64}, Case{"0s", 0, 0}}) {
    const BarMark mark = parseBarMark(c.text);
    EXPECT_EQ(mark.beat, c.beat) << c.text;
    EXPECT_DOUBLE_EQ(mark.seconds, c.seconds) << c.text;
  }
  for (const char* bad : {"0", "-1", "x", "1e3", "s", ""}) EXPECT_THROW(parseBarMark(bad), UsageError) << bad;
  BeatGrid grid;
  grid.beats = {0.5, 1, 1.5};
  try {
    applyDownbeats(grid, {{2, 0}, {17, 0}}, "song.wav");
    ADD_FAILURE() << "a downbeat past the last beat was taken";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "--downbeat 17: song.wav has only 3 beats");
  }
  EXPECT_EQ(grid.downbeat, 0);
}

TEST_F(BeatsCommand, FilesWithoutAUsableBeat) {
  std::vector<float> noise(size_t(8 * RATE));
  std::mt19937 random(5);
  std::uniform_real_distribution<float> white(-0.5f, 0.5f);
  for (float& v : noise) v = white(random);
  ASSERT_TRUE(writeWav(dir / "noise.wav", noise, RATE));
  ASSERT_TRUE(writeWav(dir / "silence.wav", std::vector<float>(size_t(5 * RATE), 0.0f), RATE));
  ASSERT_TRUE(writeWav(dir / "tone.wav", heldTone(RATE, 10), RATE));
  ASSERT_TRUE(savePng(dir / "picture.png", Image(16, 16)));
  std::ofstream(dir / "corrupt.mp3") << "ID3 this is not an mp3 at all";

  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {{"beats", dir / "missing.wav"}, 1, "cannot read " + dir / "missing.wav" + ": No such file or directory"},
      {{"beats", dir.path}, 2, "cannot read " + dir.path + ": it is a directory"},
      {{"beats", dir / "picture.png"}, 2, "cannot read " + dir / "picture.png" + ": it has no audio stream"},
      {{"beats", dir / "corrupt.mp3"}, 2, "cannot read " + dir / "corrupt.mp3" + ": ffmpeg could not decode it"},
      {{"beats", dir / "silence.wav"}, 1, dir / "silence.wav" + ": it is silent, so it has no beat"},
      {{"beats", "--json", dir / "noise.wav"}, 1, dir / "noise.wav" + ": no steady beat found"},
      {{"beats", dir / "tone.wav"}, 1, dir / "tone.wav" + ": no steady beat found"},
      {{"beats", "--bpm-range", "130-150", song}, 1, song + ": its tempo, 12"},  // "120.2 bpm, has no octave within 130 to 150 bpm",
      {{"beats", "--ffmpeg", dir / "no-ffmpeg", song}, 1, "cannot run \"" + dir / "no-ffmpeg" + "\""},
  };
  for (const Case& c : cases) {
    const ToolRun r = runKinetra(c.args);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err.rfind("kinetra: " + c.message, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// What a tracker hears in a click track at `bpm`: its beats, and an onset on each of them.
BeatEvidence clickEvidence(double bpm, double seconds) {
  BeatEvidence evidence;
  evidence.beats = beatTimes(bpm, 0, seconds);
  evidence.soundEnd = evidence.duration = seconds;
  evidence.stepSeconds = 0.005;
  evidence.onsetFlux.assign(size_t(seconds / evidence.stepSeconds) + 1, 0.0f);
  for (double t : evidence.beats) evidence.onsetFlux[size_t(std::lround(t / evidence.stepSeconds))] = 1;
  return evidence;
}

TEST(BeatAnalysis, TakesTheOctaveWithinTheTempoRange) {
  struct Case {
    double bpm;           // of the clicks
    BeatOptions options;  // the range asked for
    double heard;         // 0: refused
  };
  const Case cases[] = {
      // A click outside the tempos a listener taps (68 to 180) is heard at the octave inside
      // them nearest 120 bpm.
      {300, {}, 150},       {241, {}, 120.5},    {239, {}, 119.5}, {41, {}, 164}, {35, {}, 140},
      {120, {50, 70}, 60},  {120, {200, 260}, 240}, {120, {130, 150}, 0},
  };
  for (const Case& c : cases) {
    const BeatEvidence evidence = clickEvidence(c.bpm, 60);
    if (c.heard > 0) {
      EXPECT_NEAR(analyzeBeats(evidence, c.options).bpm, c.heard, 1e-6) << c.bpm;
      continue;
    }
    try {
      analyzeBeats(evidence, c.options);
      ADD_FAILURE() << c.bpm << " bpm accepted";
    } catch (const NoBeatError& e) {
      EXPECT_STREQ(e.what(), "its tempo, 120.0 bpm, has no octave within 130 to 150 bpm");
    }
  }
}

}  // namespace
}  // namespace knt
