// Timeline tests observe the playhead through fades, which evaluation applies itself, so they
// hold whatever the individual operation kinds do.
#include "motion/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace knt {
namespace {

Op op(Kind kind, float durBeats = 0.0f) {
  Op o;
  o.kind = kind;
  o.durBeats = durBeats;
  return o;
}

Step step(std::initializer_list<Op> ops, float beats = 0.0f, bool cut = false) {
  Step s;
  s.beats = beats;
  s.cut = cut;
  s.ops = ops;
  return s;
}

float alphaAt(const Program& p, double local, double bpm = 120.0) {
  TimeCtx t;
  t.beats = t.localBeats = local;
  t.bpm = bpm;
  State s;
  evaluate(p, t, s);
  return s.alpha;
}

double smootherstep(double x) { return x * x * x * (x * (6 * x - 15) + 10); }

TEST(Timeline, StepLengths) {
  Program single;
  single.steps.push_back(step({op(Kind::Zoom)}));
  EXPECT_EQ(stepLength(single, single.steps[0], 120), 16.0);

  Program p;
  Step seconds;
  seconds.seconds = 0.1f;
  Step longOp = step({op(Kind::Zoom, 2.0f), op(Kind::Pan, 6.0f)});
  longOp.ops[1].rate = 2.0f;  // 6 beats at double speed take 3
  Op secondsOp = op(Kind::Spin);
  secondsOp.durSeconds = 3.0f;
  p.steps = {step({}, 2.5f), seconds, longOp, step({secondsOp}), step({op(Kind::Zoom)})};
  EXPECT_EQ(stepLength(p, p.steps[0], 120), 2.5);
  EXPECT_EQ(stepLength(p, p.steps[1], 120), 0.25);  // 0.2 beats, but at least a quarter
  EXPECT_EQ(stepLength(p, p.steps[2], 120), 3.0);
  EXPECT_EQ(stepLength(p, p.steps[3], 120), 6.0);
  EXPECT_EQ(stepLength(p, p.steps[4], 120), 4.0);  // default in a multi-step program
}

TEST(Timeline, CycleBeats) {
  EXPECT_EQ(Program().cycleBeats(120), 16.0f);

  Program tiny;
  tiny.steps.push_back(Step{});
  tiny.steps[0].seconds = 0.1f;
  EXPECT_EQ(tiny.cycleBeats(120), 0.25f);

  Program two;
  two.steps = {step({op(Kind::Zoom)}), step({op(Kind::Pan)})};
  EXPECT_EQ(two.cycleBeats(120), 8.0f);
  two.loopBeats = 20;
  EXPECT_EQ(two.cycleBeats(120), 20.0f);

  Program huge;
  for (int i = 0; i < 16; ++i) huge.steps.push_back(step({}, 1024.0f));
  EXPECT_EQ(huge.cycleBeats(120), 8192.0f);
}

TEST(Timeline, EmptyProgramGivesTheNeutralState) {
  State s;
  s.zoom = 3;
  TimeCtx t;
  t.beats = std::numeric_limits<double>::quiet_NaN();
  evaluate(Program(), t, s);
  const State neutral;
  EXPECT_EQ(std::memcmp(&s, &neutral, sizeof(State)), 0);
}

// Two 4-beat steps that both fade in over their own length. Hold ops keep step 0 from being
// an intro. The first fade of the program is a fade-in, so the program starts invisible;
// after step 0 the carried opacity is 1.
Program twoFadingSteps() {
  Program p;
  p.steps = {step({op(Kind::FadeIn), op(Kind::Hold)}), step({op(Kind::FadeIn), op(Kind::Hold)})};
  return p;
}

TEST(Timeline, LoopingBlendsIntoStepZeroButNotRightAfterRestart) {
  const Program p = twoFadingSteps();
  const double w = smootherstep(0.1 / 0.25);
  const double fadeStep0 = smootherstep(0.1 / 4.0);  // step 0 starts at opacity 0

  // Right after a restart step 0 shows unblended.
  EXPECT_NEAR(alphaAt(p, 0.1), fadeStep0, 1e-6);
  // At local 8.1 the playhead is 0.1 into step 0 again, blended from step 1 (opacity 1).
  EXPECT_NEAR(alphaAt(p, 8.1), 1.0 + (fadeStep0 - 1.0) * w, 1e-6);
  // Step 1 starts from the opacity step 0 hands on (1), so its own fade-in shows nothing.
  EXPECT_NEAR(alphaAt(p, 4.5), 1.0, 1e-6);
  // Past the window there is no blend.
  EXPECT_NEAR(alphaAt(p, 8.3), smootherstep(0.3 / 4.0), 1e-6);
}

TEST(Timeline, CutStepIsNeverBlendedInto) {
  Program p;
  // Step 0 ends fully visible; step 1 fades out within its first eighth of a beat.
  Op quickFade = op(Kind::FadeOut, 0.1f);
  p.steps = {step({op(Kind::FadeIn), op(Kind::Hold)}), step({quickFade, op(Kind::Hold)}, 4.0f)};
  const double own = 1.0 - smootherstep(0.1 / 0.125);
  const double w = smootherstep(0.1 / 0.25);
  EXPECT_NEAR(alphaAt(p, 4.1), 1.0 + (own - 1.0) * w, 1e-6);
  p.steps[1].cut = true;
  EXPECT_NEAR(alphaAt(p, 4.1), own, 1e-6);
}

TEST(Timeline, IntroPlaysOnceThenTheLoopWrapsFromTheLastStep) {
  Program p;
  p.steps = {step({op(Kind::FadeIn)}),                      // intro, 4 beats
             step({op(Kind::Hold)}),                        // shows opacity 1
             step({op(Kind::FadeOut), op(Kind::Hold)})};    // ends at opacity 0, not an outro
  const double w = smootherstep(0.1 / 0.25);
  // First pass: step 1 is blended from the intro, which ended fully visible.
  EXPECT_NEAR(alphaAt(p, 4.1), 1.0, 1e-6);
  // Later passes skip the intro: 12.1 is 0.1 into step 1 again, blended from step 2 (faded out).
  EXPECT_NEAR(alphaAt(p, 12.1), w, 1e-6);
  // And the intro never comes back: 20 beats in is the start of step 1 again, not step 0.
  EXPECT_NEAR(alphaAt(p, 20.5), 1.0, 1e-6);
  EXPECT_NEAR(alphaAt(p, 2.0), smootherstep(0.5), 1e-6);
}

TEST(Timeline, OutroPlaysOnceAndHoldsItsEnd) {
  Program p;
  p.steps = {step({op(Kind::Hold)}), step({op(Kind::FadeOut)})};
  EXPECT_NEAR(alphaAt(p, 6.0), 0.5, 1e-6);
  EXPECT_EQ(alphaAt(p, 8.0), 0.0f);
  EXPECT_EQ(alphaAt(p, 1000.0), 0.0f);
  // Without the outro the program loops back to a visible step 0.
  p.steps[1].ops.push_back(op(Kind::Hold));
  EXPECT_GT(alphaAt(p, 9.0), 0.99f);
}

TEST(Timeline, OneStepFadesOnceFromTheRestart) {
  Program p;
  p.steps = {step({op(Kind::FadeIn), op(Kind::Zoom)})};
  EXPECT_EQ(alphaAt(p, 0.0), 0.0f);
  EXPECT_NEAR(alphaAt(p, 4.0), 0.5, 1e-6);  // default fade of a one-step program: 8 beats
  EXPECT_EQ(alphaAt(p, 8.0), 1.0f);
  EXPECT_EQ(alphaAt(p, 40.0), 1.0f);  // the step loops every 16 beats; the fade does not
  EXPECT_EQ(alphaAt(p, -3.0), 0.0f);

  p.steps[0].ops[0].durBeats = 2.0f;
  p.steps[0].ops[0].rate = 0.5f;  // 2 beats at half speed take 4
  EXPECT_NEAR(alphaAt(p, 2.0), 0.5, 1e-6);
  p.steps[0].ops[0].durSeconds = 1.0f;  // seconds win: 2 beats at 120 bpm, 4 at half speed
  EXPECT_NEAR(alphaAt(p, 2.0), 0.5, 1e-6);
}

TEST(Timeline, TempoOutsideItsRangeCountsAs120) {
  Program p = twoFadingSteps();
  for (Step& s : p.steps) s.seconds = 2.0f;  // 4 beats at 120 bpm
  const float at120 = alphaAt(p, 2.0, 120);
  EXPECT_NEAR(at120, 0.5, 1e-6);
  EXPECT_EQ(alphaAt(p, 2.0, 10), at120);
  EXPECT_EQ(alphaAt(p, 2.0, 1500), at120);
  EXPECT_EQ(alphaAt(p, 2.0, std::numeric_limits<double>::infinity()), at120);
  EXPECT_NE(alphaAt(p, 2.0, 60), at120);
}

TEST(Timeline, StutterQuantisesTime) {
  Program p;
  p.steps = {step({op(Kind::FadeIn), op(Kind::Hold)})};
  p.stutter = 4;
  EXPECT_EQ(alphaAt(p, 1.1), alphaAt(p, 1.0));
  EXPECT_EQ(alphaAt(p, 1.249), alphaAt(p, 1.0));
  EXPECT_GT(alphaAt(p, 1.25), alphaAt(p, 1.0));
}

// "xoay, freeze on beat 4": the rotation stands still through beat 4 of every bar, at the pose
// it had when the beat began, and moves on the other beats.
TEST(Timeline, HoldWithBeatNumbersFreezesTheStepOnThoseBeats) {
  Op hold = op(Kind::Hold);
  hold.mask = beatBit(4);
  hold.sync = true;
  Program p;
  p.steps = {step({op(Kind::Rotate), hold})};
  auto rotationAt = [&](double beats) {
    TimeCtx t;
    t.beats = t.localBeats = beats;
    State s;
    evaluate(p, t, s);
    return s.rotation;
  };
  for (double bar : {0.0, 4.0, 12.0}) {
    EXPECT_EQ(rotationAt(bar + 3.5), rotationAt(bar + 3.0)) << bar;
    EXPECT_EQ(rotationAt(bar + 3.99), rotationAt(bar + 3.0)) << bar;
    EXPECT_NE(rotationAt(bar + 2.5), rotationAt(bar + 2.0)) << bar;
    EXPECT_NE(rotationAt(bar + 4.5), rotationAt(bar + 4.0)) << bar;
  }
}

// A speed ramp moves the step's clocks: at progress x of a step of length L the other ops play
// at L (x + k (x^2 - x)), k = 0.75 for a ramp up and -0.75 for a ramp down, and the step ends in
// time.
TEST(Timeline, SpeedRampWarpsTheStepsClock) {
  Op spin = op(Kind::Spin);
  Op up = op(Kind::Ramp);
  up.sign = 1;
  Op down = up;
  down.sign = -1;
  auto rotationAt = [](const Program& p, double beats) {
    TimeCtx t;
    t.beats = t.localBeats = beats;
    State s;
    evaluate(p, t, s);
    return s.rotation;
  };
  Program plain, rampUp, rampDown;
  plain.steps = {step({spin})};
  rampUp.steps = {step({spin, up})};
  rampDown.steps = {step({spin, down})};
  struct {
    const Program& program;
    double at, asIf;
  } cases[] = {
      {rampUp, 4, 16 * (0.25 + 0.75 * (0.0625 - 0.25))},    // slow at first: behind
      {rampDown, 4, 16 * (0.25 - 0.75 * (0.0625 - 0.25))},  // fast at first: ahead
      {rampUp, 12, 16 * (0.75 + 0.75 * (0.5625 - 0.75))},
      {rampUp, 16, 16},                                     // the loop ends in time
      {rampUp, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_NEAR(rotationAt(c.program, c.at), rotationAt(plain, c.asIf), 1e-5);
  }
}

// A held black or picture keeps exactly to its step: the quarter-beat blend into the next step
// neither starts it early nor lets it linger.
TEST(Timeline, HeldBlackKeepsExactlyToItsStep) {
  Program p;
  p.steps = {step({op(Kind::Zoom)}, 4), step({op(Kind::Black), op(Kind::Freeze)}, 4), step({op(Kind::Zoom)}, 4)};
  struct {
    double at;
    float black;
  } cases[] = {{3.999, 0}, {4.0, 1}, {4.01, 1}, {7.999, 1}, {8.0, 0}, {8.01, 0}};
  for (const auto& c : cases) {
    TimeCtx t;
    t.beats = t.localBeats = c.at;
    State s;
    evaluate(p, t, s);
    EXPECT_EQ(s.black, c.black) << c.at;
    EXPECT_EQ(s.freeze, c.black) << c.at;
  }
}

TEST(Timeline, NonFiniteTimesCountAsZero) {
  Program p = twoFadingSteps();
  EXPECT_EQ(alphaAt(p, std::numeric_limits<double>::quiet_NaN()), alphaAt(p, 0.0));
  EXPECT_EQ(alphaAt(p, -std::numeric_limits<double>::infinity()), alphaAt(p, 0.0));
}

TEST(Timeline, ModeResolution) {
  auto mode = [](Kind k, auto&& tweak) {
    Op o = op(k);
    tweak(o);
    return modeOf(o);
  };
  auto none = [](Op&) {};
  EXPECT_EQ(mode(Kind::Zoom, none), Mode::Ramp);
  EXPECT_EQ(mode(Kind::Zoom, [](Op& o) { o.sync = true; }), Mode::Trigger);
  EXPECT_EQ(mode(Kind::Pan, [](Op& o) { o.sync = true; }), Mode::Alt);
  EXPECT_EQ(mode(Kind::Rotate, [](Op& o) { o.valueUnit = Unit::Turns; }), Mode::Continuous);
  EXPECT_EQ(mode(Kind::Rotate, [](Op& o) { o.valueUnit = Unit::Deg; }), Mode::Ramp);
  EXPECT_EQ(mode(Kind::Rotate, [](Op& o) { o.sync = true; o.valueUnit = Unit::Deg; }), Mode::Stepped);
  EXPECT_EQ(mode(Kind::Rotate, [](Op& o) { o.sync = true; o.periodBeats = 4; }), Mode::Continuous);
  EXPECT_EQ(mode(Kind::Rotate, [](Op& o) { o.sync = true; }), Mode::Alt);
  EXPECT_EQ(mode(Kind::Spin, [](Op& o) { o.sync = true; }), Mode::Stepped);
  EXPECT_EQ(mode(Kind::Spin, [](Op& o) { o.sync = true; o.valueUnit = Unit::Turns; }), Mode::Continuous);
  EXPECT_EQ(mode(Kind::Sway, [](Op& o) { o.sync = true; o.periodBeats = 8; }), Mode::Lfo);
  EXPECT_EQ(mode(Kind::Tilt, [](Op& o) { o.valueUnit = Unit::Deg; }), Mode::Ramp);
  EXPECT_EQ(mode(Kind::Swirl, [](Op& o) { o.continuous = true; }), Mode::Steady);
  EXPECT_EQ(mode(Kind::Blur, [](Op& o) { o.sign = -1; }), Mode::Ramp);
  EXPECT_EQ(mode(Kind::Hue, [](Op& o) { o.valueUnit = Unit::Deg; }), Mode::Steady);
  EXPECT_EQ(mode(Kind::Hold, none), Mode::Steady);
  EXPECT_EQ(mode(Kind::FadeOut, none), Mode::Ramp);
  EXPECT_EQ(mode(Kind::Glow, [](Op& o) { o.mode = Mode::Noise; }), Mode::Noise);
}

TEST(Timeline, EffectivePeriods) {
  Ctx ctx;
  ctx.bpm = 120;
  Op o = op(Kind::Rotate);
  EXPECT_EQ(opPeriod(o, Mode::Continuous, ctx), 32.0);
  EXPECT_EQ(opPeriod(o, Mode::Lfo, ctx), 8.0);
  o.rate = 2;
  EXPECT_EQ(opPeriod(o, Mode::Continuous, ctx), 16.0);
  o.periodSeconds = 3;  // 6 beats at 120 bpm, halved by the rate
  EXPECT_EQ(effPeriod(o, ctx, 1.0), 3.0);
  o.periodSeconds = 0;
  o.periodBeats = 0.01f;
  EXPECT_EQ(effPeriod(o, ctx, 1.0), 1.0 / 32.0);
  Op strobe = op(Kind::Strobe);
  EXPECT_EQ(opPeriod(strobe, modeOf(strobe), ctx), 0.5);
  Op flip = op(Kind::Flip);
  EXPECT_EQ(opPeriod(flip, modeOf(flip), ctx), 4.0);
  flip.sync = true;
  EXPECT_EQ(opPeriod(flip, modeOf(flip), ctx), 1.0);
}

}  // namespace
}  // namespace knt
