// The size of the low-resolution copy, without GL.
#include "plugin/low_res_copy.h"

#include <gtest/gtest.h>

namespace knt {
namespace {

TEST(LowResCopy, HalfTheInputKeepingItsAspectWithinEightTo512) {
  const struct {
    int32_t w, h, lw, lh;
  } cases[] = {
      {1920, 1080, 512, 288},  // 1024 wide or more: 512 wide
      {640, 480, 320, 240},    // half
      {10, 10, 8, 8},          // never below 8
      {400, 2000, 102, 512},   // the height rule: 512 high, the width from the aspect
      {1024, 4096, 128, 512},
  };
  for (const auto& c : cases) {
    int32_t lw = 0, lh = 0;
    lowCopySize(c.w, c.h, lw, lh);
    EXPECT_EQ(lw, c.lw) << c.w << "x" << c.h;
    EXPECT_EQ(lh, c.lh) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace knt
