// The input probe's rules, without GL: the verdict of one read-back, and when a verdict that
// disagrees with what the probe holds true is trusted.
#include "plugin/input_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace knt {
namespace {

// An 8 x 8 read-back, opaque inside, with the given alpha on its 28 border cells except
// `odd` cells that get `oddAlpha`.
std::vector<uint8_t> readBack(uint8_t borderAlpha, int odd = 0, uint8_t oddAlpha = 0) {
  std::vector<uint8_t> rgba(8 * 8 * 4, 255);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (y == 0 || y == 7 || x == 0 || x == 7) rgba[(y * 8 + x) * 4 + 3] = odd-- > 0 ? oddAlpha : borderAlpha;
  return rgba;
}

TEST(InputProbe, TheBorderIsTransparentWhenItsMeanAlphaIsBelowHalf) {
  EXPECT_TRUE(borderIsTransparent(readBack(0).data()));
  EXPECT_TRUE(borderIsTransparent(readBack(127).data()));
  EXPECT_FALSE(borderIsTransparent(readBack(128).data()));  // exactly 128: opaque, the test is strict
  EXPECT_FALSE(borderIsTransparent(readBack(255).data()));
  // 27 cells at 128 and one at 127 average just below 128; the opaque middle does not count.
  EXPECT_TRUE(borderIsTransparent(readBack(128, 1, 127).data()));
  EXPECT_FALSE(borderIsTransparent(readBack(128, 1, 129).data()));
}

TEST(InputProbe, ADisagreeingVerdictIsTrustedOnlyWhenTheOneBeforeDisagreedToo) {
  const struct {
    ProbeBelief belief;
    bool verdict;
    ProbeBelief after;
  } cases[] = {
      {{false, 0}, false, {false, 0}},  // agrees
      {{true, 1}, true, {true, 0}},     // agrees: a pending disagreement is forgotten
      {{false, 0}, true, {false, 1}},   // disagrees once: not trusted yet
      {{false, 1}, true, {true, 0}},    // disagrees twice in a row: trusted
      {{true, 1}, false, {false, 0}},   // a new input size (streak 1): trusted at once
      {{true, 0}, false, {true, 1}},
  };
  for (const auto& c : cases) {
    const ProbeBelief after = weighVerdict(c.belief, c.verdict);
    EXPECT_EQ(after.transparent, c.after.transparent) << c.belief.transparent << c.belief.streak << c.verdict;
    EXPECT_EQ(after.streak, c.after.streak) << c.belief.transparent << c.belief.streak << c.verdict;
  }
}

}  // namespace
}  // namespace knt
