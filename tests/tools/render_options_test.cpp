// The command line of `kinetra render`: every value checked before anything is rendered, and
// the plan made from it (length, tempo, --loop).
#include "tools/render_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "tests/tools/tool_run.h"
#include "tools/cli.h"
#include "tools/render_plan.h"

namespace knt {
namespace {

float setting(const RenderOptions& o, const std::string& name) {
  for (const PluginSetting& s : o.settings)
    if (PARAMS[s.param].name == name) return s.value;
  return -1;
}

TEST(RenderOptions, DefaultsAndTheClipLength) {
  const RenderOptions o = parseRenderOptions({"zoom", "nhẹ"});
  EXPECT_EQ(o.prompt, "zoom nhẹ");
  EXPECT_EQ(o.outPath, "out/render.mp4");
  EXPECT_EQ(o.outKind, OutputKind::Mp4);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.bpm, 120);
  EXPECT_TRUE(o.settings.empty());
  const RenderPlan plan = planRender(o);
  EXPECT_EQ(plan.frames, 240);  // 4 bars at 120 bpm = 8 s
  EXPECT_EQ(lengthText(plan), "4 bars");
  EXPECT_EQ(plan.bpm, 120);

  const RenderOptions s = parseRenderOptions({"--seconds", "2.5", "--fps", "24", "--preset", "3", "--out", "a.gif"});
  EXPECT_EQ(planRender(s).frames, 60);
  EXPECT_EQ(lengthText(planRender(s)), "2.5 s");
  EXPECT_EQ(s.preset, 3);
  EXPECT_EQ(s.prompt, "");
  EXPECT_EQ(planRender(parseRenderOptions({"--seconds", "0.001", "x"})).frames, 1);
}

TEST(RenderOptions, PluginParametersBecomeHostValues) {
  const RenderOptions o =
      parseRenderOptions({"--intensity",   "150",  "--speed",  "x1/2", "--sync",  "manual",      "--manual-bpm", "90",
                          "--beat-offset", "-0.5", "--smooth", "0",    "--edges", "Transparent", "--mix",        "0.5",
                          "--quality",     "fast", "--freeze", "on",   "zoom"});
  EXPECT_EQ(setting(o, "Intensity %"), 150);
  EXPECT_EQ(setting(o, "Speed"), 1);
  EXPECT_EQ(setting(o, "Sync"), 1);
  EXPECT_EQ(setting(o, "Manual BPM"), 90);
  EXPECT_EQ(setting(o, "Beat Offset"), -0.5f);
  EXPECT_EQ(setting(o, "Smooth"), 0);
  EXPECT_EQ(setting(o, "Edges"), 4);
  EXPECT_EQ(setting(o, "Mix"), 0.5f);
  EXPECT_EQ(setting(o, "Quality"), 2);
  EXPECT_EQ(setting(o, "Freeze"), 1);
  // Sent in the order of the host's parameter table.
  std::vector<std::string> names;
  for (const PluginSetting& s : o.settings) names.push_back(PARAMS[s.param].name);
  EXPECT_EQ(names, (std::vector<std::string>{"Intensity %", "Speed", "Sync", "Manual BPM", "Beat Offset", "Smooth",
                                             "Edges", "Mix", "Freeze", "Quality"}));
  // A manual tempo does not need the host's bar counter, so few frames a bar are fine.
  EXPECT_NO_THROW(planRender(parseRenderOptions({"--sync", "manual", "--fps", "1", "zoom"})));
}

TEST(RenderOptions, OutputKindBySizeAndPath) {
  ScratchDir dir;
  EXPECT_EQ(outputKindFor("a/b.MP4"), OutputKind::Mp4);
  EXPECT_EQ(outputKindFor("b.gif"), OutputKind::Gif);
  EXPECT_EQ(outputKindFor("sheet.png"), OutputKind::Sheet);
  EXPECT_EQ(outputKindFor("frames/"), OutputKind::Frames);
  EXPECT_EQ(outputKindFor(dir.path), OutputKind::Frames);  // an existing directory
  EXPECT_THROW(outputKindFor("clip.avi"), UsageError);
  EXPECT_THROW(outputKindFor("frames"), UsageError);

  int w = 0, h = 0;
  EXPECT_TRUE(parseSize("16x8192", w, h));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8192);
  for (const char* bad :
       {"0x0", "100000x10", "abc", "64x", "x36", "64x36x2", "-64x36", "64 x36", "15x36", "64X36", "8193x16"})
    EXPECT_FALSE(parseSize(bad, w, h)) << bad;
}

TEST(RenderOptions, NumbersAreDecimalAndTheirMessagesSayWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" when the arguments are accepted
  };
  const Case cases[] = {
      {{"--fps", "0x10"}, "--fps needs a whole number from 1 to 240, not \"0x10\""},
      {{"--fps", " 30"}, "--fps needs a whole number from 1 to 240, not \" 30\""},
      {{"--bpm", "0x50"}, "--bpm needs a decimal number, not \"0x50\""},
      {{"--bpm", "infinity"}, "--bpm needs a decimal number, not \"infinity\""},
      {{"--bpm", "1e999"}, "--bpm must be from 20 to 999, not 1e999"},
      {{"--bpm", "1e3"}, "--bpm must be from 20 to 999, not 1e3"},
      {{"--seconds", "1e999"}, "--seconds is out of range: 1e999"},
      {{"--intensity", "1e-320"}, ""},  // a subnormal is a number: as good as 0
      {{"--beat-offset", "-.5"}, ""},
      {{"--fps", "+24"}, ""},
      {{"--fps", "2.4e1"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("zoom");
    std::string error;
    try {
      parseRenderOptions(args);
    } catch (const UsageError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.args[0] << " " << c.args[1];
  }
  EXPECT_EQ(setting(parseRenderOptions({"--intensity", "1e-320", "zoom"}), "Intensity %"), 0.0f);
  EXPECT_EQ(parseRenderOptions({"--fps", "2.4e1", "zoom"}).fps, 24);
}

// The forms a VJ writes: speeds as factors, intensity in percent, sizes by name.
TEST(RenderOptions, SpeedIntensityAndSizeForms) {
  const struct {
    const char* speed;
    float index;
  } speeds[] = {{"x2", 3}, {"2", 3}, {"2x", 3}, {"X2", 3}, {"1/2", 1}, {"x1/2", 1}, {"0.5", 1},
                {"1/4", 0}, {"1", 2},  {"x4", 4}, {"4", 4}};
  for (const auto& s : speeds) EXPECT_EQ(setting(parseRenderOptions({"--speed", s.speed, "zoom"}), "Speed"), s.index) << s.speed;
  EXPECT_EQ(setting(parseRenderOptions({"--intensity", "150%", "zoom"}), "Intensity %"), 150);
  EXPECT_EQ(setting(parseRenderOptions({"--intensity", "150", "zoom"}), "Intensity %"), 150);
  const struct {
    const char* size;
    int width, height;
  } sizes[] = {{"720p", 1280, 720},     {"1080p", 1920, 1080},   {"4K", 3840, 2160},
               {"square", 1080, 1080}, {"vertical", 1080, 1920}, {"320x240", 320, 240}};
  for (const auto& s : sizes) {
    const RenderOptions o = parseRenderOptions({"--size", s.size, "zoom"});
    EXPECT_EQ(o.width, s.width) << s.size;
    EXPECT_EQ(o.height, s.height) << s.size;
  }
  // --language is --lang.
  EXPECT_EQ(parseRenderOptions({"--language", "vi", "zoom"}).language, Lang::Vietnamese);
  EXPECT_EQ(parseRenderOptions({"--lang", "plain", "zoom"}).language, Lang::VietnamesePlain);
}

// What --loop says when the motion cannot come round exactly.
TEST(RenderOptions, ALoopSaysWhatDoesNotRepeat) {
  const struct {
    const char* prompt;
    const char* note;  // "" for none
  } cases[] = {
      {"pulse zoom on beat", ""},
      {"trôi nhẹ", "loop: some motion never repeats"},
      {"pulse zoom on beat, snow", "loop: snow, rain, sparkles, grain and VHS run on seconds"},
  };
  for (const auto& c : cases) {
    const std::string text = planRender(parseRenderOptions({"--loop", c.prompt})).loopText;
    const size_t line = text.find('\n');
    EXPECT_EQ(line == std::string::npos ? "" : text.substr(line + 1, std::strlen(c.note)), c.note) << text;
  }
  // A prompt that ends in a fade-out plays once and holds; the length stays as asked.
  const RenderPlan outro = planRender(parseRenderOptions({"--loop", "zoom in for 2 beats then fade out for 2 beats"}));
  EXPECT_EQ(outro.loopText, "loop: the prompt ends with a fade-out that plays once and holds, so it cannot loop");
  EXPECT_EQ(outro.prerollSeconds, 0);
  EXPECT_EQ(outro.frames, 240);
  // Frozen, any length loops; the length stays as asked.
  const RenderPlan frozen = planRender(parseRenderOptions({"--loop", "--freeze", "on", "--bars", "3", "zoom"}));
  EXPECT_EQ(frozen.loopText, "loop: frozen, every frame is the same");
  EXPECT_EQ(frozen.frames, 180);
}

// Each video file takes its own codecs; a .mov without --codec follows the render's alpha.
TEST(RenderOptions, CodecsByFile) {
  const struct {
    const char* out;
    const char* codec;  // "" for none
    Codec expected;
    bool follows;
  } cases[] = {
      {"a.mov", "", Codec::Hap, true},           {"a.mov", "hap", Codec::Hap, false},
      {"a.mov", "hap-alpha", Codec::HapAlpha, false}, {"a.MOV", "Hap-Q", Codec::HapQ, false},
      {"a.mov", "prores", Codec::ProRes, false}, {"a.mov", "prores-4444", Codec::ProRes4444, false},
      {"a.webm", "", Codec::Vp9, false},         {"a.mp4", "", Codec::H264, false},
      {"a.gif", "", Codec::Gif, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--out", c.out, "zoom"};
    if (*c.codec) args.insert(args.end(), {"--codec", c.codec});
    const RenderOptions o = parseRenderOptions(args);
    EXPECT_EQ(o.codec, c.expected) << c.out << " " << c.codec;
    EXPECT_EQ(o.codecFollowsAlpha, c.follows) << c.out << " " << c.codec;
  }
  // ProRes takes any height.
  EXPECT_EQ(parseRenderOptions({"--out", "a.mov", "--codec", "prores", "--size", "1282x721", "zoom"}).height, 721);
}

// Bad arguments end the command with exit code 2 and one line on stderr before anything is
// rendered: nothing appears in the output's directory, not even the directory.
TEST(RenderOptions, BadArgumentsExitWithTwoAndWriteNothing) {
  ScratchDir dir;
  const std::string out = dir / "new/clip.mp4";
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus", "zoom"},
      {"--size", "0x0", "zoom"},
      {"--size", "100000x10", "zoom"},
      {"--size", "abc", "zoom"},
      {"--size", "65x36", "zoom"},  // H.264 needs even sides
      {"--input", dir.path, "zoom"},
      {"--preset", "34"},
      {"--preset", "0", "zoom"},
      {"--preset", "1.5"},
      {},
      {"--fps", "0", "zoom"},
      {"--fps", "1", "zoom"},  // fewer than 3 frames a bar at 120 bpm
      {"--bpm", "1000", "zoom"},
      {"--bars", "0", "zoom"},
      {"--bars", "2", "--seconds", "3", "zoom"},
      {"--seconds", "nan", "zoom"},
      {"--intensity", "201", "zoom"},
      {"--speed", "x3", "zoom"},
      {"--sync", "resolume", "zoom"},
      {"--manual-bpm", "10", "zoom"},
      {"--beat-offset", "5", "zoom"},
      {"--smooth", "-0.1", "zoom"},
      {"--edges", "wrap", "zoom"},
      {"--mix", "2", "zoom"},
      {"--quality", "high", "zoom"},
      {"--freeze", "yes", "zoom"},
      {"--language", "fr", "zoom"},
      {"--lang", "fr", "zoom"},
      {"-l", "en", "zoom"},
      {"--speed", "3", "zoom"},
      {"--speed", "1/0", "zoom"},
      {"--intensity", "150%%", "zoom"},
      {"--intensity", "%", "zoom"},
      {"--size", "8k", "zoom"},
      {"--out", "a.mov", "--codec", "h264", "zoom"},
      {"--out", "a.mp4", "--codec", "hap", "zoom"},
      {"--out", "a.png", "--codec", "hap", "zoom"},
      {"--out", "a.mov", "--size", "1282x720", "zoom"},  // HAP needs multiples of 4
      {"--sheet", dir / "s.jpg", "zoom"},
      {"--sheet", dir / "new/clip.mp4", "zoom"},
      {"--fps"},
      {"--start", "1", "zoom"},  // a point in a song, without one
      {"--downbeat", "2", "zoom"},
      {"--audio", "", "zoom"},
      {"--audio", dir / "song.wav", "--start", "-1", "zoom"},
      {"--audio", dir / "song.wav", "--downbeat", "0", "zoom"},
      {"--bpm-range", "80-160", "zoom"},
      {"--audio", dir / "song.wav", "--bpm-range", "160-80", "zoom"},
      {"--audio", dir / "song.wav", "--downbeat", "1", "--downbeat", "x", "zoom"},
  };
  for (std::vector<std::string> args : bad) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    // The option under test decides, whatever comes first: the output is valid by default.
    if (std::find(args.begin(), args.end(), "--out") == args.end()) args.insert(args.begin(), {"--out", out});
    args.insert(args.begin(), "render");
    const ToolRun r = runKinetra(args);
    EXPECT_EQ(r.code, 2) << joined;
    EXPECT_EQ(r.out, "") << joined;
    EXPECT_EQ(r.err.rfind("kinetra: ", 0), 0u) << joined << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined << r.err;
  }
  // An input that is not there is no usage error: exit code 1.
  const ToolRun missing = runKinetra({"render", "--out", out, "--input", dir / "missing.png", "zoom"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "kinetra: cannot read input " + dir / "missing.png" +
                             ": No such file or directory; nothing was written\n");
  // An input that is neither a picture nor a video ffmpeg can decode, or no ffmpeg to try.
  std::ofstream(dir / "notes.txt") << "not a picture";
  for (const std::string& ffmpeg : {std::string("ffmpeg"), dir / "no-ffmpeg"}) {
    const ToolRun r = runKinetra({"render", "--ffmpeg", ffmpeg, "--out", out, "--input", dir / "notes.txt", "zoom"});
    EXPECT_EQ(r.code, 2) << ffmpeg;
    EXPECT_EQ(r.err.rfind("kinetra: cannot read input " + dir / "notes.txt", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_NE(runKinetra({"render", "--out", out, "--input", dir / "notes.txt", "zoom"})
                .err.find("neither a picture nor a video that ffmpeg can decode"),
            std::string::npos);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace knt
