// Contact sheets and the picture scaling under them.
#include "media/contact_sheet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "media/resample.h"

namespace knt {
namespace {

Image filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  Image img(w, h);
  for (size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = r;
    img.pixels[i + 1] = g;
    img.pixels[i + 2] = b;
    img.pixels[i + 3] = a;
  }
  return img;
}

std::vector<int> indexes(const std::vector<SheetFrame>& frames) {
  std::vector<int> list;
  for (const SheetFrame& f : frames) list.push_back(f.index);
  return list;
}

std::vector<std::string> labels(const std::vector<SheetFrame>& frames) {
  std::vector<std::string> list;
  for (const SheetFrame& f : frames) list.push_back(f.label);
  return list;
}

// The beats of a clip of `frames` frames whose first plays `first` and each `perFrame` more.
std::vector<double> steady(int frames, double first, double perFrame) {
  std::vector<double> beats;
  for (int n = 0; n < frames; ++n) beats.push_back(first + n * perFrame);
  return beats;
}

// A section's name goes on the first sheet frame from its start (within half a frame); a
// section that started before the clip names the first frame, unless another starts on it.
TEST(ContactSheet, FramesSayWhereSectionsStart) {
  std::vector<SheetFrame> frames = {{0, "1.1"}, {10, "1.2"}, {20, "1.3"}, {30, "1.4"}};
  std::vector<double> seconds;
  for (int n = 0; n < 40; ++n) seconds.push_back(n / 10.0);
  markFrames(frames, seconds, {{-5, "intro"}, {1.5, "build"}, {2.04, "drop"}, {9, "outro"}});
  EXPECT_EQ(labels(frames), (std::vector<std::string>{"1.1 INTRO", "1.2", "1.3 DROP", "1.4"}));
}

// Sheet frames fall on the beat grid: the finest of half beats, beats, two beats, bars ... that
// fits, each on the frame nearest its beat.
TEST(ContactSheet, FramesFallOnTheBeatGrid) {
  // One bar at 120 bpm and 30 fps: 15 frames a beat, every half beat.
  const std::vector<SheetFrame> bar = beatGridFrames(steady(60, 0, 1.0 / 15));
  EXPECT_EQ(indexes(bar), (std::vector<int>{0, 8, 15, 23, 30, 38, 45, 53}));
  EXPECT_EQ(labels(bar), (std::vector<std::string>{"1.1", "1.1+", "1.2", "1.2+", "1.3", "1.3+", "1.4", "1.4+"}));
  // Four bars: every beat; sixteen bars: every bar; a frame more, and a seventeenth bar line
  // would not fit: every two bars.
  EXPECT_EQ(labels(beatGridFrames(steady(240, 0, 1.0 / 15))).size(), 16u);
  EXPECT_EQ(labels(beatGridFrames(steady(960, 0, 1.0 / 15)))[1], "2.1");
  EXPECT_EQ(labels(beatGridFrames(steady(961, 0, 1.0 / 15)))[1], "3.1");
  // A clip that starts off the grid (Beat Offset 0.3) takes the next grid point: frame 3 plays
  // beat 0.5; a negative offset counts back from bar 1.
  const std::vector<SheetFrame> late = beatGridFrames(steady(60, 0.3, 1.0 / 15));
  EXPECT_EQ(late.front(), (SheetFrame{3, "1.1+"}));
  EXPECT_EQ(beatGridFrames(steady(60, -1, 1.0 / 15)).front(), (SheetFrame{0, "0.4"}));
  // Too few frames for half beats (3 frames a bar): every beat, one frame each at most.
  EXPECT_EQ(indexes(beatGridFrames(steady(6, 0, 4.0 / 3))), (std::vector<int>{0, 2, 3, 5}));
  // A song that speeds up: the first frame at or after each of its beats, wherever they fall;
  // none for a beat after the last frame.
  EXPECT_EQ(indexes(beatGridFrames({0, 0.4, 0.8, 1.0, 1.2, 1.45, 1.7})), (std::vector<int>{0, 2, 3, 6}));
  // 128 bpm at 30 fps, a beat every 14.06 frames: every beat at the same phase, on the first
  // frame at or after it, never on the one just before.
  const std::vector<double> demo = steady(240, 0, 128.0 / 60 / 30);
  for (const SheetFrame& f : beatGridFrames(demo)) {
    const double beat = std::round(demo[size_t(f.index)]);
    EXPECT_GE(demo[size_t(f.index)], beat - 1e-9) << f.label;
    if (f.index > 0) {
      EXPECT_LT(demo[size_t(f.index) - 1], beat) << f.label;
    }
  }
  // Beats that stand still (frozen) give no grid.
  EXPECT_TRUE(beatGridFrames(steady(60, 2, 0)).empty());
  EXPECT_EQ(indexes(evenFrames(225, 12, "")), (std::vector<int>{0, 18, 37, 56, 75, 93, 112, 131, 150, 168, 187, 206}));
  EXPECT_EQ(indexes(evenFrames(5, 12, "")), (std::vector<int>{0, 1, 2, 3, 4}));
  ContactSheet sheet(evenFrames(24, 12, ""), 64, 36);
  EXPECT_TRUE(sheet.wants(22));
  EXPECT_FALSE(sheet.wants(23));
}

TEST(ContactSheet, ThumbnailsOverTheBackgroundWithLabelsBelow) {
  // Five frames of 640 x 360: thumbnails of 320 x 180 in rows of four, labels at twice the
  // font size.
  std::vector<SheetFrame> frames;
  for (int i = 0; i < 5; ++i) frames.push_back({i, "BEAT " + std::to_string(i)});
  ContactSheet sheet(frames, 640, 360);
  for (int i = 0; i < 5; ++i) sheet.add(i, i == 4 ? filled(640, 360, 0, 0, 0, 0) : filled(640, 360, 0, 200, 0));
  const Image out = sheet.compose();
  const int labelHeight = 7 * 2 + 8;
  ASSERT_EQ(out.width, 8 + 4 * (320 + 8));
  ASSERT_EQ(out.height, 8 + 2 * (180 + labelHeight + 8));
  EXPECT_EQ(out.at(8 + 160, 8 + 90)[1], 200);                            // first thumbnail
  EXPECT_EQ(out.at(4, 4)[1], out.at(out.width - 1, out.height - 1)[1]);  // background
  // The transparent fifth frame shows the background; the sixth to eighth places are empty.
  const int row2 = 8 + 180 + labelHeight + 8;
  EXPECT_EQ(out.at(8 + 160, row2 + 90)[1], out.at(4, 4)[1]);
  // The label "BEAT 0" under the first thumbnail: the B's left stem is lit, the gap after
  // it is not.
  const int labelTop = 8 + 180 + 4;
  EXPECT_GT(out.at(8, labelTop + 6)[0], 200);
  EXPECT_LT(out.at(8 + 5 * 2, labelTop + 6)[0], 100);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out.at(i, i)[3], 255);
}

TEST(ContactSheet, TextWidthAndUnknownCharacters) {
  EXPECT_EQ(textWidth("", 1), 0);
  EXPECT_EQ(textWidth("8", 1), 5);
  EXPECT_EQ(textWidth("BEAT 1.25", 2), (9 * 6 - 1) * 2);
  Image img(20, 9);
  const uint8_t white[3] = {255, 255, 255};
  drawText(img, 1, 1, "?~", 1, white);  // no glyphs: nothing drawn
  for (uint8_t v : img.pixels) EXPECT_EQ(v, 0);
  drawText(img, 1, 1, "1", 1, white);
  EXPECT_EQ(img.at(3, 1)[0], 255);  // the top of the 1's stem
  EXPECT_EQ(img.at(1, 1)[0], 0);
}

TEST(Resample, AUniformPictureStaysUniformAtAnySize) {
  const Image grey = filled(37, 23, 90, 120, 150, 200);
  for (auto size : {std::pair<int, int>{10, 7}, {37, 23}, {100, 61}, {1, 1}, {64, 36}})
    for (const Image& out : {resize(grey, size.first, size.second), fillTo(grey, size.first, size.second)}) {
      ASSERT_EQ(out.width, size.first);
      ASSERT_EQ(out.height, size.second);
      for (size_t i = 0; i < out.pixels.size(); ++i) ASSERT_EQ(out.pixels[i], grey.pixels[i % 4]) << i;
    }
}

TEST(Resample, FillingCropsTheOverflowAndKeepsTheCentre) {
  // 4 x 1 stripes red, green, green, blue; filled into 2 x 1 (same aspect) and into 1 x 1
  // (square: the middle half).
  Image stripes(4, 1);
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int x = 0; x < 4; ++x)
    for (int c = 0; c < 3; ++c) stripes.at(x, 0)[c] = colours[x][c], stripes.at(x, 0)[3] = 255;
  const Image square = fillTo(stripes, 1, 1);
  EXPECT_EQ(square.at(0, 0)[0], 0);
  EXPECT_EQ(square.at(0, 0)[1], 255);
  const Image half = resize(stripes, 2, 1);
  EXPECT_EQ(half.at(0, 0)[0], 128);
  EXPECT_EQ(half.at(1, 0)[2], 128);
}

}  // namespace
}  // namespace knt
