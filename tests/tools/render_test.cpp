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

namespace knt {
namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : key(name) {
    const char* old = getenv(name);
    hadOld = old != nullptr;
    if (old) oldValue = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (hadOld)
      setenv(key, oldValue.c_str(), 1);
    else
      unsetenv(key);
  }

 private:
  const char* key;
  bool hadOld;
  std::string oldValue;
};

TEST(Render, TheSameCommandGivesTheSamePixels) {
  ScratchDir dir;
  for (const char* sub : {"a/", "b/"}) {
    const ToolRun r = runKinetra(
        {"render", "--size", "64x36", "--bars", "1", "--out", dir / sub, "zoom nhẹ theo nhịp, trôi nhẹ, xoay chậm"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  const std::vector<std::string> frames = dir.entries("a");
  ASSERT_EQ(frames, dir.entries("b"));
  ASSERT_EQ(frames.size(), 56u);  // one bar at 128 bpm, 30 fps: 1.875 s
  for (const std::string& name : frames)
    EXPECT_TRUE(fileBytes(dir / ("a/" + name)) == fileBytes(dir / ("b/" + name))) << name;
}

TEST(Render, APresetClipMovesOnTheBeat) {
  ScratchDir dir;
  // 120 bpm at 30 fps: a beat every 15 frames; two bars are 120 frames.
  const ToolRun r = runKinetra({"render", "--preset", "1", "--size", "64x36", "--fps", "30", "--bpm", "120", "--bars",
                                "2", "--out", dir / "f/"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("wrote " + dir / "f/" + " (120 frames, 64x36, 2 bars at 120 bpm): Zoom in · on every beat", 0),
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
  // Twelve 64 x 36 thumbnails in rows of four, each with a label strip below it.
  EXPECT_EQ(sheet.width, 8 + 4 * (64 + 8));
  EXPECT_EQ(sheet.height, 8 + 3 * (36 + 15 + 8));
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
  EXPECT_EQ(dir.entries("clip-frames").size(), 56u);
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
  EXPECT_EQ(dir.entries("out/clip-frames").size(), 56u);
}

TEST(Render, AnMp4ThatFfprobeReads) {
  ScratchDir dir;
  const ToolRun r =
      runKinetra({"render", "--size", "64x36", "--fps", "24", "--seconds", "1.5", "--out", dir / "clip.mp4", "zoom"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"clip.mp4"});
  const std::string command =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=width,height,nb_read_frames -of csv=p=0 '" +
      dir / "clip.mp4" + "'";
  FILE* probe = popen(command.c_str(), "r");
  ASSERT_NE(probe, nullptr);
  char line[128] = {};
  ASSERT_NE(fgets(line, sizeof line, probe), nullptr);
  pclose(probe);
  EXPECT_EQ(std::string(line), "64,36,36\n");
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
