// `kinetra render --audio` end to end: a click track generated in the test, the real plug-in
// in the headless host, and the clip's motion and sound checked against the clicks.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/image.h"
#include "host/test_card.h"
#include "lang/parser.h"
#include "tests/support/beat_material.h"
#include "tests/tools/tool_run.h"
#include "tools/render_command.h"
#include "tools/render_plan.h"
#include "tools/section_prompts.h"

namespace knt {
namespace {

constexpr int RATE = 44100, FPS = 30;
constexpr double BPM = 100, FIRST_CLICK = 0.45, SONG_SECONDS = 8;
constexpr double BEAT = 60 / BPM;
const char* const PUNCH_ZOOM = "zoom đập theo nhịp";

// The punch zoom lands on each of `beats` (seconds of the clip, ascending) that is followed by
// another inside the clip's `frames` (PNG frames in `sub` of `dir`): the frame just after the
// beat differs from the test card far more than the frame just before the next beat.
void expectPunchesOn(const ScratchDir& dir, const std::string& sub, int frames, const std::vector<double>& beats) {
  const Image card = makeTestCard(64, 36);
  int checked = 0;
  for (size_t i = 0; i + 1 < beats.size(); ++i) {
    const int hit = int(std::ceil(beats[i] * FPS)) + 1, settled = int(std::floor(beats[i + 1] * FPS)) - 2;
    if (beats[i] < 0 || settled >= frames) continue;
    const double punch = meanDifference(frameAt(dir, sub, hit), card);
    EXPECT_GT(punch, 2 * meanDifference(frameAt(dir, sub, settled), card) + 1.0) << "beat at " << beats[i] << " s";
    ++checked;
  }
  EXPECT_GE(checked, 4);
}

// The line that says that an output without sound does not carry the song.
std::string silentNote(const std::string& output, const std::string& song) {
  return "kinetra: note: " + output + " no sound: the clip follows " + song +
         " but does not carry it (.mp4, .mov or .webm would)\n";
}

// `beats` moved to the clock of a clip that begins `start` seconds into the song.
std::vector<double> from(double start, const std::vector<double>& beats) {
  std::vector<double> moments;
  for (double t : beats) moments.push_back(t - start);
  return moments;
}

// The first line ffprobe prints for `entries` of the streams `select` names in `path`.
std::string probe(const std::string& path, const std::string& select, const std::string& entries) {
  const std::string command = "ffprobe -v error -count_frames -select_streams " + select + " -show_entries stream=" +
                              entries + " -of csv=p=0 '" + path + "'";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  char line[256] = {};
  if (!fgets(line, sizeof line, p)) line[0] = 0;
  pclose(p);
  return line;
}

// The sound of `path` as mono samples at 8 kHz.
std::vector<float> soundOf(const std::string& path) {
  const std::string command = "ffmpeg -v error -i '" + path + "' -ac 1 -ar 8000 -f f32le -";
  FILE* p = popen(command.c_str(), "r");
  std::vector<float> samples;
  if (!p) return samples;
  float block[4096];
  size_t n;
  while ((n = fread(block, sizeof(float), 4096, p)) > 0) samples.insert(samples.end(), block, block + n);
  pclose(p);
  return samples;
}

float loudestIn(const std::vector<float>& samples, double from, double to) {
  float loudest = 0;
  for (size_t i = size_t(std::max(0.0, from * 8000)); i < samples.size() && i < size_t(to * 8000); ++i)
    loudest = std::max(loudest, std::fabs(samples[i]));
  return loudest;
}

// A 100 bpm click track of 8 s, its first click at 0.45 s and a bar start.
class RenderToASong : public ::testing::Test {
 protected:
  void SetUp() override {
    clicks = beatTimes(BPM, FIRST_CLICK, SONG_SECONDS);
    ASSERT_TRUE(writeWav(song, synthesize(Groove::Clicks, clicks, RATE, SONG_SECONDS), RATE));
  }

  ScratchDir dir;
  const std::string song = dir / "clicks.wav";
  std::vector<double> clicks;
};

TEST_F(RenderToASong, ThePunchZoomLandsOnTheClicks) {
  struct Case {
    std::vector<std::string> options;
    int frames;                  // the rest of the song from where the clip begins
    std::vector<double> beats;   // where the punches land, in seconds of the clip
    std::string summary;         // in what the tool prints
  };
  std::vector<double> halves;  // --bpm 200 keeps the bars where they are: a beat on every click and between
  for (double t : clicks) halves.insert(halves.end(), {t, t + BEAT / 2});
  const Case cases[] = {
      {{}, 240, clicks, "8 s at 10"},
      {{"--start", "2.3"}, 171, from(2.3, clicks), "5.7 s at 10"},
      {{"--bpm", "200"}, 240, halves, "8 s at 200 bpm, following " + song + "):"},
  };
  for (const Case& c : cases) {
    const std::string out = dir / "frames/";
    std::vector<std::string> args = {"render", "--audio", song, "--size", "64x36", "--out", out, PUNCH_ZOOM};
    args.insert(args.begin() + 1, c.options.begin(), c.options.end());
    const ToolRun r = runKinetra(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, silentNote("PNG frames have", song));
    EXPECT_NE(r.out.find("(" + std::to_string(c.frames) + " frames, 64x36, " + c.summary), std::string::npos) << r.out;
    EXPECT_EQ(dir.entries("frames").size(), size_t(c.frames));
    expectPunchesOn(dir, "frames", c.frames, c.beats);
    std::filesystem::remove_all(out);
  }
}

// The program counts from the song's bar 1 (the first click, 0.45 s), wherever the clip
// begins: clips from before bar 1 and from later on show the frame of the clip from the
// start of the song at the same moment, whatever part of the slow spin (a turn in four bars)
// it falls in.
TEST_F(RenderToASong, TheProgramKeepsItsPlaceInTheSong) {
  const auto render = [&](const std::string& start, const std::string& seconds) {
    const std::string out = dir / ("from" + start + "/");
    const ToolRun r = runKinetra({"render", "--audio", song, "--start", start, "--seconds", seconds, "--size",
                                  "64x36", "--out", out, "xoay tròn 1 vòng mỗi 4 ô nhịp"});
    EXPECT_EQ(r.code, 0) << r.err;
  };
  render("0", "7");
  struct Case {
    std::string start;
    int sameAs;  // the frame of the clip from 0 at the clip's first frame, 30 a second
  };
  for (const Case& c : {Case{"0.3", 9}, Case{"3.3", 99}, Case{"6", 180}}) {
    render(c.start, "0.5");
    EXPECT_LT(meanDifference(frameAt(dir, "from" + c.start, 0), frameAt(dir, "from0", c.sameAs)), 1) << c.start;
    EXPECT_GT(meanDifference(frameAt(dir, "from" + c.start, 0), frameAt(dir, "from0", 0)), 5) << c.start;
  }
}

TEST_F(RenderToASong, TheMp4CarriesTheClipsPartOfTheSong) {
  // Two bars of the song's beats from 2.3 s in: 4.8 s, 144 frames, the clicks 0.55 s into the
  // clip and every 0.6 s after.
  const std::string clip = dir / "clip.mp4";
  const ToolRun r = runKinetra(
      {"render", "--audio", song, "--start", "2.3", "--bars", "2", "--size", "64x36", "--out", clip, PUNCH_ZOOM});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("(H.264, 144 frames, 64x36, 2 bars at 10"), std::string::npos) << r.out;
  EXPECT_EQ(probe(clip, "v:0", "codec_name,nb_read_frames"), "h264,144\n");
  EXPECT_EQ(probe(clip, "a:0", "codec_name").rfind("aac", 0), 0u);
  EXPECT_NEAR(std::stod("0" + probe(clip, "a:0", "duration")), 4.8, 0.05);

  const std::vector<float> sound = soundOf(clip);
  for (double t : from(2.3, clicks)) {
    if (t < 0 || t + BEAT > 4.8) continue;
    EXPECT_GT(loudestIn(sound, t - 0.01, t + 0.03), 10 * loudestIn(sound, t + 0.15, t + 0.45)) << t;
  }
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"clicks.wav", "clip.mp4"}));

  // A GIF has no sound, and says so once.
  const ToolRun gif =
      runKinetra({"render", "--audio", song, "--bars", "1", "--size", "64x36", "--out", dir / "a.gif", PUNCH_ZOOM});
  EXPECT_EQ(gif.code, 0) << gif.err;
  EXPECT_EQ(gif.err, silentNote("a GIF has", song));
}

// The VJ formats carry the song as well: PCM in a QuickTime movie, Opus in WebM.
TEST_F(RenderToASong, EveryVideoFormatCarriesTheSong) {
  const struct {
    const char* file;
    const char* soundCodec;
  } CASES[] = {{"clip.mov", "pcm_s16le"}, {"clip.webm", "opus"}};
  for (const auto& c : CASES) {
    const std::string clip = dir / c.file;
    const ToolRun r = runKinetra(
        {"render", "--audio", song, "--start", "2.3", "--bars", "2", "--size", "64x36", "--out", clip, PUNCH_ZOOM});
    ASSERT_EQ(r.code, 0) << c.file << ": " << r.err;
    EXPECT_EQ(probe(clip, "a:0", "codec_name"), std::string(c.soundCodec) + "\n") << c.file;
    const std::vector<float> sound = soundOf(clip);
    EXPECT_NEAR(sound.size() / 8000.0, 4.8, 0.05) << c.file;
    const double click = 0.55;  // the first click of the clip
    EXPECT_GT(loudestIn(sound, click - 0.01, click + 0.03), 10 * loudestIn(sound, click + 0.15, click + 0.45))
        << c.file;
  }
}

TEST_F(RenderToASong, SongsItCannotFollowWriteNothing) {
  ASSERT_TRUE(writeWav(dir / "silence.wav", std::vector<float>(size_t(5 * RATE), 0.0f), RATE));
  ASSERT_TRUE(savePng(dir / "picture.png", makeTestCard(16, 16)));
  std::ofstream(dir / "corrupt.mp3") << "ID3 this is not an mp3 at all";
  // Silence just over the longest clip, small: 8 kHz, 8 bits.
  ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i anullsrc=r=8000:cl=mono -t 3601 -c:a pcm_u8 '" +
                         dir / "long.wav" + "'")
                            .c_str()),
            0);
  struct Case {
    std::vector<std::string> options;
    int code;
    std::string message;  // the start of the one line on stderr, after "kinetra: "
  };
  const Case cases[] = {
      {{"--audio", dir / "silence.wav"}, 1,
       dir / "silence.wav" + ": it is silent, so it has no beat (give --bpm to follow a steady tempo)"},
      {{"--audio", dir / "picture.png"}, 2, "cannot read " + dir / "picture.png" + ": it has no audio stream"},
      {{"--audio", dir / "corrupt.mp3"}, 2, "cannot read " + dir / "corrupt.mp3" + ": ffmpeg could not decode it"},
      {{"--audio", dir / "missing.wav"}, 1, "cannot read " + dir / "missing.wav" + ": No such file or directory"},
      {{"--audio", song, "--start", "8"}, 2, "--start 8 is past the end of " + song + " (8 s)"},
      {{"--audio", song, "--downbeat", "99"}, 2, "--downbeat 99: " + song + " has only "},
      {{"--audio", song, "--downbeat", "1000s"}, 2, "--downbeat 1000s is past the end of " + song + " (8 s)"},
      {{"--audio", song, "--fps", "1"}, 2, "--fps 1 gives fewer than 3 frames a bar at "},
      {{"--audio", song, "--bpm-range", "130-150"}, 1, song + ": its tempo, "},
      // From before bar 1 (0.45 s), "Beat Offset" already takes 4 beats off.
      {{"--audio", song, "--beat-offset", "-1"}, 2, "--beat-offset -1 cannot go with a clip that begins before "},
      // The rest of a song that lasts longer than a clip may is not rendered by default.
      {{"--audio", dir / "long.wav"}, 2, dir / "long.wav" + " lasts 3601 s, longer than a clip may (3600 s); give --bars or --seconds"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", "--size", "64x36", "--out", dir / "out/clip.mp4", PUNCH_ZOOM};
    args.insert(args.begin() + 1, c.options.begin(), c.options.end());
    const ToolRun r = runKinetra(args);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err.rfind("kinetra: " + c.message, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(dir.entries(),
              (std::vector<std::string>{"clicks.wav", "corrupt.mp3", "long.wav", "picture.png", "silence.wav"}))
        << c.message;
  }
}

TEST_F(RenderToASong, FollowsATempoChange) {
  // A drum loop at 120 bpm that turns to 128 at 12 s; ten seconds of it from 8 s in.
  const std::vector<double> beats = beatTimes(120, 0.5, 30, 12, 128);
  ASSERT_TRUE(writeWav(dir / "drums.wav", synthesize(Groove::DrumLoop, beats, RATE, 30), RATE));
  const std::string out = dir / "frames/";
  const ToolRun r = runKinetra({"render", "--audio", dir / "drums.wav", "--start", "8", "--seconds", "10", "--size",
                                "64x36", "--out", out, PUNCH_ZOOM});
  ASSERT_EQ(r.code, 0) << r.err;
  expectPunchesOn(dir, "frames", 300, from(8, beats));
}

TEST_F(RenderToASong, WithoutABeatTheGivenTempoStandsIn) {
  // Bars start with the clip, as they do without a song; the clip lasts as long as the song.
  ASSERT_TRUE(writeWav(dir / "silence.wav", std::vector<float>(size_t(5 * RATE), 0.0f), RATE));
  const std::string out = dir / "frames/";
  const std::string silence = dir / "silence.wav";
  const ToolRun r =
      runKinetra({"render", "--audio", silence, "--bpm", "100", "--size", "64x36", "--out", out, PUNCH_ZOOM});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "kinetra: " + silence + ": it is silent, so it has no beat; following --bpm 100 instead\n" +
                       silentNote("PNG frames have", silence));
  EXPECT_NE(r.out.find("(150 frames, 64x36, 5 s at 100 bpm"), std::string::npos) << r.out;
  expectPunchesOn(dir, "frames", 150, beatTimes(BPM, 0, 5));
}

// The mean opacity of a frame, 0..255.
double meanAlpha(const Image& frame) {
  double sum = 0;
  for (size_t i = 3; i < frame.pixels.size(); i += 4) sum += frame.pixels[i];
  return sum / double(std::max<size_t>(1, frame.pixels.size() / 4));
}

// The largest change from one frame to the next among frames first..last.
double largestStep(const ScratchDir& dir, int first, int last) {
  double largest = 0;
  Image before = frameAt(dir, "frames", first);
  for (int n = first + 1; n <= last; ++n) {
    Image frame = frameAt(dir, "frames", n);
    largest = std::max(largest, meanDifference(before, frame));
    before = std::move(frame);
  }
  return largest;
}

// --bars counts bars of the song's beats from where the clip starts: a bar at 100 bpm is 2.4 s,
// 72 frames, wherever the clip starts in the bar.
TEST_F(RenderToASong, BarsLastTheSongsBars) {
  for (const char* start : {"0", "0.45", "2", "2.9"})
    for (const char* bars : {"1", "2"}) {
      const RenderPlan plan = planRender(parseRenderOptions(
          {"--audio", song, "--start", start, "--bars", bars, "--size", "64x36", "--out", dir / "a.gif", "zoom"}));
      EXPECT_EQ(plan.frames, 72 * std::atoi(bars)) << "--start " << start << " --bars " << bars;
    }
}

// A song's sections as the render follows them, the sections given: two bars of breakdown, then
// a drop whose clause fades in over its first bar and then punches on every beat. The drop's
// steps start at its first bar, and its punches land on its beats.
TEST(RenderSectionPrompts, EachSectionPlaysItsClauseFromItsFirstBar) {
  ScratchDir dir;
  const std::string prompt = "breakdown: trôi nhẹ; drop: hiện dần 4 nhịp rồi zoom đập rất mạnh theo nhịp";
  RenderOptions o = parseRenderOptions(
      {"--bpm", "100", "--bars", "4", "--size", "64x36", "--lang", "en", "--out", dir / "frames/", prompt});
  const double drop = 8 * BEAT;  // 4.8 s, frame 144
  RenderPlan plan = planRender(o);
  plan.promptChanges = sectionChanges(parsePrompt(prompt), {{"breakdown", 0}, {"drop", drop}}, 0);
  std::ostringstream said;
  std::streambuf* out = std::cout.rdbuf(said.rdbuf());
  const int code = render(o, plan);
  std::cout.rdbuf(out);
  ASSERT_EQ(code, 0);
  // What the tool says it understood is the whole prompt.
  EXPECT_NE(said.str().find("Breakdown: Drift (subtle) | Drop: [1] (once) 1 bar: Fade in"), std::string::npos)
      << said.str();

  // The breakdown drifts gently and stays opaque; the drop starts its fade-in at its first bar
  // and is whole once that bar is over.
  EXPECT_EQ(meanAlpha(frameAt(dir, "frames", 140)), 255.0);
  EXPECT_LT(meanAlpha(frameAt(dir, "frames", 144 + 27)), 0.8 * 255);  // 1.5 beats into the drop
  EXPECT_EQ(meanAlpha(frameAt(dir, "frames", 144 + 81)), 255.0);    // 4.5 beats in
  std::vector<double> dropBeats;
  for (int b = 12; b <= 16; ++b) dropBeats.push_back(b * BEAT);
  expectPunchesOn(dir, "frames", 288, dropBeats);
  EXPECT_LT(4 * largestStep(dir, 0, 143), largestStep(dir, 216, 287));
}

// A clip that begins inside a section, after the sections change in its pre-roll, picks up
// where a clip begun earlier is at that moment: the drop's prompt cross-fading in and its
// fade-in under way, not every change of the pre-roll at once on its first frame.
TEST(RenderSectionPrompts, AClipBegunInASectionMatchesOneBegunBeforeIt) {
  ScratchDir dir;
  const std::string prompt = "breakdown: trôi nhẹ; drop: hiện dần 4 nhịp rồi zoom đập rất mạnh theo nhịp";
  const std::vector<PromptChange> changes =
      sectionChanges(parsePrompt(prompt), {{"breakdown", 0}, {"drop", 8 * BEAT}}, 0);  // the drop at 4.8 s
  auto renderFrom = [&](double seconds, const std::string& sub) {
    const RenderOptions o = parseRenderOptions({"--bpm", "100", "--bars", "1", "--size", "64x36", "--out",
                                                dir / sub + "/", prompt});
    RenderPlan plan = planRender(o);
    plan.promptChanges = changes;
    plan.prerollSeconds = seconds;
    std::ostringstream said;
    std::streambuf* out = std::cout.rdbuf(said.rdbuf());
    const int code = render(o, plan);
    std::cout.rdbuf(out);
    return code;
  };
  ASSERT_EQ(renderFrom(4.5, "early"), 0);  // frame 0 is 0.3 s before the drop
  for (const double start : {4.7, 4.9, 5.0, 6.0}) {  // before, in its cross-fade, just after, a bar in
    ASSERT_EQ(renderFrom(start, "late"), 0);
    const int shift = int(std::lround((start - 4.5) * FPS));
    for (const int n : {0, 1, 10})
      EXPECT_LT(meanDifference(frameAt(dir, "late", n), frameAt(dir, "early", shift + n)), 0.5)
          << "from " << start << " s, frame " << n;
  }
}

// A made house track (intro, drop, breakdown, drop, outro) from two bars before its second drop:
// the breakdown drifts gently, the drop punches on each of its beats. The song has no build, and
// one line says so.
TEST(RenderSectionPrompts, ASongsBreakdownDriftsAndItsDropPunchesOnItsBeats) {
  ScratchDir dir;
  MadeSong house = madeSongs()[0];
  makeSong(house, RATE);
  ASSERT_TRUE(writeWav(dir / "house.wav", house.samples, RATE));
  const double bar = 240.0 / house.parts[3].bpm;
  const double start = house.partStart[3] - 2 * bar;
  char startText[32];
  std::snprintf(startText, sizeof startText, "%.4f", start);
  const ToolRun r = runKinetra({"render", "--audio", dir / "house.wav", "--start", startText, "--bars", "6", "--size",
                                "64x36", "--lang", "en", "--out", dir / "frames/",
                                "breakdown: trôi nhẹ; drop: zoom đập rất mạnh theo nhịp; build up: rung"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string warning = "kinetra: warning: the prompt has a clause for the build, which the song lacks "
                              "(sections found: intro, drop, breakdown, outro)\n";
  EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("warning"), r.err.rfind("warning")) << r.err;
  EXPECT_NE(r.out.find("Breakdown: Drift (subtle) | Drop: Zoom in · on every beat (extreme) | Build: Shake"),
            std::string::npos)
      << r.out;

  const int frames = int(dir.entries("frames").size());
  const int dropFrame = int(std::ceil(2 * bar * FPS));
  std::vector<double> dropBeats;
  for (double t : from(start, house.beats))
    if (t >= 2 * bar - 0.01) dropBeats.push_back(t);
  expectPunchesOn(dir, "frames", frames, dropBeats);
  EXPECT_LT(4 * largestStep(dir, 0, dropFrame - 2), largestStep(dir, dropFrame + 20, frames - 1));
}

}  // namespace
}  // namespace knt
