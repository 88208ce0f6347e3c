// The machinery every op shares: hashing, envelopes, alternation, stepping, waves, noise,
// beat triggers and rhythm masks, and the common part of applyOp.
#include "motion/operation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "op_builder.h"

namespace knt {
namespace {

using test::OpB;
using test::inStep;
using test::oneStep;

constexpr double PI = 3.14159265358979323846;

TEST(Hash01, MatchesReferenceValues) {
  // Reference values worked out independently with arbitrary-precision integers.
  struct Row {
    uint32_t seed;
    int64_t n;
    float expected;
  } rows[] = {
      {0, 0, 0.0f},
      {7, 0, 0.6468385457992554f},
      {7, 1, 0.10078828781843185f},
      {138, -1, 0.3493790328502655f},             // negative n wraps as unsigned
      {0xFFFFFFFFu, 123456789, 0.12093854695558548f},
      {4, int64_t(1) << 40, 0.19217795133590698f},
      {7, 16306186, 1.0f},                        // low word 0xFFFFFF91 rounds up to exactly 1
  };
  for (const Row& r : rows) EXPECT_EQ(hash01(r.seed, r.n), r.expected) << r.seed << " " << r.n;
}

TEST(Envelope, PunchAttackAndDecay) {
  EXPECT_NEAR(envelope(Shape::Punch, 0.01, 1), 0.01 / 0.035, 1e-12);
  EXPECT_NEAR(envelope(Shape::Punch, 0.01, 1), 0.29, 0.01);
  EXPECT_DOUBLE_EQ(envelope(Shape::Punch, 0.035, 1), 1.0);
  EXPECT_NEAR(envelope(Shape::Punch, 0.035 + 0.55, 1), std::exp(-3.2), 1e-12);
  EXPECT_DOUBLE_EQ(envelope(Shape::None, 0.3, 1), envelope(Shape::Punch, 0.3, 1));
  // A short interval: attack 0.12 * 0.1 beats, decay scale floored at 0.12 beats.
  EXPECT_NEAR(envelope(Shape::Punch, 0.012 + 0.12, 0.1), std::exp(-3.2), 1e-12);
}

TEST(Envelope, ElasticRingsOutAtNinetyPercentOfTwoBeats) {
  EXPECT_DOUBLE_EQ(envelope(Shape::Elastic, 0, 4), 1.0);
  EXPECT_NE(envelope(Shape::Elastic, 1.0, 4), 0.0);
  for (double t : {1.8, 2.0, 3.9}) EXPECT_EQ(envelope(Shape::Elastic, t, 4), 0.0) << t;
  // With interval 1 the ring lasts 0.9 beats; it swings below zero on the way.
  const double u = 0.3 / 0.9;
  EXPECT_NEAR(envelope(Shape::Elastic, 0.3, 1), (1 - u) * std::cos(3.5 * PI * u) * std::exp(-4 * u), 1e-12);
  EXPECT_LT(envelope(Shape::Elastic, 0.3, 1), 0.0);
}

TEST(Envelope, ShapesOverTheInterval) {
  struct Row {
    Shape shape;
    double t, len, expected;
  } rows[] = {
      {Shape::Smooth, 0, 2, 1},     {Shape::Sine, 1, 2, 0},       {Shape::Smooth, 0.5, 2, 0.5},
      {Shape::Square, 0.99, 2, 1},  {Shape::Square, 1, 2, 0},     {Shape::Saw, 0.5, 2, 0.75},
      {Shape::Linear, 3, 2, 0},     {Shape::Bounce, 1, 2, 1},     {Shape::EaseIn, 1, 2, 0.25},
      {Shape::EaseOut, 1, 2, 0.25}, {Shape::Saw, -1, 2, 1},  // before the trigger counts as at it
  };
  for (const Row& r : rows)
    EXPECT_NEAR(envelope(r.shape, r.t, r.len), r.expected, 1e-12) << int(r.shape) << " at " << r.t;
}

TEST(Triggers, MaskOnBeatsTwoAndFour) {
  const Op op = OpB(Kind::Flash).mask(0x1010);
  const double bar = 5;  // any bar: the pattern repeats every four beats
  struct Row {
    double beatInBar, sinceHit, interval;
    int64_t index;
  } rows[] = {
      {1.0, 0.0, 2.0, 10},   // position 4: beat 2
      {2.5, 1.5, 2.0, 10},
      {3.0, 0.0, 2.0, 11},   // position 12: beat 4
      {0.5, 1.5, 2.0, 9},    // before beat 2: the previous bar's beat 4
      {3.75, 0.75, 2.0, 11},
  };
  for (const Row& r : rows) {
    const Trig t = triggerAt(op, bar * 4 + r.beatInBar, 1.0);
    EXPECT_NEAR(t.sinceHit, r.sinceHit, 1e-9) << r.beatInBar;
    EXPECT_NEAR(t.interval, r.interval, 1e-12) << r.beatInBar;
    EXPECT_EQ(t.index, r.index) << r.beatInBar;
  }
  // Negative time keeps counting backwards.
  EXPECT_EQ(triggerAt(op, -3.5, 1.0).index, -3);
}

TEST(Triggers, RateScalesTheMaskGrid) {
  // At rate 2 the bar lasts two beats: beats 2 and 4 of it fall at 0.5 and 1.5.
  const Op fast = OpB(Kind::Flash).mask(0x1010).rate(2);
  Trig t = triggerAt(fast, 0.5, 1.0);
  EXPECT_NEAR(t.sinceHit, 0.0, 1e-9);
  EXPECT_NEAR(t.interval, 1.0, 1e-12);
  t = triggerAt(fast, 2.75, 1.0);  // second bar, a quarter beat after its first hit
  EXPECT_NEAR(t.sinceHit, 0.25, 1e-9);
  EXPECT_EQ(t.index, 2);
  // Very slow rates are floored at 0.05.
  const Op slow = OpB(Kind::Flash).mask(0x0001).rate(0.03f);
  EXPECT_NEAR(triggerAt(slow, 0, 1).interval, 16 * 0.25 / 0.05, 1e-9);
}

TEST(Triggers, PeriodAndDelayWithoutMask) {
  const Op plain = OpB(Kind::Flash);
  Trig t = triggerAt(plain, 2.75, 0.5);
  EXPECT_NEAR(t.sinceHit, 0.25, 1e-12);
  EXPECT_EQ(t.interval, 0.5);
  EXPECT_EQ(t.index, 5);

  const Op late = OpB(Kind::Flash).delay(0.25f);
  t = triggerAt(late, 3.25, 1.0);
  EXPECT_NEAR(t.sinceHit, 0.0, 1e-12);
  EXPECT_EQ(t.index, 3);
  EXPECT_NEAR(triggerAt(late, 3.0, 1.0).sinceHit, 0.75, 1e-12);
}

TEST(AltValue, SwingsOncePerTrigger) {
  // Trigger 3 is odd: from +1 towards -1; half way through the 0.3 share the cubic is 0.875.
  EXPECT_NEAR(altValue(Trig{0.15, 1, 3}, Shape::None, false, 7), -0.75, 1e-12);
  EXPECT_NEAR(altValue(Trig{0.15, 1, 4}, Shape::None, false, 7), 0.75, 1e-12);
  EXPECT_NEAR(altValue(Trig{0.5, 1, 3}, Shape::None, false, 7), -1.0, 1e-12);
  EXPECT_NEAR(altValue(Trig{0.0, 1, -1}, Shape::None, false, 7), 1.0, 1e-12);  // odd below zero too
  // Smooth shapes glide over 90% of the interval along smootherstep.
  EXPECT_NEAR(altValue(Trig{0.45, 1, 2}, Shape::Smooth, false, 7), 0.0, 1e-12);
  EXPECT_NEAR(altValue(Trig{0.9, 1, 2}, Shape::Sine, false, 7), 1.0, 1e-12);
}

TEST(AltValue, RandomTargetsChainFromTriggerToTrigger) {
  const uint32_t seed = 1 * 131 + 7;
  for (int64_t n = -3; n < 20; ++n) {
    const double target = hash01(seed, n) < 0.5f ? -1.0 : 1.0;
    const double start = hash01(seed, n - 1) < 0.5f ? -1.0 : 1.0;
    EXPECT_EQ(altValue(Trig{0, 1, n}, Shape::None, true, seed), start) << n;
    EXPECT_EQ(altValue(Trig{0.3, 1, n}, Shape::None, true, seed), target) << n;
  }
}

TEST(StepValue, CountsTriggersAndGlides) {
  EXPECT_NEAR(stepValue(Trig{0, 1, 4}, Shape::None), 4.0, 1e-12);
  EXPECT_NEAR(stepValue(Trig{0.175, 1, 4}, Shape::None), 4.875, 1e-12);  // half of the 0.35 share
  EXPECT_NEAR(stepValue(Trig{0.35, 1, 4}, Shape::None), 5.0, 1e-12);
  EXPECT_NEAR(stepValue(Trig{0.45, 1, -2}, Shape::Smooth), -1.5, 1e-12);
}

TEST(LfoWave, ShapesOverOneCycle) {
  struct Row {
    Shape shape;
    double x, expected;
  } rows[] = {
      {Shape::None, 0.25, 1},   {Shape::Sine, 1.75, -1},  {Shape::Tri, 0.5, 1},
      {Shape::Tri, 0.0, -1},    {Shape::Tri, 0.25, 0},    {Shape::Square, 0.49, 1},
      {Shape::Square, 0.5, -1}, {Shape::Saw, 0.75, 0.5},  {Shape::Linear, -0.25, 0.5},
  };
  for (const Row& r : rows) EXPECT_NEAR(lfoWave(r.shape, r.x), r.expected, 1e-12) << int(r.shape) << " " << r.x;
}

TEST(Fbm, StaysInRangeAndHitsTheLatticeAtWholeNumbers) {
  for (uint32_t seed : {7u, 138u, 0xFFFFFFF0u})
    for (int i = -2000; i < 2000; ++i) {
      const double v = fbm(i * 0.0371, seed);
      ASSERT_GE(v, -1.0);
      ASSERT_LE(v, 1.0);
    }
  // At a whole number the first octave is the lattice value itself.
  const uint32_t seed = 138;
  const double x = 5;
  const double v1 = 2.0 * hash01(seed, 5) - 1.0;
  const double x2 = 2.137 * x + 17.31, k2 = std::floor(x2), f2 = x2 - k2;
  const double a = 2.0 * hash01(seed + 31, int64_t(k2)) - 1.0, b = 2.0 * hash01(seed + 31, int64_t(k2) + 1) - 1.0;
  const double n2 = a + (b - a) * f2 * f2 * f2 * (f2 * (6 * f2 - 15) + 10);
  EXPECT_NEAR(fbm(x, seed), std::max(-1.0, std::min(1.0, 0.68 * v1 + 0.42 * n2)), 1e-12);
}

TEST(Amounts, ZoomAndAngle) {
  EXPECT_NEAR(zoomAmount(OpB(Kind::Zoom).value(50, Unit::Pct), 0.38), std::log2(1.5), 1e-12);
  EXPECT_NEAR(zoomAmount(OpB(Kind::Zoom).value(300, Unit::Pct), 0.38), std::log2(3.0), 1e-12);
  EXPECT_NEAR(zoomAmount(OpB(Kind::Zoom).value(100, Unit::Pct), 0.38), 1.0, 1e-12);
  EXPECT_EQ(zoomAmount(OpB(Kind::Zoom).value(20, Unit::Factor), 0.38), 3.0);
  EXPECT_NEAR(zoomAmount(OpB(Kind::Zoom).value(0.5f, Unit::Factor), 0.38), -1.0, 1e-12);
  EXPECT_EQ(zoomAmount(OpB(Kind::Zoom).value(-2, Unit::Factor), 0.38), 0.38);  // not a scale
  EXPECT_EQ(zoomAmount(OpB(Kind::Zoom).value(2, Unit::Deg), 0.14), 0.14);       // wrong unit
  EXPECT_EQ(zoomAmount(OpB(Kind::Zoom), 5.0), 3.0);

  EXPECT_NEAR(angleAmount(OpB(Kind::Rotate).value(720, Unit::Deg), 15), 4 * PI, 1e-12);
  EXPECT_NEAR(angleAmount(OpB(Kind::Rotate).value(-150, Unit::Turns), 15), -200 * PI, 1e-9);
  EXPECT_NEAR(angleAmount(OpB(Kind::Rotate).value(99999, Unit::Deg), 15), 200 * PI, 1e-9);
  EXPECT_NEAR(angleAmount(OpB(Kind::Rotate).value(3, Unit::Pct), 15), 15 * PI / 180, 1e-12);
}

// --- the common part of applyOp -----------------------------------------------------------

bool sameState(const State& a, const State& b) {
  for (int i = 0; i < STATE_FIELD_COUNT; ++i)
    if (stateField(a, i) != stateField(b, i)) return false;
  return true;
}

State applied(const Op& op, const Ctx& ctx) {
  State s;
  applyOp(op, ctx, s);
  return s;
}

TEST(ApplyOp, NoStrengthMeansNoEffectUnlessContinuous) {
  const State neutral;
  const Ctx ctx = inStep(2, 4, 2.3);
  for (Op op : {Op(OpB(Kind::Zoom)), Op(OpB(Kind::Sway)), Op(OpB(Kind::Flash).sync()), Op(OpB(Kind::Snow)),
                Op(OpB(Kind::Pan).sync()), Op(OpB(Kind::Rotate).sync().value(30, Unit::Deg))}) {
    op.amount = 0;
    EXPECT_TRUE(sameState(applied(op, ctx), neutral)) << kindName(op.kind);
  }
  // Continuous ops pass the strength check: a continuous tilt keeps turning, the rest are
  // stopped by their own small-amplitude gate.
  Ctx still = ctx;
  still.intensity = 0;
  EXPECT_NEAR(applied(OpB(Kind::Tilt).continuous(), still).tiltY, 2 * PI * (2.0 / 16), 1e-6);
  for (Op op : {Op(OpB(Kind::Spin)), Op(OpB(Kind::Flip).continuous()), Op(OpB(Kind::Tunnel)), Op(OpB(Kind::Kaleido)),
                Op(OpB(Kind::Scroll)), Op(OpB(Kind::Hue))}) {
    const State s = applied(op, still);
    EXPECT_EQ(s.rotation, 0) << kindName(op.kind);
    EXPECT_EQ(s.tiltY, 0) << kindName(op.kind);
    EXPECT_EQ(s.tunnel, 0) << kindName(op.kind);
    EXPECT_EQ(s.kaleido, 0) << kindName(op.kind);
    EXPECT_EQ(s.scrollOn, 0) << kindName(op.kind);
    EXPECT_EQ(s.hue, 0) << kindName(op.kind);
  }
}

TEST(ApplyOp, SettlingHandsOnOnlyRampsAtFullProgress) {
  Ctx settle = inStep(4, 4, 1);
  settle.settle = true;
  EXPECT_TRUE(sameState(applied(OpB(Kind::Zoom).pingPong(), settle), State()));  // Lfo
  EXPECT_TRUE(sameState(applied(OpB(Kind::Sway), settle), State()));
  const State s = applied(OpB(Kind::Zoom).shape(Shape::EaseIn), settle);
  EXPECT_NEAR(s.zoom, 0.38, 1e-6);
  // A settled pan is not centred: H is 0 while settling.
  Ctx settleOne = oneStep(3);
  settleOne.settle = true;
  EXPECT_NEAR(applied(OpB(Kind::Pan), settleOne).panX, 0.12, 1e-6);
}

TEST(ApplyOp, FadesStutterAndHoldDoNothingHere) {
  for (Kind k : {Kind::FadeIn, Kind::FadeOut, Kind::Stutter, Kind::Hold})
    EXPECT_TRUE(sameState(applied(OpB(k), inStep(1, 4, 1)), State())) << kindName(k);
}

TEST(ApplyOp, DurationAndProgress) {
  // A 2-beat zoom in a 4-beat step is done half way through the step and then holds.
  const Op zoom = OpB(Kind::Zoom).durBeats(2);
  EXPECT_NEAR(applied(zoom, inStep(1, 4)).zoom, 0.19, 1e-6);
  EXPECT_NEAR(applied(zoom, inStep(3, 4)).zoom, 0.38, 1e-6);
  // Rate 2 halves the duration.
  EXPECT_NEAR(applied(OpB(Kind::Zoom).durBeats(2).rate(2), inStep(0.5, 4)).zoom, 0.19, 1e-6);
  // In a one-step program the move repeats every 16 beats by default.
  EXPECT_NEAR(applied(OpB(Kind::Zoom), oneStep(8)).zoom, 0.19, 1e-6);
  EXPECT_NEAR(applied(OpB(Kind::Zoom), oneStep(24)).zoom, 0.19, 1e-6);
  // Seconds win over beats: 2 seconds at 120 bpm are 4 beats.
  Op secs = OpB(Kind::Zoom).durBeats(100);
  secs.durSeconds = 2;
  EXPECT_NEAR(applied(secs, inStep(2, 16)).zoom, 0.19, 1e-6);
}

TEST(ApplyOp, BuildUpAndDieDown) {
  // Steady glow of 0.5 per unit, scaled by the build factor over the step.
  EXPECT_NEAR(applied(OpB(Kind::Glow).build(1), inStep(1, 4)).glow, 0.5 * 0.25 * 0.5, 1e-6);
  EXPECT_NEAR(applied(OpB(Kind::Glow).build(-1), inStep(1, 4)).glow, 0.5 * 0.75, 1e-6);
  // In a one-step program it follows the 16-beat duration.
  EXPECT_NEAR(applied(OpB(Kind::Glow).build(1), oneStep(20)).glow, 0.5 * 0.125, 1e-6);
}

TEST(ApplyOp, RandomTriggersDropSomeBeats) {
  const uint32_t seed = uint32_t(Kind::Flash) * 131 + 7;
  int dropped = 0;
  for (int beat = 0; beat < 32; ++beat) {
    const float f = applied(OpB(Kind::Flash).random(), oneStep(beat + 0.035)).flash;
    const bool drop = hash01(seed, beat) < 0.4f;
    EXPECT_NEAR(f, drop ? 0.0 : 0.6, 1e-6) << beat;
    dropped += drop;
  }
  EXPECT_GT(dropped, 0);
  EXPECT_LT(dropped, 32);
}

TEST(ApplyOp, ColourHandOff) {
  const Ctx ctx = oneStep(0.035);
  struct Row {
    Kind kind;
    bool toFlash;
  } rows[] = {{Kind::Tint, false}, {Kind::Glow, false}, {Kind::Sparkle, false}, {Kind::Flash, true}, {Kind::Strobe, true}};
  for (const Row& r : rows) {
    const State s = applied(OpB(r.kind).color(1, 0.5f, 0), ctx);
    const float* got = r.toFlash ? s.flashColor : s.tintColor;
    const float* other = r.toFlash ? s.tintColor : s.flashColor;
    EXPECT_EQ(got[1], 0.5f) << kindName(r.kind);
    EXPECT_EQ(got[2], 0.0f) << kindName(r.kind);
    EXPECT_EQ(other[1], 1.0f) << kindName(r.kind);
  }
  // Colour words reaching other kinds change nothing; an op that does not act hands no colour.
  EXPECT_EQ(applied(OpB(Kind::Snow).color(1, 0, 0), ctx).tintColor[1], 1.0f);
  EXPECT_EQ(applied(OpB(Kind::Tint).color(1, 0, 0).amount(0), ctx).tintColor[1], 1.0f);
}

TEST(ApplyOp, PhaseFollowsGlobalBeatsInOneStepAndStepBeatOtherwise) {
  // Leak runs a 16-beat cycle.
  EXPECT_NEAR(applied(OpB(Kind::Leak), oneStep(20)).leakPhase, 2 * PI * 0.25, 1e-6);
  EXPECT_NEAR(applied(OpB(Kind::Leak), inStep(8, 16, 20)).leakPhase, PI, 1e-6);
  // Period in seconds wins over beats: 4 s at 120 bpm = 8 beats.
  Op op = OpB(Kind::Leak).period(32);
  op.periodSeconds = 4;
  EXPECT_NEAR(applied(op, oneStep(2)).leakPhase, 2 * PI * 0.25, 1e-6);
}

TEST(ApplyOp, AbsurdClocksStayFinite) {
  // Trigger and noise indexes saturate instead of overflowing their integer type.
  for (double beats : {1e30, -1e30, 1e300}) {
    Ctx ctx = oneStep(beats);
    ctx.seconds = beats;
    for (Op op : {Op(OpB(Kind::Flash).sync()), Op(OpB(Kind::Pan).sync().random()), Op(OpB(Kind::Shake)),
                  Op(OpB(Kind::Glitch)), Op(OpB(Kind::Hue).sync()), Op(OpB(Kind::Pan).mask(0x1010)),
                  Op(OpB(Kind::Grain)), Op(OpB(Kind::Vhs))}) {
      State s;
      applyOp(op, ctx, s);
      for (int i = 0; i < STATE_FIELD_COUNT; ++i)
        EXPECT_TRUE(std::isfinite(stateField(s, i))) << kindName(op.kind) << " " << STATE_FIELDS[i].name;
    }
  }
}

}  // namespace
}  // namespace knt
