/*
 * Unit tests for Program and its kind helpers. They check that empty() ignores Hold ops and steps
 * with no ops, and that move assignment takes over the vectors while the source keeps its scalar
 * fields. They also check the defaults, the kindName strings including "?" past the last kind, the
 * beat-bit packing, and the exact size and members of each kind trait set. Each test builds its
 * programs by hand with makeOp.
 */
#include "motion/program.h"

#include <gtest/gtest.h>

namespace knt {
namespace {

// Sets only the kind and leaves every other Op field at its default, so each test varies nothing
// but the kind.
Op makeOp(Kind kind) {
  Op op;
  op.kind = kind;
  return op;
}

TEST(Program, EmptyMeansNoOpOtherThanHold) {
  Program none;
  EXPECT_TRUE(none.empty());

  Program holdOnly;
  holdOnly.steps.push_back(Step{});
  holdOnly.steps[0].ops.push_back(makeOp(Kind::Hold));
  EXPECT_TRUE(holdOnly.empty());

  Program pause;
  // Steps given aggregate values but no ops still leave the program empty.
  pause.steps.push_back(Step{4.0f, 0.0f, false, {}});
  pause.steps.push_back(Step{0.0f, 2.0f, false, {}});
  EXPECT_TRUE(pause.empty());

  Program zoomAndHolds;
  zoomAndHolds.steps.push_back(Step{});
  for (int i = 0; i < 10; ++i) zoomAndHolds.steps[0].ops.push_back(makeOp(Kind::Hold));
  zoomAndHolds.steps[0].ops.push_back(makeOp(Kind::Zoom));
  // A single non-Hold op is enough to make the program non-empty, however many Holds come with it.
  EXPECT_FALSE(zoomAndHolds.empty());
}

TEST(Program, MoveAssignmentTakesVectorsAndCopiesScalars) {
  Program a;
  a.steps.resize(3);
  a.unknown = {"old"};
  a.removed = {Kind::Pan};

  Program b;
  b.steps.resize(2);
  b.steps[1].ops.push_back(makeOp(Kind::Spin));
  b.unknown = {"abc", "xyz"};
  b.removed = {Kind::Shake};
  b.edge = 3;
  b.loopBeats = 8;
  b.stutter = 2;
  b.intensity = 0.5f;
  b.matchedWords = 7;

  // Scalars are copied, not reset, so the checks below expect b to keep edge 3 and matchedWords 7.
  a = std::move(b);
  ASSERT_EQ(a.steps.size(), 2u);
  EXPECT_EQ(a.steps[1].ops[0].kind, Kind::Spin);
  EXPECT_EQ(a.unknown, (std::vector<std::string>{"abc", "xyz"}));
  EXPECT_EQ(a.removed, std::vector<Kind>{Kind::Shake});
  EXPECT_EQ(a.edge, 3);
  EXPECT_EQ(a.loopBeats, 8.0f);
  EXPECT_EQ(a.stutter, 2.0f);
  EXPECT_EQ(a.intensity, 0.5f);
  EXPECT_EQ(a.matchedWords, 7);

  EXPECT_TRUE(b.steps.empty());
  EXPECT_TRUE(b.unknown.empty());
  EXPECT_TRUE(b.removed.empty());
  EXPECT_EQ(b.edge, 3);  // scalars stay as they were
  EXPECT_EQ(b.matchedWords, 7);
}

TEST(Program, DefaultsAndKindNames) {
  Program p;
  EXPECT_EQ(p.edge, -1);
  EXPECT_EQ(p.intensity, 1.0f);
  EXPECT_STREQ(kindName(Kind::Zoom), "zoom");
  EXPECT_STREQ(kindName(Kind::CardSpin), "cardspin");
  EXPECT_STREQ(kindName(Kind::Hold), "hold");
  // The kinds added later come after Hold, so stored values of the others keep their meaning.
  EXPECT_EQ(static_cast<int>(Kind::Hold), 56);
  const char* const later[] = {"trails", "freeze", "black", "whip", "ramp"};
  // Kinds 57 to 61 are the five later kinds in order, and Ramp is the last of them at KIND_COUNT -
  // 1, so KIND_COUNT is 62.
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(kindName(static_cast<Kind>(57 + i)), later[i]);
  EXPECT_EQ(static_cast<int>(Kind::Ramp), KIND_COUNT - 1);
  EXPECT_STREQ(kindName(static_cast<Kind>(KIND_COUNT)), "?");
}

TEST(Program, BeatMasks) {
  // Each beat n owns one hex digit, since beatBit(n) is 1 shifted left by 4*(n-1): beat 2 gives
  // 0x0010, beat 4 gives 0x1000, and together they give 0x1010.
  EXPECT_EQ(beatBit(2) | beatBit(4), 0x1010);
  EXPECT_EQ(beatBit(1) | beatBit(2) | beatBit(3) | beatBit(4), 0x1111);
  EXPECT_EQ(beatBit(1), 0x0001);
}

TEST(Program, TraitSets) {
  struct Case {
    bool (*trait)(Kind);
    std::vector<Kind> members;
  };
  const Case cases[] = {
      {acceptsSign, {Kind::Zoom, Kind::Dolly, Kind::Breathe, Kind::Bulge, Kind::Tunnel, Kind::Blur,
                     Kind::Sat, Kind::Contrast, Kind::Bright, Kind::Ramp}},
      {acceptsDeg, {Kind::Rotate, Kind::Spin, Kind::Sway, Kind::Tilt, Kind::Orbit, Kind::Flip,
                    Kind::CardSpin, Kind::Hue}},
      {acceptsCount, {Kind::Wave, Kind::Ripple, Kind::Kaleido, Kind::Mirror, Kind::Tile, Kind::Pixel}},
      {acceptsRot, {Kind::Rotate, Kind::Spin, Kind::Sway, Kind::Orbit, Kind::CardSpin, Kind::Swirl,
                    Kind::Kaleido, Kind::Hue}},
      {acceptsTurns, {Kind::Rotate, Kind::Spin, Kind::Tilt, Kind::Flip, Kind::CardSpin}},
      {takesColor, {Kind::Glow, Kind::Flash, Kind::Strobe, Kind::Tint, Kind::Snow, Kind::Sparkle,
                    Kind::Leak, Kind::Sweep, Kind::Vignette}},
  };
  for (const Case& c : cases) {
    int count = 0;
    // The count over all kinds must equal the size of the list, and every listed kind must pass,
    // so a trait that accepted any unlisted kind would fail.
    for (int k = 0; k < KIND_COUNT; ++k) count += c.trait(static_cast<Kind>(k));
    EXPECT_EQ(count, static_cast<int>(c.members.size()));
    for (Kind k : c.members) EXPECT_TRUE(c.trait(k)) << kindName(k);
  }
  int dirCount = 0, singleCount = 0;
  for (int k = 0; k < KIND_COUNT; ++k) {
    dirCount += acceptsDir(static_cast<Kind>(k));
    singleCount += singlePerStep(static_cast<Kind>(k));
  }
  EXPECT_EQ(dirCount, 21);     // with Whip
  EXPECT_EQ(singleCount, 23);  // with Trails, Freeze, Black and Ramp
  // A kind value far beyond KIND_COUNT belongs to no trait set.
  EXPECT_FALSE(acceptsSign(static_cast<Kind>(200)));
}

}  // namespace
}  // namespace knt
