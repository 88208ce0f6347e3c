// `kinetra render` end to end: the real plug-in in the headless host, tiny clips, files on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/image.h"
#include "host/test_card.h"
#include "tests/tools/tool_run.h"
#include "tools/render_command.h"
#include "tools/render_options.h"

namespace knt {
namespace {

TEST(Render, TheSameCommandGivesTheSamePixels) {
  ScratchDir dir;
  for (const char* sub : {"a/", "b/"}) {
    const ToolRun r = runKinetra(
        {"render", "--size", "64x36", "--bars", "1", "--out", dir / sub, "zoom nhẹ theo nhịp, trôi nhẹ, xoay chậm"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  const std::vector<std::string> frames = dir.entries("a");
  ASSERT_EQ(frames, dir.entries("b"));
  ASSERT_EQ(frames.size(), 60u);  // one bar at 120 bpm, 30 fps: 2 s
  for (const std::string& name : frames)
    EXPECT_TRUE(fileBytes(dir / ("a/" + name)) == fileBytes(dir / ("b/" + name))) << name;
}

TEST(Render, APresetClipMovesOnTheBeat) {
  ScratchDir dir;
  // 120 bpm at 30 fps: a beat every 15 frames; two bars are 120 frames.
  const ToolRun r = runKinetra({"render", "--preset", "1", "--size", "64x36", "--fps", "30", "--bpm", "120", "--bars",
                                "2", "--out", dir / "f/"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("wrote " + dir / "f/" + " (120 frames, 64x36, 2 bars at 120 bpm): Zoom vào · theo nhịp", 0),
            0u)
      << r.out;
  const std::vector<std::string> frames = dir.entries("f");
  ASSERT_EQ(frames.size(), 120u);
  EXPECT_EQ(frames.front(), frameName(0));
  EXPECT_EQ(frames.back(), frameName(119));

  const Image card = makeTestCard(64, 36);
  for (int beat = 0; beat < 7; ++beat) {
    const Image hit = frameAt(dir, "f", beat * 15 + 1), settled = frameAt(dir, "f", beat * 15 + 13);
    ASSERT_EQ(hit.width, 64);
    ASSERT_EQ(hit.height, 36);
    EXPECT_GT(meanDifference(hit, card), 2 * meanDifference(settled, card) + 1.0) << "beat " << beat;
  }
}

TEST(Render, AContactSheetAsTheOutputOrBesideIt) {
  ScratchDir dir;
  const ToolRun r = runKinetra({"render", "--size", "64x36", "--bars", "1", "--out", dir / "sheet.png", "--sheet",
                                dir / "sub/extra.png", "rung nhẹ"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(dir / "sheet.png and " + dir / "sub/extra.png"), std::string::npos) << r.out;
  Image sheet, extra;
  ASSERT_TRUE(loadImage(dir / "sheet.png", sheet));
  ASSERT_TRUE(loadImage(dir / "sub/extra.png", extra));
  // One bar: eight 64 x 36 thumbnails, every half beat, in rows of four, each with a label
  // strip below it.
  EXPECT_EQ(sheet.width, 8 + 4 * (64 + 8));
  EXPECT_EQ(sheet.height, 8 + 2 * (36 + 15 + 8));
  EXPECT_TRUE(sheet.pixels == extra.pixels);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"sheet.png", "sub"}));
}

TEST(Render, AMissingFfmpegKeepsTheFramesAsPng) {
  ScratchDir dir, emptyPath;
  ToolRun r;
  {
    ScopedEnv path("PATH", emptyPath.path);
    r = runKinetra(
        {"render", "--size", "64x36", "--bars", "1", "--out", dir / "clip.mp4", "--sheet", dir / "s.png", "zoom"});
  }
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot run \"ffmpeg\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the frames are kept as PNG in " + dir / "clip-frames/"), std::string::npos) << r.err;
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"clip-frames", "s.png"}));
  EXPECT_EQ(dir.entries("clip-frames").size(), 60u);
}

TEST(Render, AnFfmpegThatDiesMidwayLeavesNoVideoAndTheFramesAsPng) {
  ScratchDir dir;
  // A stand-in that reads a little of the stream and then fails, as an encoder that hits a
  // full disk would.
  const std::string fake = dir / "fake-ffmpeg";
  writeScript(fake, "head -c 20000 >/dev/null\necho 'disk full' >&2\nexit 3");
  const ToolRun r =
      runKinetra({"render", "--ffmpeg", fake, "--size", "64x36", "--bars", "1", "--out", dir / "out/clip.mp4", "zoom"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("disk full"), std::string::npos) << r.err;
  EXPECT_EQ(dir.entries("out"), std::vector<std::string>{"clip-frames"});
  EXPECT_EQ(dir.entries("out/clip-frames").size(), 60u);
}

// What ffprobe says of the first video stream: codec, tag, size, pixel format, decoded frames
// and WebM's alpha flag, as "hap,Hap1,64,36,rgb0,24," (fields in ffprobe's order).
std::string probe(const std::string& path) {
  const std::string command =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,codec_tag_string,width,height,pix_fmt,nb_read_frames:stream_tags=alpha_mode -of csv=p=0 '" +
      path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  char line[256] = {};
  const bool read = fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  return read ? line : "";
}

TEST(Render, EveryVideoFormatReadsBackInFfprobe) {
  // A still zoom is opaque; a spin with transparent edges shows transparent corners once it
  // has turned (not on the first frames).
  const std::vector<std::string> opaque = {"zoom"}, transparent = {"--edges", "transparent", "xoay nhanh"};
  struct Case {
    const char* file;
    std::vector<std::string> options;
    const char* probed;  // what ffprobe reads
    const char* codec;   // as the tool names it
  } cases[] = {
      {"clip.mp4", opaque, "h264,avc1,64,36,yuv420p,36\n", "H.264"},
      {"clip.mov", opaque, "hap,Hap1,64,36,rgb0,36\n", "HAP"},
      {"clip.mov", transparent, "hap,Hap5,64,36,rgba,36\n", "HAP Alpha"},
      {"clip.mov", {"--codec", "hap-q", "zoom"}, "hap,HapY,64,36,rgb0,36\n", "HAP Q"},
      {"clip.mov", {"--codec", "HAP-Alpha", "zoom"}, "hap,Hap5,64,36,rgba,36\n", "HAP Alpha"},
      {"clip.mov", {"--codec", "prores", "zoom"}, "prores,apch,64,36,yuv422p10le,36\n", "ProRes 422 HQ"},
      {"clip.mov", {"--codec", "prores-4444", "--edges", "transparent", "xoay nhanh"},
       "prores,ap4h,64,36,yuva444p12le,36\n", "ProRes 4444"},
      {"clip.webm", transparent, "vp9,[0][0][0][0],64,36,yuv420p,36,1\n", "VP9 with alpha"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::vector<std::string> args = {"render", "--size", "64x36", "--fps", "24", "--seconds", "1.5", "--out",
                                     dir / c.file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun r = runKinetra(args);
    ASSERT_EQ(r.code, 0) << c.file << " " << c.codec << ": " << r.err;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{c.file});
    EXPECT_EQ(probe(dir / c.file), c.probed) << c.codec;
    EXPECT_EQ(r.out.rfind("wrote " + dir / c.file + " (" + c.codec + ", 36 frames", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "") << c.codec;
  }
}

// A format without alpha keeps the picture over black and says, in one line, what keeps alpha.
TEST(Render, TransparencyInAFormatWithoutAlphaIsWarnedAbout) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--out", "clip.mp4"},
                                                 std::vector<std::string>{"--out", "clip.mov", "--codec", "prores"}}) {
    ScratchDir dir;
    std::vector<std::string> args = {"render", "--size", "64x36", "--fps", "24", "--bars", "1", "--edges",
                                     "transparent", "--out", dir / options[1], "xoay nhanh"};
    args.insert(args.end(), options.begin() + 2, options.end());
    const ToolRun r = runKinetra(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("kinetra: warning: the render has transparent pixels"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--codec hap-alpha or prores-4444, .webm"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

int largestDifference(const Image& a, const Image& b) {
  int worst = a.pixels.size() == b.pixels.size() ? 0 : 255;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
  return worst;
}

// A looped clip of N frames, rendered one frame longer: frame N is frame 0 again. The clip is
// the shortest span after which the picture repeats, as many times as the length asked
// needs: spans shorter and longer than the program's cycle, a period that does not divide
// that cycle, a cycle in seconds, Speed and Beat Offset (one that holds the clip back too),
// and a manual tempo.
TEST(Render, ALoopedClipEndsWhereItBegins) {
  const struct {
    std::vector<std::string> args;
    const char* loop;  // what the tool says it chose
  } cases[] = {
      {{"--bars", "1", "zoom đập theo nhịp"}, "loop: 4 repeats of 1 beat in 19 frames at 10 fps, 126.316 bpm (asked 128)"},
      {{"--bars", "2", "zoom in for 1 beat then pan left for 1 beat"},
       "loop: 4 repeats of 2 beats in 38 frames at 10 fps, 126.316 bpm (asked 128)"},
      // A turn every 3 beats in a one-step prompt, whose cycle is 16 beats: 6 beats hold a bar.
      {{"--bars", "1", "xoay 1 vòng mỗi 3 nhịp"}, "loop: 2 repeats of 3 beats in 28 frames at 10 fps, 128.571 bpm (asked 128)"},
      {{"--bars", "1", "rotate for 0.5 seconds then zoom for 1.5 seconds"},
       "loop: 1 repeat of 2 s in 20 frames at 10 fps"},
      {{"--bars", "1", "--speed", "2", "--beat-offset", "0.5", "xoay 90 độ mỗi nhịp, zoom in for 1 beat then pan left for 2 beats"},
       "loop: 1 repeat of 12 beats in 28 frames at 10 fps, 128.571 bpm (asked 128)"},
      {{"--bars", "1", "--beat-offset", "-3", "zoom in for 1 beat then pan left for 2 beats"},
       "loop: 2 repeats of 3 beats in 28 frames at 10 fps, 128.571 bpm (asked 128)"},
      {{"--bars", "1", "--sync", "manual", "--manual-bpm", "100", "zoom in for 1 beat then pan left for 2 beats"},
       "loop: 2 repeats of 3 beats in 36 frames at 10 fps, manual tempo 100 bpm"},
      // A video input of 30 frames loops with the clip: 150 frames hold 8 turns and 5 inputs.
      {{"--bars", "1", "--input", "@", "xoay 1 vòng mỗi 4 nhịp"},
       "loop: 8 repeats of 4 beats in 150 frames at 10 fps, 128 bpm\nloop: the input's 30 frames play 5 times in it"},
  };
  ScratchDir inputs;
  const std::string input = inputs / "in.mp4";
  ASSERT_EQ(runKinetra({"render", "--size", "64x36", "--fps", "10", "--seconds", "3", "--out", input, "pan left"}).code,
            0);
  for (const auto& c : cases) {
    ScratchDir dir;
    std::vector<std::string> args = {"--loop", "--bpm", "128", "--fps", "10", "--size", "64x36", "--out", dir / "f/"};
    for (const std::string& a : c.args) args.push_back(withPath(a, input));
    const RenderOptions o = parseRenderOptions(args);
    RenderPlan plan = planRender(o);
    EXPECT_EQ(plan.loopText, c.loop);
    const int frames = plan.frames;
    plan.frames = frames + 1;  // one frame past the end
    ToolRun r;
    {
      std::ostringstream out, err;
      std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
      std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
      r.code = render(o, plan);
      std::cout.rdbuf(oldOut);
      std::cerr.rdbuf(oldErr);
      r.err = err.str();
    }
    ASSERT_EQ(r.code, 0) << r.err;
    const Image first = frameAt(dir, "f", 0), pastTheEnd = frameAt(dir, "f", frames);
    EXPECT_LE(largestDifference(first, pastTheEnd), 2) << c.loop;
    // The loop is not trivially still.
    int moved = 0;
    for (int n = 1; n < frames; ++n) moved = std::max(moved, largestDifference(first, frameAt(dir, "f", n)));
    EXPECT_GT(moved, 16) << c.loop;
  }
}

// Without --loop, 2 bars at 128 bpm are 112.5 frames' worth in 113 frames: frame 113 is not
// frame 0, which is what --loop mends.
TEST(Render, AClipWithoutLoopStutters) {
  ScratchDir dir;
  const ToolRun r = runKinetra({"render", "--bpm", "128", "--seconds", "3.8", "--size", "64x36", "--out", dir / "f/",
                                "zoom in for 1 beat then pan left for 1 beat"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_GT(largestDifference(frameAt(dir, "f", 0), frameAt(dir, "f", 113)), 16);
}

TEST(Render, AStillInputFillsTheFrame) {
  ScratchDir dir;
  // A 2:1 picture, green in its middle half and red on the outer quarters. Filling a 16:9
  // frame keeps its middle 142 of 160 columns, so the red reaches 14 of 64 columns in
  // (stretched, it would reach 16).
  Image wide(160, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x) {
      uint8_t* p = wide.at(x, y);
      const bool middle = x >= 40 && x < 120;
      p[0] = middle ? 0 : 255;
      p[1] = middle ? 255 : 0;
      p[2] = 0;
      p[3] = 255;
    }
  ASSERT_TRUE(savePng(dir / "wide.png", wide));
  const ToolRun r = runKinetra({"render", "--input", dir / "wide.png", "--size", "64x36", "--seconds", "0.1", "--out",
                                dir / "f/", "giữ nguyên"});
  ASSERT_EQ(r.code, 0) << r.err;
  const Image out = frameAt(dir, "f", 0);
  for (int x : {2, 12, 51, 61}) EXPECT_GT(out.at(x, 18)[0], 200) << x;
  for (int x : {15, 32, 48}) EXPECT_GT(out.at(x, 18)[1], 200) << x;
}

TEST(Render, AVideoInputLoopsWhenShorterThanTheClip) {
  ScratchDir dir;
  // Ten frames of a turning card as the input video; a clip of 25 frames that passes its
  // input through shows the input's frame n % 10.
  ASSERT_EQ(runKinetra({"render", "--size", "64x36", "--fps", "10", "--seconds", "1", "--out", dir / "in.mp4",
                        "xoay 1 vòng mỗi 2 nhịp"})
                .code,
            0);
  const ToolRun r = runKinetra({"render", "--input", dir / "in.mp4", "--size", "64x36", "--fps", "10", "--seconds",
                                "2.5", "--out", dir / "f/", "giữ nguyên"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(dir.entries("f").size(), 25u);
  for (int n = 0; n < 5; ++n) {
    EXPECT_LT(meanDifference(frameAt(dir, "f", n), frameAt(dir, "f", n + 10)), 1.0) << n;
    EXPECT_LT(meanDifference(frameAt(dir, "f", n), frameAt(dir, "f", n + 20)), 1.0) << n;
  }
  EXPECT_GT(meanDifference(frameAt(dir, "f", 0), frameAt(dir, "f", 5)), 10.0);
}

TEST(Render, NothingTemporaryIsLeftBehind) {
  ScratchDir dir;
  ASSERT_EQ(
      runKinetra({"render", "--size", "64x36", "--bars", "1", "--out", dir / "a.gif", "--sheet", dir / "a.png", "snow"})
          .code,
      0);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.gif", "a.png"}));
  EXPECT_TRUE(temporaryFilesUnder(dir.path).empty());
}

}  // namespace
}  // namespace knt
