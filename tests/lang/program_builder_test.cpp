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

// --- steps and clauses -------------------------------------------------------------------

TEST(ProgramBuilder, SeparatorsNeverMakeEmptySteps) {
  EXPECT_TRUE(Prompt().build().steps.empty());
  EXPECT_TRUE(Prompt().then().comma().then().build().steps.empty());

  Program p = Prompt().act(Kind::Zoom).then().then().comma().act(Kind::Rotate).build();
  ASSERT_EQ(p.steps.size(), 2u);
  EXPECT_EQ(kindsOf(p.steps[0]), std::vector<Kind>{Kind::Zoom});
  EXPECT_EQ(kindsOf(p.steps[1]), std::vector<Kind>{Kind::Rotate});

  Prompt many;
  for (int i = 0; i < 17; ++i) many.act(Kind::Zoom).then();
  EXPECT_EQ(many.build().steps.size(), 16u);
}

TEST(ProgramBuilder, CutMarksItsStepAndTheNext) {
  auto cuts = [](const Program& p) {
    std::vector<bool> flags;
    for (const Step& s : p.steps) flags.push_back(s.cut);
    return flags;
  };
  using Flags = std::vector<bool>;
  // zoom rồi cắt xoay
  EXPECT_EQ(cuts(Prompt().act(Kind::Zoom).then().is(Cat::Cut).act(Kind::Rotate).build()),
            (Flags{false, true}));
  // cắt zoom rồi xoay
  EXPECT_EQ(cuts(Prompt().is(Cat::Cut).act(Kind::Zoom).then().act(Kind::Rotate).build()),
            (Flags{false, true}));
  // zoom rồi cắt xoay rồi lia: the step after the cut is marked too.
  EXPECT_EQ(cuts(Prompt()
                     .act(Kind::Zoom)
                     .then()
                     .is(Cat::Cut)
                     .act(Kind::Rotate)
                     .then()
                     .act(Kind::Pan)
                     .then()
                     .act(Kind::Shake)
                     .build()),
            (Flags{false, true, true, false}));
  EXPECT_EQ(cuts(Prompt().act(Kind::Zoom).then().act(Kind::Rotate).build()),
            (Flags{false, false}));
}

TEST(ProgramBuilder, SameKindMergesWithinAClauseOnly) {
  // zoom mạnh zoom nhẹ: one op, the later phrase wins.
  Program one = Prompt()
                    .act(Kind::Zoom, strength(1.7f))
                    .act(Kind::Zoom, strength(0.55f))
                    .build();
  ASSERT_EQ(one.steps[0].ops.size(), 1u);
  EXPECT_FLOAT_EQ(one.steps[0].ops[0].amount, 0.55f);
  EXPECT_EQ(one.steps[0].ops[0].srcTok, 0);

  // zoom xoay zoom: another action between, two zooms.
  Program two = Prompt().act(Kind::Zoom).act(Kind::Rotate).act(Kind::Zoom).build();
  EXPECT_EQ(kindsOf(two.steps[0]), (std::vector<Kind>{Kind::Zoom, Kind::Rotate, Kind::Zoom}));

  // Two clauses: two zooms.
  Program clauses = Prompt().act(Kind::Zoom).comma().act(Kind::Zoom).build();
  EXPECT_EQ(clauses.steps[0].ops.size(), 2u);
}

TEST(ProgramBuilder, NegationRemovesKindsAndSuppressesTheFallback) {
  Program p = Prompt().act(Kind::Zoom).comma().is(Cat::Neg).act(Kind::Shake).build();
  ASSERT_EQ(p.steps.size(), 1u);
  EXPECT_EQ(kindsOf(p.steps[0]), std::vector<Kind>{Kind::Zoom});
  EXPECT_EQ(p.removed, std::vector<Kind>{Kind::Shake});

  // The removal reaches ops of the kind made elsewhere in the prompt.
  Program gone = Prompt().act(Kind::Shake).comma().is(Cat::Neg).act(Kind::Shake).build();
  EXPECT_TRUE(gone.steps.empty());
  EXPECT_EQ(gone.removed, std::vector<Kind>{Kind::Shake});

  // The negation reaches the first action among the next four items, not further.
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

  // A negated action in a clause makes it a modifier clause: "mạnh" goes step-wide.
  Program strong =
      Prompt().act(Kind::Zoom).comma().is(Cat::Neg).act(Kind::Shake).mod(strength(1.7f)).build();
  ASSERT_EQ(strong.steps[0].ops.size(), 1u);
  EXPECT_FLOAT_EQ(strong.steps[0].ops[0].amount, 1.7f);
}

TEST(ProgramBuilder, ActionThatMadeNoOpLendsNoSettings) {
  // "xoay, không chấn động": the negated earthquake's own strength and beat must not reach
  // the rotation.
  Program p = Prompt()
                  .act(Kind::Rotate)
                  .comma()
                  .is(Cat::Neg)
                  .act(Kind::Shake,
                       [](Spec& s) {
                         s.str = 2.2f;
                         s.sync = true;
                         s.shape = Shape::Punch;
                       })
                  .build();
  ASSERT_EQ(p.steps[0].ops.size(), 1u);
  const Op& rot = p.steps[0].ops[0];
  EXPECT_FLOAT_EQ(rot.amount, 1.0f);
  EXPECT_FALSE(rot.sync);
  EXPECT_EQ(rot.shape, Shape::None);
}

TEST(ProgramBuilder, ModifierClausesReachTheirStepOrTheWholeProgram) {
  // "nhẹ, zoom": a clause without action before the actions still reaches them.
  Program before = Prompt().mod(strength(0.55f)).comma().act(Kind::Zoom).build();
  EXPECT_FLOAT_EQ(before.steps[0].ops[0].amount, 0.55f);

  // "zoom mạnh, nhẹ": the step-wide word comes after the clause and wins.
  Program after =
      Prompt().act(Kind::Zoom, strength(1.7f)).comma().mod(strength(0.55f)).build();
  EXPECT_FLOAT_EQ(after.steps[0].ops[0].amount, 0.55f);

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

  // With an "all" word the clause reaches every op of every step, and nothing step-wide.
  Program all = Prompt()
                    .act(Kind::Zoom)
                    .then()
                    .act(Kind::Pan)
                    .comma()
                    .is(Cat::All)
                    .mod(strength(0.55f))
                    .mod(syncMod())
                    .build();
  for (const Step& s : all.steps) {
    EXPECT_FLOAT_EQ(s.ops[0].amount, 0.55f);
    EXPECT_TRUE(s.ops[0].sync);
  }

  // "tắt tất cả" alone: a negation and an all word remove nothing and make nothing.
  Program off = Prompt().is(Cat::Neg).is(Cat::All).build();
  EXPECT_TRUE(off.steps.empty());
  EXPECT_TRUE(off.removed.empty());
}

TEST(ProgramBuilder, BareDirectionAndBareColourMakeTheirOwnOps) {
  // "sang trái" alone: a pan to the left.
  Program left = Prompt().mod(direction(-1, 0)).build();
  ASSERT_EQ(left.steps.size(), 1u);
  ASSERT_EQ(left.steps[0].ops.size(), 1u);
  const Op& pan = left.steps[0].ops[0];
  EXPECT_EQ(pan.kind, Kind::Pan);
  EXPECT_EQ(pan.dirX, -1.0f);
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

  // "zoom, sang trái": the direction goes to the zoom instead.
  Program zoom = Prompt().act(Kind::Zoom).comma().mod(direction(-1, 0)).build();
  ASSERT_EQ(zoom.steps[0].ops.size(), 1u);
  EXPECT_EQ(zoom.steps[0].ops[0].kind, Kind::Zoom);

  // "đỏ" alone: a red tint, and the colour is not applied again step-wide.
  Program red = Prompt().mod(colour(1, 0.12f, 0.1f)).build();
  ASSERT_EQ(red.steps[0].ops.size(), 1u);
  const Op& tint = red.steps[0].ops[0];
  EXPECT_EQ(tint.kind, Kind::Tint);
  EXPECT_TRUE(tint.hasColor);
  EXPECT_FLOAT_EQ(tint.color[1], 0.12f);
  EXPECT_EQ(tint.srcTok, 0);
}

TEST(ProgramBuilder, FallbackWhenOnlyModifiersWereUnderstood) {
  struct Case {
    const char* name;
    Edit mod;
    Kind kind;
    float amount;
    bool sync;
  };
  const Case cases[] = {
      {"theo nhịp", syncMod(), Kind::Zoom, 1.0f, true},
      {"nhẹ nhàng", strength(0.55f), Kind::Drift, 0.6f, false},
      {"chậm", speed(0.5f), Kind::Drift, 0.6f, false},
      {"mạnh", strength(1.7f), Kind::Drift, 1.0f, false},
  };
  for (const Case& c : cases) {
    Program p = Prompt().mod(c.mod).build();
    ASSERT_EQ(p.steps.size(), 1u) << c.name;
    ASSERT_EQ(p.steps[0].ops.size(), 1u) << c.name;
    const Op& op = p.steps[0].ops[0];
    EXPECT_EQ(op.kind, c.kind) << c.name;
    EXPECT_FLOAT_EQ(op.amount, c.amount) << c.name;
    EXPECT_EQ(op.sync, c.sync) << c.name;
    EXPECT_EQ(op.srcTok, -1) << c.name;
  }
  // Nothing loose (a filler, an edge word) gives no fallback.
  EXPECT_TRUE(Prompt().is(Cat::Stop).build().steps.empty());
  Program edge = Prompt().edge(EdgeMirror).build();
  EXPECT_TRUE(edge.steps.empty());
  EXPECT_EQ(edge.edge, EdgeMirror);
}

TEST(ProgramBuilder, FinishingKeepsOneOpPerSingleKindAndSetsStutter) {
  // Two snows in one step: one, with the larger amount. Two zooms in two clauses stay.
  Program p = Prompt()
                  .act(Kind::Snow, strength(0.7f))
                  .comma()
                  .act(Kind::Snow, strength(1.6f))
                  .comma()
                  .act(Kind::Zoom)
                  .comma()
                  .act(Kind::Zoom)
                  .build();
  EXPECT_EQ(kindsOf(p.steps[0]), (std::vector<Kind>{Kind::Snow, Kind::Zoom, Kind::Zoom}));
  EXPECT_FLOAT_EQ(p.steps[0].ops[0].amount, 1.6f);

  EXPECT_EQ(Prompt().act(Kind::Stutter).build().stutter, 4.0f);
  EXPECT_EQ(Prompt().act(Kind::Stutter, speed(0.1f)).build().stutter, 1.0f);
  EXPECT_EQ(Prompt().act(Kind::Stutter).then().act(Kind::Stutter, speed(2)).build().stutter,
            8.0f);
  EXPECT_EQ(Prompt().act(Kind::Stutter, speed(100)).build().stutter, 128.0f);
  EXPECT_EQ(Prompt().act(Kind::Zoom).build().stutter, 0.0f);
}

TEST(ProgramBuilder, OpLimitStopsActionsButNotTheirClauses) {
  Prompt p;
  for (int i = 0; i < 45; ++i) p.act(Kind::Zoom).comma();
  p.act(Kind::Rotate).mod(strength(1.7f));
  Program prog = p.build();
  size_t ops = 0;
  for (const Step& s : prog.steps) ops += s.ops.size();
  EXPECT_EQ(ops, 40u);
  // The last clause's action made no op, so its "mạnh" reached the step.
  EXPECT_FLOAT_EQ(prog.steps[0].ops[0].amount, 1.7f);
}

// --- normalisation -----------------------------------------------------------------------

TEST(ProgramBuilder, BeatIndexFoldsBeatNumbersIntoAMask) {
  // "zoom on beat 2 and 4": mask 0x1010.
  Program p =
      Prompt().act(Kind::Zoom).is(Cat::BeatIdx).num(2).is(Cat::Stop).num(4).build();
  const Op& op = p.steps[0].ops[0];
  EXPECT_EQ(op.mask, 0x1010);
  EXPECT_TRUE(op.sync);
  EXPECT_EQ(op.periodBeats, 0.0f);

  // A comma followed by a number is part of the list: "on beat 1, 3".
  Program list =
      Prompt().act(Kind::Zoom).is(Cat::BeatIdx).num(1).comma().num(3).build();
  EXPECT_EQ(list.steps[0].ops[0].mask, 0x0101);

  // Without numbers it is plain beat sync.
  Program plain = Prompt().act(Kind::Zoom).is(Cat::BeatIdx).build();
  EXPECT_TRUE(plain.steps[0].ops[0].sync);
  EXPECT_EQ(plain.steps[0].ops[0].mask, 0);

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
  // "2 rưỡi ô nhịp" = 2.5 bars = 10 beats; "x 3" = factor 3; "hai" + "ô nhịp" = 8 beats.
  Program half = Prompt()
                     .act(Kind::Zoom)
                     .prep(Prep::For)
                     .num(2)
                     .numWord(0.5)
                     .unitWord(Unit::Beats, 4)
                     .build();
  EXPECT_EQ(half.steps[0].beats, 10.0f);
  EXPECT_EQ(half.steps[0].ops[0].durBeats, 10.0f);

  // A half after a fraction stays apart: 1/4 then 0.5 is two numbers, the note value
  // and then a zoom factor.
  Program apart = Prompt().act(Kind::Zoom).num(0.25, Unit::None, true).numWord(0.5).build();
  EXPECT_EQ(apart.steps[0].ops[0].periodBeats, 1.0f);
  EXPECT_EQ(apart.steps[0].ops[0].value, 0.5f);

  Program factor = Prompt().act(Kind::Shake).unitWord(Unit::Factor).num(3).build();
  EXPECT_FLOAT_EQ(factor.steps[0].ops[0].amount, 3.0f);
  // The factor sign must touch the number.
  Program loose = Prompt().act(Kind::Shake).unitWord(Unit::Factor).gap(1).num(3).build();
  EXPECT_FLOAT_EQ(loose.steps[0].ops[0].amount, 1.0f);

  Program word = Prompt().act(Kind::Zoom).prep(Prep::For).numWord(2).unitWord(Unit::Beats, 4)
                     .build();
  EXPECT_EQ(word.steps[0].beats, 8.0f);

  // "tốc độ 50%", "tốc độ 2": speed values. "nhanh x3": a rate modifier's factor.
  Program speedPct = Prompt().act(Kind::Zoom).is(Cat::Speed).num(50, Unit::Pct).build();
  EXPECT_FLOAT_EQ(speedPct.steps[0].ops[0].rate, 0.5f);
  Program speedBare = Prompt().act(Kind::Zoom).is(Cat::Speed).is(Cat::Stop).num(2).build();
  EXPECT_FLOAT_EQ(speedBare.steps[0].ops[0].rate, 2.0f);
  EXPECT_EQ(speedBare.steps[0].ops[0].value, 0.0f);
  Program fast = Prompt().act(Kind::Zoom).mod(speed(2)).num(3, Unit::Factor).build();
  EXPECT_FLOAT_EQ(fast.steps[0].ops[0].rate, 3.0f);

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

TEST(ProgramBuilder, DurationsOfStepsAndOps) {
  // "zoom trong 2 nhịp, xoay trong 4 nhịp": the first duration fixes the step.
  Program p = Prompt()
                  .act(Kind::Zoom)
                  .prep(Prep::For)
                  .num(2, Unit::Beats)
                  .comma()
                  .act(Kind::Rotate)
                  .prep(Prep::For)
                  .num(4, Unit::Beats)
                  .build();
  EXPECT_EQ(p.steps[0].beats, 2.0f);
  EXPECT_EQ(p.steps[0].ops[0].durBeats, 2.0f);
  EXPECT_EQ(p.steps[0].ops[1].durBeats, 4.0f);

  // "zoom rồi 3 giây": a step with a duration and no op stays as a pause.
  Program pause = Prompt().act(Kind::Zoom).then().num(3, Unit::Seconds).build();
  ASSERT_EQ(pause.steps.size(), 2u);
  EXPECT_TRUE(pause.steps[1].ops.empty());
  EXPECT_EQ(pause.steps[1].seconds, 3.0f);

  Program stepWide = Prompt().act(Kind::Zoom).comma().num(2, Unit::Beats).build();
  EXPECT_EQ(stepWide.steps[0].beats, 2.0f);
  EXPECT_EQ(stepWide.steps[0].ops[0].durBeats, 2.0f);

  // Every and after never set the step's length.
  Program every = Prompt().act(Kind::Zoom).comma().prep(Prep::Every).num(2, Unit::Beats).build();
  EXPECT_EQ(every.steps[0].beats, 0.0f);
  EXPECT_EQ(every.steps[0].ops[0].periodBeats, 2.0f);
  EXPECT_TRUE(every.steps[0].ops[0].sync);

  // Durations clamp: 5000 beats to 1024, 1000 seconds to 600.
  Program longer = Prompt().act(Kind::Zoom).num(5000, Unit::Beats).then().act(Kind::Pan).num(
                       1000, Unit::Seconds).build();
  EXPECT_EQ(longer.steps[0].beats, 1024.0f);
  EXPECT_EQ(longer.steps[0].ops[0].durBeats, 1024.0f);
  EXPECT_EQ(longer.steps[1].seconds, 600.0f);
  EXPECT_EQ(longer.steps[1].ops[0].durSeconds, 600.0f);
}

TEST(ProgramBuilder, LoopLength) {
  EXPECT_EQ(Prompt().act(Kind::Zoom).is(Cat::Loop).num(8).build().loopBeats, 8.0f);
  EXPECT_EQ(Prompt().act(Kind::Zoom).comma().is(Cat::Loop).num(0.1).build().loopBeats, 0.25f);
  EXPECT_EQ(Prompt().act(Kind::Zoom).is(Cat::Loop).num(9000, Unit::Beats).build().loopBeats,
            1024.0f);
  EXPECT_EQ(Prompt().act(Kind::Zoom).is(Cat::Loop).num(3, Unit::Seconds).build().loopBeats,
            0.0f);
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
