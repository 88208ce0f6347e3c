// The structural stages of the parser, fed with items built by hand: no lexicon involved, so
// each case states exactly which phrases the prompt was made of.
#include "lang/program_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>

#include "tests/lang/program_checks.h"

namespace knt {
namespace {

using Edit = std::function<void(Spec&)>;

// A prompt as a list of items; every phrase is one token wide unless told otherwise.
class Prompt {
 public:
  Prompt() = default;
  Prompt(const Prompt&) = delete;  // items point into specs_
  Prompt& operator=(const Prompt&) = delete;

  Prompt& act(Kind kind, const Edit& edit = {}) {
    return add(Cat::Act, [&](Spec& s) {
      s.kind = kind;
      if (edit) edit(s);
    });
  }
  Prompt& mod(const Edit& edit) { return add(Cat::Mod, edit); }
  Prompt& num(double v, Unit unit = Unit::None, bool ratio = false) {
    Item it = next(Cat::Num, nullptr);
    it.num = v;
    it.unit = unit;
    it.ratio = ratio;
    items_.push_back(it);
    return *this;
  }
  Prompt& numWord(double v) {  // a number phrase such as "hai" or "rưỡi"
    add(Cat::Num, [&](Spec& s) {
      s.num = v;
      s.hasNum = true;
    });
    items_.back().num = v;
    return *this;
  }
  Prompt& unitWord(Unit unit, double scale = 1) {
    return add(Cat::UnitWord, [&](Spec& s) {
      s.unit = unit;
      s.unitScale = scale;
    });
  }
  Prompt& prep(Prep p) {
    return add(Cat::Prep, [&](Spec& s) { s.prep = p; });
  }
  Prompt& edge(int32_t e) {
    return add(Cat::Edge, [&](Spec& s) { s.edge = e; });
  }
  Prompt& is(Cat cat) { return add(cat, {}); }  // Stop, Neg, BeatIdx, Loop, Cut, Speed, All
  Prompt& comma() { return sep(Cat::Comma); }
  Prompt& then() { return sep(Cat::Sep); }
  Prompt& gap(int tokens) {  // unmatched words between items
    tok_ += tokens;
    return *this;
  }

  Program build() const {
    Program program;
    buildProgram(items_, program);
    return program;
  }
  std::vector<Item>& items() { return items_; }

 private:
  Item next(Cat cat, const Spec* spec) {
    Item it;
    it.cls = cat;
    it.spec = spec;
    it.tok = tok_++;
    return it;
  }
  Prompt& add(Cat cat, const Edit& edit) {
    Spec s;
    s.cat = cat;
    if (edit) edit(s);
    specs_.push_back(s);
    items_.push_back(next(cat, &specs_.back()));
    return *this;
  }
  Prompt& sep(Cat cat) {
    items_.push_back(next(cat, nullptr));
    return *this;
  }

  std::deque<Spec> specs_;  // stable addresses for Item::spec
  std::vector<Item> items_;
  int32_t tok_ = 0;
};

Edit strength(float v) {
  return [v](Spec& s) { s.str = v; };
}
Edit speed(float v) {
  return [v](Spec& s) { s.rate = v; };
}
Edit syncMod() {
  return [](Spec& s) { s.sync = true; };
}
Edit direction(float x, float y) {
  return [x, y](Spec& s) {
    s.hasDir = true;
    s.dirX = x;
    s.dirY = y;
  };
}
Edit colour(float r, float g, float b) {
  return [r, g, b](Spec& s) {
    s.hasColor = true;
    s.color[0] = r;
    s.color[1] = g;
    s.color[2] = b;
  };
}

std::vector<Kind> kindsOf(const Step& step) {
  std::vector<Kind> kinds;
  for (const Op& op : step.ops) kinds.push_back(op.kind);
  return kinds;
}

// The rules the parser suite checks through prompts are not repeated here: these are the cases
// it does not assert, and those only hand-made items can build.

// --- clauses and ops ---------------------------------------------------------------------

TEST(ProgramBuilder, MergedOpKeepsTheTokenOfItsFirstWord) {
  // zoom mạnh zoom nhẹ: one op, made by the first word.
  Program p = Prompt()
                  .act(Kind::Zoom, strength(1.7f))
                  .act(Kind::Zoom, strength(0.55f))
                  .build();
  ASSERT_EQ(p.steps[0].ops.size(), 1u);
  EXPECT_EQ(p.steps[0].ops[0].srcTok, 0);
}

TEST(ProgramBuilder, NegationReachesTheFirstActionWithinFourItems) {
  Program far = Prompt()
                    .is(Cat::Neg)
                    .mod(strength(1.7f))
                    .mod(strength(1.7f))
                    .mod(strength(1.7f))
                    .mod(strength(1.7f))
                    .act(Kind::Shake)
                    .build();
  EXPECT_TRUE(far.removed.empty());
  EXPECT_EQ(far.steps.size(), 1u);
}

TEST(ProgramBuilder, NegatedActionLendsOnlyItsBeatToTheStep) {
  // "xoay, không zoom đập": the zoom is switched off, and its phrase's beat reaches the rotation;
  // its curve, strength, sign and build do not ("xoay, không tối dần" is a plain rotation).
  Program p = Prompt()
                  .act(Kind::Rotate)
                  .comma()
                  .is(Cat::Neg)
                  .act(Kind::Zoom,
                       [](Spec& s) {
                         s.sync = true;
                         s.shape = Shape::Punch;
                         s.str = 4;
                         s.sign = -1;
                         s.build = 1;
                       })
                  .build();
  ASSERT_EQ(p.steps[0].ops.size(), 1u);
  const Op& rot = p.steps[0].ops[0];
  EXPECT_EQ(rot.kind, Kind::Rotate);
  EXPECT_TRUE(rot.sync);
  EXPECT_EQ(rot.shape, Shape::None);
  EXPECT_FLOAT_EQ(rot.amount, 1.0f);
  EXPECT_EQ(rot.sign, 0);
  EXPECT_EQ(rot.build, 0);
  EXPECT_EQ(p.removed, std::vector<Kind>{Kind::Zoom});

  // Past the op limit the last clause's action makes no op, so its "mạnh" reaches the step.
  Prompt many;
  for (int i = 0; i < 45; ++i) many.act(Kind::Zoom).comma();
  many.act(Kind::Rotate).mod(strength(1.7f));
  EXPECT_FLOAT_EQ(many.build().steps[0].ops[0].amount, 1.7f);
}

TEST(ProgramBuilder, ModifierClausesReachTheirStepOrTheWholeProgram) {
  // "zoom, xoay, nhẹ rồi lia": both ops of the first step, not the second step.
  Program step = Prompt()
                     .act(Kind::Zoom)
                     .comma()
                     .act(Kind::Rotate)
                     .comma()
                     .mod(strength(0.55f))
                     .then()
                     .act(Kind::Pan)
                     .build();
  EXPECT_FLOAT_EQ(step.steps[0].ops[0].amount, 0.55f);
  EXPECT_FLOAT_EQ(step.steps[0].ops[1].amount, 0.55f);
  EXPECT_FLOAT_EQ(step.steps[1].ops[0].amount, 1.0f);

  // With an "all" word every setting of the clause reaches every op of every step.
  Program all = Prompt()
                    .act(Kind::Zoom)
                    .then()
                    .act(Kind::Pan)
                    .comma()
                    .is(Cat::All)
                    .mod(syncMod())
                    .build();
  for (const Step& s : all.steps) EXPECT_TRUE(s.ops[0].sync);
}

TEST(ProgramBuilder, BareDirectionAndBareColourMakeTheirOwnOps) {
  // "sang trái" alone: a pan to the left along no axis, added by the parser itself.
  Program left = Prompt().mod(direction(-1, 0)).build();
  ASSERT_EQ(left.steps.size(), 1u);
  ASSERT_EQ(left.steps[0].ops.size(), 1u);
  const Op& pan = left.steps[0].ops[0];
  EXPECT_EQ(pan.kind, Kind::Pan);
  EXPECT_EQ(pan.axis, Axis::None);
  EXPECT_EQ(pan.srcTok, -1);

  // A corner alone is no direction to pan in: only the fallback drift remains.
  Program corner = Prompt()
                       .mod([](Spec& s) {
                         direction(-1, 1)(s);
                         s.corner = true;
                       })
                       .build();
  ASSERT_EQ(corner.steps.size(), 1u);
  EXPECT_EQ(kindsOf(corner.steps[0]), std::vector<Kind>{Kind::Drift});

  // "đỏ" alone: a red tint made by the colour word.
  Program red = Prompt().mod(colour(1, 0.12f, 0.1f)).build();
  ASSERT_EQ(red.steps[0].ops.size(), 1u);
  const Op& tint = red.steps[0].ops[0];
  EXPECT_TRUE(tint.hasColor);
  EXPECT_FLOAT_EQ(tint.color[1], 0.12f);
  EXPECT_EQ(tint.srcTok, 0);
}

TEST(ProgramBuilder, NothingLooseGivesNoFallback) {
  // A filler or an edge word alone is no modifier to give a fallback op to.
  EXPECT_TRUE(Prompt().is(Cat::Stop).build().steps.empty());
  Program edge = Prompt().edge(EdgeMirror).build();
  EXPECT_TRUE(edge.steps.empty());
  EXPECT_EQ(edge.edge, EdgeMirror);
}

TEST(ProgramBuilder, FinishingKeepsTheLargerSingleKindAndSetsStutter) {
  // Two snows in one step: one, with the larger amount.
  Program p =
      Prompt().act(Kind::Snow, strength(0.7f)).comma().act(Kind::Snow, strength(1.6f)).build();
  ASSERT_EQ(p.steps[0].ops.size(), 1u);
  EXPECT_FLOAT_EQ(p.steps[0].ops[0].amount, 1.6f);

  // Stutter is at least 1, the largest over the program, and taken from the clamped rate.
  EXPECT_EQ(Prompt().act(Kind::Stutter, speed(0.1f)).build().stutter, 1.0f);
  EXPECT_EQ(Prompt().act(Kind::Stutter).then().act(Kind::Stutter, speed(2)).build().stutter,
            8.0f);
  EXPECT_EQ(Prompt().act(Kind::Stutter, speed(100)).build().stutter, 128.0f);
}

// --- normalisation -----------------------------------------------------------------------

TEST(ProgramBuilder, BeatIndexTakesOnlyBeatNumbers) {
  // "theo nhịp 4 ô nhịp": the 4 belongs to its unit, so plain sync and a 16-beat duration.
  Program bars = Prompt()
                     .act(Kind::Zoom)
                     .is(Cat::BeatIdx)
                     .num(4)
                     .unitWord(Unit::Beats, 4)
                     .build();
  EXPECT_TRUE(bars.steps[0].ops[0].sync);
  EXPECT_EQ(bars.steps[0].ops[0].mask, 0);
  EXPECT_EQ(bars.steps[0].beats, 16.0f);

  // Beat numbers outside 1..4 end the list; 2.7 counts as beat 2.
  Program odd = Prompt().act(Kind::Zoom).is(Cat::BeatIdx).num(2.7).num(5).build();
  EXPECT_EQ(odd.steps[0].ops[0].mask, 0x0010);
}

TEST(ProgramBuilder, NumbersJoinUnitsHalvesAndGoverningWords) {
  // A half after a fraction stays apart: 1/4 then 0.5 is two numbers, the note value
  // and then a zoom factor.
  Program apart = Prompt().act(Kind::Zoom).num(0.25, Unit::None, true).numWord(0.5).build();
  EXPECT_EQ(apart.steps[0].ops[0].periodBeats, 1.0f);
  EXPECT_EQ(apart.steps[0].ops[0].value, 0.5f);

  // The factor sign must touch the number.
  Program loose = Prompt().act(Kind::Shake).unitWord(Unit::Factor).gap(1).num(3).build();
  EXPECT_FLOAT_EQ(loose.steps[0].ops[0].amount, 1.0f);

  // A number word takes a unit like a number: "hai ô nhịp" is 8 beats.
  Program word = Prompt().act(Kind::Zoom).prep(Prep::For).numWord(2).unitWord(Unit::Beats, 4)
                     .build();
  EXPECT_EQ(word.steps[0].beats, 8.0f);

  // A speed word governs the number across a filler.
  Program speedBare = Prompt().act(Kind::Zoom).is(Cat::Speed).is(Cat::Stop).num(2).build();
  EXPECT_FLOAT_EQ(speedBare.steps[0].ops[0].rate, 2.0f);
  EXPECT_EQ(speedBare.steps[0].ops[0].value, 0.0f);

  // A preposition governs one number only.
  Program once = Prompt()
                     .act(Kind::Zoom)
                     .prep(Prep::After)
                     .num(2, Unit::Beats)
                     .num(3, Unit::Beats)
                     .build();
  EXPECT_EQ(once.steps[0].ops[0].delayBeats, 2.0f);
  EXPECT_EQ(once.steps[0].beats, 3.0f);
}

// --- numbers and durations ---------------------------------------------------------------

TEST(ProgramBuilder, DurationsAndLoopLength) {
  // A step-wide count of beats without preposition is its ops' duration; a step-wide "every"
  // never sets the step's length.
  Program stepWide = Prompt().act(Kind::Zoom).comma().num(2, Unit::Beats).build();
  EXPECT_EQ(stepWide.steps[0].ops[0].durBeats, 2.0f);
  Program every = Prompt().act(Kind::Zoom).comma().prep(Prep::Every).num(2, Unit::Beats).build();
  EXPECT_EQ(every.steps[0].beats, 0.0f);

  // Op durations clamp like step durations: 5000 beats to 1024, 1000 seconds to 600.
  Program longer = Prompt().act(Kind::Zoom).num(5000, Unit::Beats).then().act(Kind::Pan).num(
                       1000, Unit::Seconds).build();
  EXPECT_EQ(longer.steps[0].ops[0].durBeats, 1024.0f);
  EXPECT_EQ(longer.steps[1].ops[0].durSeconds, 600.0f);

  // A loop length in beats in a clause with an action, clamped.
  EXPECT_EQ(Prompt().act(Kind::Zoom).is(Cat::Loop).num(9000, Unit::Beats).build().loopBeats,
            1024.0f);
}

// --- robustness --------------------------------------------------------------------------

TEST(ProgramBuilder, NonFiniteAndMalformedItemsStillGiveAFinishedProgram) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Prompt p;
  p.act(Kind::Zoom).num(nan).comma().act(Kind::Shake).num(inf, Unit::Factor).comma();
  p.act(Kind::Kaleido).num(nan, Unit::Count).comma().act(Kind::Pan).num(-inf, Unit::Pct);
  p.comma().act(Kind::Stutter, [](Spec& s) { s.rate = std::numeric_limits<float>::infinity(); });
  p.then().act(Kind::Zoom).num(nan, Unit::Beats).is(Cat::Loop).num(nan);
  p.then().act(Kind::Rotate).prep(Prep::Every).num(inf, Unit::Seconds);
  // Items the front end never makes: an unknown category, phrases missing, a kind out of range.
  Item garbage;
  garbage.cls = static_cast<Cat>(42);
  p.items().push_back(garbage);
  Item noPhrase;
  noPhrase.cls = Cat::Mod;
  p.items().push_back(noPhrase);
  p.act(static_cast<Kind>(200));

  Program prog = p.build();
  EXPECT_EQ(prog.stutter, 4.0f);  // an infinite rate is no rate: the standard speed
  expectFinished(prog, "non-finite and malformed items");
}

}  // namespace
}  // namespace knt
