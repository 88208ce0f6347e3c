/*
 * Tests the frame State: its position-indexed field table, how sanitizeState wraps, rounds and
 * clamps values, how lerpState blends, the low-resolution check and the easeShape curves. Each
 * test starts from a default State, which counts as neutral, changes a few fields and compares the
 * result with worked numbers.
 */
#include "motion/frame_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace knt {
namespace {

// kNaN and kInf check that sanitizeState turns a non-finite value into 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares raw bytes, so two identical NaN bit patterns count as equal and -0 differs from +0,
// unlike float ==.
bool sameBits(const State& a, const State& b) { return std::memcmp(&a, &b, sizeof(State)) == 0; }

TEST(FrameState, FieldTableWalksAll89InOrder) {
  // Spot checks of the name at chosen indexes; the full order is covered by the offset loop below.
  const struct { int index; const char* name; } landmarks[] = {
      {0, "zoom"}, {17, "waveFreq"}, {30, "kaleidoSegments"}, {55, "hue"},
      {60, "flashColor[0]"}, {62, "flashColor[2]"}, {63, "tint"}, {64, "tintColor[0]"},
      {67, "snow"}, {81, "grainSeed"}, {82, "alpha"}, {83, "cover"}, {84, "trails"},
      {85, "freeze"}, {86, "black"}, {87, "whipX"}, {88, "whipY"},
  };
  for (const auto& l : landmarks) EXPECT_EQ(std::string(STATE_FIELDS[l.index].name), l.name);
  // Offset i * sizeof(float) for every index means State is an unpadded run of floats, so
  // stateField can address any field by its position.
  for (int i = 0; i < STATE_FIELD_COUNT; ++i)
    EXPECT_EQ(STATE_FIELDS[i].offset, i * sizeof(float)) << STATE_FIELDS[i].name;

  State s;
  stateField(s, 63) = 0.25f;
  EXPECT_EQ(s.tint, 0.25f);
  // Default values are not all zero: index 17 starts at 3 and index 22 at -1.
  EXPECT_EQ(stateField(s, 17), 3.0f);  // neutral wave frequency
  EXPECT_EQ(stateField(s, 22), -1.0f); // endless ripples
}

TEST(FrameState, NeutralStateSanitizesToItself) {
  State s;
  sanitizeState(s);
  // A neutral State must already satisfy every clamp, so sanitizing it changes no byte.
  EXPECT_TRUE(sameBits(s, State()));
}

TEST(FrameState, SanitizeWrapsRoundsAndClamps) {
  const float pi = static_cast<float>(M_PI);
  // A pointer-to-member lets one loop drive a different field in each case.
  struct Case {
    float State::*field;
    float in;
    float out;
  } cases[] = {
      {&State::rotation, 7.0f, 7.0f - 2.0f * pi},
      {&State::rotation, -4.0f, -4.0f + 2.0f * pi},
      {&State::rotation, pi, pi},
      {&State::rotation, -pi, pi},
      {&State::tiltY, 7.0f, 7.0f - 2.0f * pi},
      {&State::kaleidoSegments, 2.5f, 3.0f},
      {&State::kaleidoSegments, 40.0f, 24.0f},
      {&State::tileCount, 0.2f, 1.0f},
      {&State::mirrorMode, -0.5f, 0.0f},
      {&State::scrollX, -3.5f, -1.5f},
      {&State::scrollY, 5.0f, 1.0f},
      {&State::hue, 7.0f, 7.0f - 2.0f * pi},
      {&State::hue, -7.0f, -7.0f + 2.0f * pi},
      {&State::zoom, kNaN, 0.0f},
      {&State::zoom, 9.0f, 4.0f},
      {&State::stretchX, -3.0f, -2.0f},
      {&State::alpha, kInf, 0.0f},
      {&State::contrast, -1.0f, -0.9f},
      {&State::cover, 5.0f, 3.0f},
      {&State::wavePhase, 1234.5f, 1234.5f},  // phases are not clamped
  };
  for (const Case& c : cases) {
    State s;
    // A fresh State per case means only the field under test differs from neutral.
    s.*c.field = c.in;
    sanitizeState(s);
    EXPECT_NEAR(s.*c.field, c.out, 1e-5f) << "input " << c.in;
  }
  State colours;
  colours.flashColor[1] = 2.0f;
  colours.tintColor[2] = -1.0f;
  sanitizeState(colours);
  EXPECT_EQ(colours.flashColor[1], 1.0f);
  EXPECT_EQ(colours.tintColor[2], 0.0f);
}

TEST(FrameState, LerpBlendsSnapsAndFollowsPhases) {
  State a, b;
  a.zoom = 0.0f;
  b.zoom = 1.0f;
  a.kaleidoSegments = 6;
  b.kaleidoSegments = 12;
  a.rippleAmp = 0.05f;
  a.ripplePhase = 1.0f;
  b.rippleAmp = 0.0f;
  b.ripplePhase = 2.0f;
  b.snow = 1.0f;
  b.snowOffset = 7.0f;
  a.snowOffset = 3.0f;

  State half;
  lerpState(a, b, 0.5f, half);
  EXPECT_FLOAT_EQ(half.zoom, 0.5f);
  // Snapped fields take b's value from t = 0.5 upward; the 0.4999 case below still gives a's 6.
  EXPECT_EQ(half.kaleidoSegments, 12.0f);  // snapped fields switch at 0.5
  EXPECT_EQ(half.ripplePhase, 1.0f);       // b has no ripples: a's phase stays
  EXPECT_FLOAT_EQ(half.rippleAmp, 0.025f);
  EXPECT_EQ(half.snowOffset, 7.0f);        // b owns its snow: b's offset

  State early;
  lerpState(a, b, 0.4999f, early);
  EXPECT_EQ(early.kaleidoSegments, 6.0f);

  State over, under;
  // t is clamped to [0, 1], so 1.7 gives b's zoom of 1 and -3 gives a's zoom of 0.
  lerpState(a, b, 1.7f, over);
  lerpState(a, b, -3.0f, under);
  EXPECT_EQ(over.zoom, 1.0f);
  EXPECT_EQ(under.zoom, 0.0f);
}

TEST(FrameState, LerpMayWriteIntoItsInputs) {
  State a, b;
  a.panX = 1.0f;
  b.panX = 3.0f;
  State expected;
  lerpState(a, b, 0.25f, expected);
  // The output aliases b, yet the result must match the unaliased call, so no write may clobber a
  // value that is still needed.
  lerpState(a, b, 0.25f, b);
  EXPECT_TRUE(sameBits(expected, b));
}

TEST(FrameState, FlashColourStaysWithTheFlashThatShows) {
  State a, b;
  a.flash = 0.5f;
  a.flashColor[0] = 0.1f;
  b.flashColor[0] = 0.9f;
  State out;
  lerpState(a, b, 0.8f, out);
  EXPECT_EQ(out.flashColor[0], 0.1f);  // only a flashes: keep its colour
  b.flash = 0.2f;
  lerpState(a, b, 0.2f, out);
  EXPECT_EQ(out.flashColor[0], 0.9f);  // both flash: b's colour
}

TEST(FrameState, UsesLowResThresholds) {
  State s;
  s.blur = 0.002f;
  EXPECT_FALSE(usesLowRes(s));
  // Blur of 0.002 stays under the cutoff, while a dolly of magnitude 0.0021 crosses it even though
  // it is negative.
  s.dolly = -0.0021f;
  EXPECT_TRUE(usesLowRes(s));
  State glow;
  glow.glow = 0.01f;
  EXPECT_TRUE(usesLowRes(glow));
}

TEST(FrameState, EaseShapes) {
  const struct { Shape shape; float x; float y; } cases[] = {
      {Shape::Elastic, 0.5f, 1.015625f}, {Shape::Punch, 0.5f, 0.9375f},
      {Shape::None, 0.5f, 0.5f},         {Shape::Linear, 0.3f, 0.3f},
      {Shape::EaseIn, 0.5f, 0.125f},     {Shape::EaseOut, 0.5f, 0.875f},
      {Shape::Bounce, 1.0f, 1.0f},       {Shape::Bounce, 0.2f, 7.5625f * 0.04f},
      {Shape::Smooth, -1.0f, 0.0f},      {Shape::Saw, 2.0f, 1.0f},
      {Shape::Elastic, 0.0f, 0.0f},      {Shape::Elastic, 1.0f, 1.0f},
  };
  // For example, EaseIn maps 0.5 to 0.125 and EaseOut maps it to 0.875; Smooth clamps -1 to 0 and
  // Saw clamps 2 to 1.
  for (const auto& c : cases)
    EXPECT_NEAR(easeShape(c.shape, c.x), c.y, 1e-5f) << static_cast<int>(c.shape) << " at " << c.x;
}

}  // namespace
}  // namespace knt
