// Pictures of the headless host without GL: the built-in test card and picture files.
#include <gtest/gtest.h>

#include <string>

#include "host/image.h"
#include "host/test_card.h"

namespace knt {
namespace {

TEST(TestCard, OpaqueAtAnySizeAndTheSameEveryTime) {
  for (auto size : {std::pair<int, int>{1, 1}, {64, 48}, {320, 180}, {33, 200}}) {
    const Image card = makeTestCard(size.first, size.second);
    ASSERT_EQ(card.width, size.first);
    ASSERT_EQ(card.height, size.second);
    ASSERT_EQ(card.pixels.size(), size_t(size.first) * size.second * 4);
    for (size_t i = 3; i < card.pixels.size(); i += 4) ASSERT_EQ(card.pixels[i], 255);
    EXPECT_TRUE(makeTestCard(size.first, size.second).pixels == card.pixels);
  }
  EXPECT_TRUE(makeTestCard(0, 10).empty());
  EXPECT_TRUE(makeTestCard(10, -3).empty());
}

TEST(TestCard, CornerDiscsShowTheOrientation) {
  const Image card = makeTestCard(320, 180);
  const uint8_t* topLeft = card.at(45, 36);  // disc centres at 14% / 86% across, 20% / 80% down
  const uint8_t* bottomRight = card.at(275, 144);
  EXPECT_GT(topLeft[0], 200);  // red
  EXPECT_LT(topLeft[1], 80);
  EXPECT_GT(bottomRight[0], 200);  // yellow
  EXPECT_GT(bottomRight[1], 200);
  EXPECT_LT(bottomRight[2], 80);
}

TEST(TestCard, TransparentBorderFramesTheCard) {
  const Image card = makeTestCard(64, 48, 4);
  for (int x = 0; x < 64; ++x) {
    EXPECT_EQ(card.at(x, 3)[3], 0);
    EXPECT_EQ(card.at(x, 44)[3], 0);
    EXPECT_EQ(card.at(x, 0)[0], 0);  // transparent black, as premultiplied colour must be
  }
  EXPECT_EQ(card.at(3, 20)[3], 0);
  EXPECT_EQ(card.at(4, 20)[3], 255);
  EXPECT_EQ(card.at(59, 20)[3], 255);
  EXPECT_EQ(card.at(60, 20)[3], 0);
  // A frame wider than the picture leaves nothing, and no fault.
  const Image none = makeTestCard(16, 16, 1 << 30);
  for (size_t i = 3; i < none.pixels.size(); i += 4) EXPECT_EQ(none.pixels[i], 0);
}

TEST(ImageFile, PngKeepsPremultipliedPixels) {
  Image img = makeTestCard(40, 30, 2);
  uint8_t* p = img.at(10, 10);
  p[0] = 60, p[1] = 30, p[2] = 90, p[3] = 128;  // half transparent
  p = img.at(11, 10);
  p[0] = 1, p[1] = 0, p[2] = 1, p[3] = 3;  // nearly transparent
  const std::string path = ::testing::TempDir() + "knt_host_image_test.png";
  ASSERT_TRUE(savePng(path, img));
  Image back;
  ASSERT_TRUE(loadImage(path, back));
  ASSERT_EQ(back.width, 40);
  ASSERT_EQ(back.height, 30);
  int worst = 0;
  for (size_t i = 0; i < img.pixels.size(); ++i)
    worst = std::max(worst, std::abs(int(back.pixels[i]) - int(img.pixels[i])));
  EXPECT_LE(worst, 1);
  std::remove(path.c_str());
}

TEST(ImageFile, FailuresAreReported) {
  EXPECT_FALSE(savePng(::testing::TempDir() + "knt_empty.png", Image()));
  EXPECT_FALSE(savePng("/nonexistent-dir/knt.png", makeTestCard(4, 4)));
  // /dev/full takes the open and fails every write, as a full disk does.
  EXPECT_FALSE(savePng("/dev/full", makeTestCard(64, 64)));
  Image img = makeTestCard(4, 4);
  EXPECT_FALSE(loadImage("/nonexistent-dir/knt.png", img));
  EXPECT_TRUE(img.empty());
}

}  // namespace
}  // namespace knt
