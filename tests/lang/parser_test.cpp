// The prompt compiler end to end: prompt text in, program facts out.
#include "lang/parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "lang/lexicon.h"
#include "tests/lang/program_checks.h"

namespace knt {
namespace {

using Kinds = std::vector<Kind>;

// Reduces a program to the kinds of its ops, step by step, so that the tables below can compare
// structure alone; an empty step such as the pause in "zoom rồi 3 giây" comes out as an empty
// inner list.
std::vector<Kinds> stepKinds(const Program& p) {
  std::vector<Kinds> steps;
  for (const Step& s : p.steps) {
    // The inner list is added before its ops are read, so a step with no ops still counts as one
    // entry and the step count is compared too.
    steps.emplace_back();
    for (const Op& op : s.ops) steps.back().push_back(op.kind);
  }
  return steps;
}

// --- clauses and steps -------------------------------------------------------------------

TEST(Parser, StepsClausesCutsAndRemovals) {
  // One row per prompt: the expected kinds per step, one cut flag per step, and the kinds named
  // after a removal word.
  struct Case {
    const char* prompt;
    std::vector<Kinds> steps;
    std::vector<bool> cuts;
    Kinds removed;
  };
  // Short aliases keep the case table one row per line.
  const Kind Z = Kind::Zoom, R = Kind::Rotate, P = Kind::Pan, S = Kind::Shake;
  // A few of these rows fix merging rules: "zoom zoom" inside one clause makes a single op, while
  // "zoom, zoom" across clauses makes two, and a snow op takes the colour word instead of adding a
  // tint.
  const Case cases[] = {
      {"", {}, {}, {}},
      {", , >  ,", {}, {}, {}},
      {"rồi rồi then", {}, {}, {}},
      {"zoom rồi rồi xoay", {{Z}, {R}}, {false, false}, {}},
      {"zoom > xoay, lia", {{Z}, {R, P}}, {false, false}, {}},
      {"zoom rồi cắt xoay", {{Z}, {R}}, {false, true}, {}},
      {"cắt zoom rồi xoay", {{Z}, {R}}, {false, true}, {}},
      {"zoom rồi cắt xoay rồi lia rồi rung", {{Z}, {R}, {P}, {S}}, {false, true, true, false}, {}},
      {"zoom, không rung", {{Z}}, {false}, {S}},
      {"rung, không rung", {}, {}, {S}},
      {"không rung", {}, {}, {S}},
      {"zoom rồi tắt tất cả", {{Z}}, {false}, {}},
      {"tắt tất cả", {}, {}, {}},
      {"zoom xoay zoom", {{Z, R, Z}}, {false}, {}},
      {"zoom, zoom", {{Z, Z}}, {false}, {}},
      {"zoom zoom", {{Z}}, {false}, {}},
      {"tuyết, tuyết", {{Kind::Snow}}, {false}, {}},
      {"sang trái", {{P}}, {false}, {}},
      {"zoom, sang trái", {{Z}}, {false}, {}},
      {"zoom đỏ", {{Z, Kind::Tint}}, {false}, {}},
      {"tuyết đỏ", {{Kind::Snow}}, {false}, {}},
      {"đỏ", {{Kind::Tint}}, {false}, {}},
      {"theo nhịp", {{Z}}, {false}, {}},
      {"nhẹ nhàng", {{Kind::Drift}}, {false}, {}},
      {"zoom rồi 3 giây", {{Z}, {}}, {false, false}, {}},
      {"zoom rồi không", {{Z}}, {false}, {}},
  };
  // SCOPED_TRACE tags every failure in the loop body with the prompt, since the rows share one
  // test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    const Program p = parsePrompt(c.prompt);
    EXPECT_EQ(stepKinds(p), c.steps);
    // Collecting one cut flag per step means a wrong step count also fails this comparison, not
    // only a wrong flag.
    std::vector<bool> cuts;
    for (const Step& s : p.steps) cuts.push_back(s.cut);
    EXPECT_EQ(cuts, c.cuts);
    EXPECT_EQ(p.removed, c.removed);
  }
}

// The prompt joins 17 actions with 16 " rồi " breaks; the parser is expected to keep only the
// first 16 steps.
TEST(Parser, SeventeenStepsKeepSixteen) {
  std::string prompt = "zoom";
  // With i from 1 to 16, odd i appends xoay and even i zoom, giving zoom, xoay, zoom, ... as
  // separate steps.
  for (int i = 1; i < 17; ++i) prompt += i % 2 ? " rồi xoay" : " rồi zoom";
  EXPECT_EQ(parsePrompt(prompt).steps.size(), 16u);
}

// Fifty comma clauses in one step; since clauses do not merge, this would give 50 ops, and the cap
// of 40 must hold.
TEST(Parser, FortyOpsAtMost) {
  std::string prompt;
  // Even i gives "xoay, ", odd i "zoom, "; the trailing comma leaves an empty clause, which the
  // first table shows is ignored.
  for (int i = 0; i < 50; ++i) prompt += i % 2 ? "zoom, " : "xoay, ";
  const Program p = parsePrompt(prompt);
  ASSERT_EQ(p.steps.size(), 1u);
  EXPECT_EQ(p.steps[0].ops.size(), 40u);
}

// --- op facts ----------------------------------------------------------------------------

// A named field of an op as a number, so that cases can be written as tables.
double field(const Op& op, const std::string& name) {
  // Name to accessor map, built once; each accessor widens the field to double so that enums,
  // flags, ints and floats all compare through one EXPECT_NEAR.
  static const std::map<std::string, double (*)(const Op&)> FIELDS = {
      {"amount", [](const Op& o) { return double(o.amount); }},
      {"rate", [](const Op& o) { return double(o.rate); }},
      {"value", [](const Op& o) { return double(o.value); }},
      {"unit", [](const Op& o) { return double(o.valueUnit); }},
      {"periodBeats", [](const Op& o) { return double(o.periodBeats); }},
      {"periodSeconds", [](const Op& o) { return double(o.periodSeconds); }},
      {"delayBeats", [](const Op& o) { return double(o.delayBeats); }},
      {"mask", [](const Op& o) { return double(o.mask); }},
      {"sync", [](const Op& o) { return double(o.sync); }},
      {"sign", [](const Op& o) { return double(o.sign); }},
      {"dirX", [](const Op& o) { return double(o.dirX); }},
      {"dirY", [](const Op& o) { return double(o.dirY); }},
      {"axis", [](const Op& o) { return double(o.axis); }},
      {"count", [](const Op& o) { return double(o.count); }},
      {"durBeats", [](const Op& o) { return double(o.durBeats); }},
      {"durSeconds", [](const Op& o) { return double(o.durSeconds); }},
      {"hasCenter", [](const Op& o) { return double(o.hasCenter); }},
      {"centerX", [](const Op& o) { return double(o.centerX); }},
      {"centerY", [](const Op& o) { return double(o.centerY); }},
      {"shape", [](const Op& o) { return double(o.shape); }},
      {"mode", [](const Op& o) { return double(o.mode); }},
      {"build", [](const Op& o) { return double(o.build); }},
      {"random", [](const Op& o) { return double(o.random); }},
      {"continuous", [](const Op& o) { return double(o.continuous); }},
      {"pingPong", [](const Op& o) { return double(o.pingPong); }},
      {"hasColor", [](const Op& o) { return double(o.hasColor); }},
      {"red", [](const Op& o) { return double(o.color[0]); }},
      {"green", [](const Op& o) { return double(o.color[1]); }},
      {"blue", [](const Op& o) { return double(o.color[2]); }},
  };
  // A misspelled field name in a case would otherwise throw or read garbage, so it is reported
  // here instead.
  auto it = FIELDS.find(name);
  if (it == FIELDS.end()) ADD_FAILURE() << "no field " << name;
  // Returning NaN makes the caller's EXPECT_NEAR fail as well, so a bad name can never pass.
  return it == FIELDS.end() ? NAN : it->second(op);
}

// One expected value of one named field; field uses the keys of the map above.
struct Fact {
  const char* field;
  double expected;
};

// step and op are indices into the compiled program; kind is checked before the facts.
struct OpCase {
  const char* prompt;
  int step;
  int op;
  Kind kind;
  std::vector<Fact> facts;
};

// Compiles each prompt, picks out the op at the given position and checks its kind and every
// listed fact.
void checkOps(const std::vector<OpCase>& cases) {
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.prompt);
    const Program p = parsePrompt(c.prompt);
    // The streamed message, and so p.unknown[0], is only evaluated when the expectation fails,
    // that is when unknown is not empty.
    EXPECT_TRUE(p.unknown.empty()) << p.unknown.size() << " unknown, first: " << p.unknown[0];
    // These fatal checks guard the indexing below; a fatal failure returns from checkOps, so the
    // later cases of the same call are not run.
    ASSERT_LT(size_t(c.step), p.steps.size()) << dumpProgram(p);
    ASSERT_LT(size_t(c.op), p.steps[c.step].ops.size()) << dumpProgram(p);
    const Op& op = p.steps[c.step].ops[c.op];
    EXPECT_EQ(op.kind, c.kind) << dumpProgram(p);
    // The tolerance of 1e-4 absorbs float rounding in products such as 1.7 * sqrt(1.7), about
    // 2.2165.
    for (const Fact& f : c.facts)
      EXPECT_NEAR(field(op, f.field), f.expected, 1e-4) << f.field << "\n" << dumpProgram(p);
  }
}

// Unit enum values as doubles, to compare with the "unit" field, which field returns as a double.
const double PCT = double(Unit::Pct), FACTOR = double(Unit::Factor), DEG = double(Unit::Deg),
             TURNS = double(Unit::Turns);

// Worked numbers from the table: a base strength of 1.7 boosted by an adjacent intensifier becomes
// 1.7 * sqrt(1.7) ≈ 2.2165; "really gentle" squares 0.55 to 0.3025; "mạnh hơn" after "nhẹ"
// multiplies 0.55 by 1.35 to 0.7425.
TEST(Parser, StrengthSpeedAndBoost) {
  checkOps({
      {"zoom mạnh", 0, 0, Kind::Zoom, {{"amount", 1.7}}},
      {"zoom really strong", 0, 0, Kind::Zoom, {{"amount", 1.7 * std::sqrt(1.7)}}},
      {"zoom strong really", 0, 0, Kind::Zoom, {{"amount", 1.7 * std::sqrt(1.7)}}},
      // The intensifier must touch the word it boosts.
      {"zoom really and strong", 0, 0, Kind::Zoom, {{"amount", 1.7}}},
      {"zoom mạnh quá", 0, 0, Kind::Zoom, {{"amount", 1.7 * std::sqrt(1.7)}}},
      {"zoom really slow", 0, 0, Kind::Zoom, {{"rate", 0.25}}},
      {"zoom really gentle", 0, 0, Kind::Zoom, {{"amount", 0.55 * 0.55}}},
      {"zoom rất mạnh", 0, 0, Kind::Zoom, {{"amount", 2.4}}},
      {"zoom very fast", 0, 0, Kind::Zoom, {{"rate", 4}}},
      {"zoom nhẹ mạnh hơn", 0, 0, Kind::Zoom, {{"amount", 0.55 * 1.35}}},
      {"zoom chậm nhanh hơn", 0, 0, Kind::Zoom, {{"rate", 0.5 * 1.4}}},
      {"zoom chill", 0, 0, Kind::Zoom, {{"amount", 0.7}, {"rate", 0.5}}},
      {"run rẩy", 0, 0, Kind::Shake, {{"amount", 0.6}}},
      // The modifier goes to the nearest action before it: "mạnh" to the rotation.
      {"zoom xoay mạnh", 0, 0, Kind::Zoom, {{"amount", 1}}},
      {"zoom xoay mạnh", 0, 1, Kind::Rotate, {{"amount", 1.7}}},
      // ...or after it when none is before.
      {"mạnh zoom xoay", 0, 0, Kind::Zoom, {{"amount", 1.7}}},
      // A clause's own word, then the step-wide word: the later one wins.
      {"zoom mạnh, nhẹ", 0, 0, Kind::Zoom, {{"amount", 0.55}}},
      {"nhẹ, zoom", 0, 0, Kind::Zoom, {{"amount", 0.55}}},
      {"zoom, xoay, nhẹ", 0, 1, Kind::Rotate, {{"amount", 0.55}}},
      {"zoom, không rung mạnh", 0, 0, Kind::Zoom, {{"amount", 1.7}}},
      // Two words of one kind make one op; the later phrase wins.
      {"zoom mạnh zoom nhẹ", 0, 0, Kind::Zoom, {{"amount", 0.55}}},
      // Program-wide: every op of every step.
      {"zoom rồi xoay, tất cả nhẹ", 0, 0, Kind::Zoom, {{"amount", 0.55}}},
      {"zoom rồi xoay, tất cả nhẹ", 1, 0, Kind::Rotate, {{"amount", 0.55}}},
      {"zoom rồi xoay, nhẹ", 0, 0, Kind::Zoom, {{"amount", 1}}},
  });
}

// Masks hold four bits per beat, beat n at bit 4 * (n - 1): beats 1 and 3 give 0x0101, beats 2 and
// 4 give 0x1010, and the kick on every beat gives 0x1111.
TEST(Parser, CurvesFlagsAndRhythm) {
  checkOps({
      {"zoom đập", 0, 0, Kind::Zoom, {{"sync", 1}, {"shape", double(Shape::Punch)}}},
      {"zoom mượt", 0, 0, Kind::Zoom, {{"shape", double(Shape::Smooth)}}},
      {"tích tắc", 0, 0, Kind::Rotate, {{"mode", double(Mode::Alt)}, {"sync", 1}}},
      {"zoom tăng dần", 0, 0, Kind::Zoom, {{"build", 1}}},
      {"xoay zoom giảm dần", 0, 0, Kind::Rotate, {{"build", -1}}},
      {"zoom ngẫu nhiên", 0, 0, Kind::Zoom, {{"random", 1}}},
      {"zoom liên tục", 0, 0, Kind::Zoom, {{"continuous", 1}}},
      {"zoom qua lại", 0, 0, Kind::Zoom, {{"pingPong", 1}}},
      {"lia lên xuống", 0, 0, Kind::Pan, {{"pingPong", 1}, {"axis", double(Axis::Vertical)}}},
      {"gương 4 chiều", 0, 0, Kind::Mirror, {{"axis", double(Axis::Quad)}}},
      // Beat sync goes to the actions before it, else to those after it up to the next one.
      {"zoom xoay theo nhịp", 0, 0, Kind::Zoom, {{"sync", 1}}},
      {"zoom xoay theo nhịp", 0, 1, Kind::Rotate, {{"sync", 1}}},
      {"zoom theo nhịp xoay", 0, 0, Kind::Zoom, {{"sync", 1}}},
      {"zoom theo nhịp xoay", 0, 1, Kind::Rotate, {{"sync", 0}}},
      {"theo nhịp zoom xoay", 0, 1, Kind::Rotate, {{"sync", 1}}},
      {"rung, theo nhịp", 0, 0, Kind::Shake, {{"sync", 1}}},
      {"zoom theo kick", 0, 0, Kind::Zoom, {{"sync", 1}, {"mask", 0x1111}}},
      {"rung mạnh nghịch phách", 0, 0, Kind::Shake, {{"mask", 0x4444}, {"amount", 1.7}}},
      {"zoom mỗi nhịp", 0, 0, Kind::Zoom, {{"periodBeats", 1}, {"mask", 0}, {"sync", 1}}},
      // A sync word reaches the actions up to the previous sync word only: the first wins.
      {"zoom theo kick mỗi nhịp", 0, 0, Kind::Zoom, {{"periodBeats", 0}, {"mask", 0x1111}}},
      {"zoom mỗi nhịp theo kick", 0, 0, Kind::Zoom, {{"periodBeats", 1}, {"mask", 0}}},
      {"zoom mỗi nhịp xoay theo kick", 0, 1, Kind::Rotate, {{"periodBeats", 0}, {"mask", 0x1111}}},
      // Beat indices fold into a mask; "on beat" without numbers is plain sync.
      {"zoom on beat 2 and 4", 0, 0, Kind::Zoom, {{"mask", 0x1010}, {"sync", 1}}},
      {"zoom theo nhịp 1, 3", 0, 0, Kind::Zoom, {{"mask", 0x0101}}},
      {"zoom on beat", 0, 0, Kind::Zoom, {{"mask", 0}, {"sync", 1}}},
      {"zoom, on beat 2 4", 0, 0, Kind::Zoom, {{"mask", 0x1010}, {"sync", 1}}},
      {"nhịp tim", 0, 0, Kind::Zoom, {{"mask", 0x0505}, {"sync", 1}}},
  });
}

// Rotation signs follow screen maths: left or counter-clockwise is +1, right or clockwise -1; for
// a zoom, a direction moves its centre (x -0.30) rather than setting dirX.
TEST(Parser, DirectionsSignsAndCentres) {
  checkOps({
      {"xoay sang phải", 0, 0, Kind::Rotate, {{"sign", -1}}},
      {"xoay sang trái", 0, 0, Kind::Rotate, {{"sign", 1}}},
      {"xoay ngược chiều kim đồng hồ", 0, 0, Kind::Rotate, {{"sign", 1}}},
      {"xoay theo chiều kim đồng hồ", 0, 0, Kind::Rotate, {{"sign", -1}}},
      {"xoay tròn clockwise", 0, 0, Kind::Spin, {{"sign", -1}}},
      {"zoom góc trên bên trái", 0, 0, Kind::Zoom,
       {{"hasCenter", 1}, {"centerX", -0.38}, {"centerY", 0.38}}},
      {"zoom sang trái", 0, 0, Kind::Zoom,
       {{"hasCenter", 1}, {"centerX", -0.30}, {"centerY", 0}, {"dirX", 0}}},
      {"zoom trung tâm", 0, 0, Kind::Zoom, {{"hasCenter", 1}, {"centerX", 0}}},
      {"lia sang trái", 0, 0, Kind::Pan, {{"dirX", -1}, {"axis", 0}}},
      {"lia lên", 0, 0, Kind::Pan, {{"dirY", 1}, {"axis", 0}}},
      {"rung sang trái", 0, 0, Kind::Shake, {{"dirX", -1}, {"axis", double(Axis::Horizontal)}}},
      {"rung lên", 0, 0, Kind::Shake, {{"dirY", 1}, {"axis", double(Axis::Vertical)}}},
      {"chạy chữ", 0, 0, Kind::Scroll, {{"dirX", -1}, {"axis", 0}}},
      {"sang trái", 0, 0, Kind::Pan, {{"dirX", -1}, {"amount", 1}, {"rate", 1}}},
      {"xuống", 0, 0, Kind::Pan, {{"dirY", -1}}},
      // Signs reach only the kinds that take one; the action's own sign holds for any kind.
      {"zoom ra", 0, 0, Kind::Zoom, {{"sign", -1}}},
      {"thu nhỏ", 0, 0, Kind::Zoom, {{"sign", -1}}},
      {"rung vào", 0, 0, Kind::Shake, {{"sign", 0}}},
      {"rung zoom vào", 0, 1, Kind::Zoom, {{"sign", 1}}},
      {"lõm", 0, 0, Kind::Bulge, {{"sign", -1}}},
      // Colour goes to the nearest action that takes one, else becomes a tint.
      {"tuyết đỏ", 0, 0, Kind::Snow, {{"hasColor", 1}, {"red", 1}, {"green", 0.12}, {"blue", 0.1}}},
      {"zoom đỏ", 0, 0, Kind::Zoom, {{"hasColor", 0}}},
      {"zoom đỏ", 0, 1, Kind::Tint, {{"hasColor", 1}, {"red", 1}, {"amount", 1}, {"rate", 1}}},
      {"chớp trắng", 0, 0, Kind::Flash, {{"hasColor", 1}, {"blue", 1}}},
      {"sepia", 0, 0, Kind::Tint, {{"hasColor", 1}, {"red", 0.75}}},
  });
}

// --- numbers and durations ---------------------------------------------------------------

TEST(Parser, NumbersLandByUnitAndKind) {
  // Rows here pin clamping as well as units: 100 petals become 64 and 0.5 becomes 1, shake x9
  // stops at amount 4, speed x100 stops at rate 16, and speed 1% is raised to 0.05.
  checkOps({
      {"zoom 150", 0, 0, Kind::Zoom, {{"value", 150}, {"unit", PCT}}},
      {"zoom 2", 0, 0, Kind::Zoom, {{"value", 2}, {"unit", FACTOR}}},
      {"zoom 10", 0, 0, Kind::Zoom, {{"value", 10}, {"unit", FACTOR}}},
      {"zoom x3", 0, 0, Kind::Zoom, {{"value", 3}, {"unit", FACTOR}}},
      {"zoom gấp đôi", 0, 0, Kind::Zoom, {{"value", 2}, {"unit", FACTOR}}},
      {"xoay 90", 0, 0, Kind::Rotate, {{"value", 90}, {"unit", DEG}}},
      {"xoay 90 độ", 0, 0, Kind::Rotate, {{"value", 90}, {"unit", DEG}}},
      {"xoay 90°", 0, 0, Kind::Rotate, {{"value", 90}, {"unit", DEG}}},
      {"xoay 2 vòng", 0, 0, Kind::Rotate, {{"value", 2}, {"unit", TURNS}}},
      {"zoom 90 độ", 0, 0, Kind::Zoom, {{"value", 90}, {"unit", DEG}}},
      {"zoom xoay 90 độ", 0, 1, Kind::Rotate, {{"value", 90}, {"unit", DEG}}},
      {"xoay zoom 90 độ", 0, 0, Kind::Rotate, {{"value", 90}}},
      {"xoay zoom 90 độ", 0, 1, Kind::Zoom, {{"value", 0}}},
      {"kính vạn hoa 8 cánh", 0, 0, Kind::Kaleido, {{"count", 8}}},
      {"kính vạn hoa 100 cánh", 0, 0, Kind::Kaleido, {{"count", 64}}},
      {"kính vạn hoa 0.5 cánh", 0, 0, Kind::Kaleido, {{"count", 1}}},
      {"kính vạn hoa 6", 0, 0, Kind::Kaleido, {{"count", 6}}},
      {"lưới 3x3", 0, 0, Kind::Tile, {{"count", 3}}},
      {"rung 50%", 0, 0, Kind::Shake, {{"amount", 0.5}}},
      {"rung 50 %", 0, 0, Kind::Shake, {{"amount", 0.5}}},
      {"rung 50 phần trăm", 0, 0, Kind::Shake, {{"amount", 0.5}}},
      {"lia 50%", 0, 0, Kind::Pan, {{"value", 50}, {"unit", PCT}}},
      {"lia 30", 0, 0, Kind::Pan, {{"value", 30}, {"unit", PCT}}},
      {"rung 7", 0, 0, Kind::Shake, {{"value", 0}, {"amount", 1}}},
      {"rung x3", 0, 0, Kind::Shake, {{"amount", 3}}},
      {"rung x 3", 0, 0, Kind::Shake, {{"amount", 3}}},
      {"rung nhẹ x2", 0, 0, Kind::Shake, {{"amount", 1.1}}},
      {"rung x9", 0, 0, Kind::Shake, {{"amount", 4}}},
      {"rung 3 lần", 0, 0, Kind::Shake, {{"amount", 3}}},
      {"zoom tốc độ 50%", 0, 0, Kind::Zoom, {{"rate", 0.5}, {"value", 0}}},
      {"zoom tốc độ x100", 0, 0, Kind::Zoom, {{"rate", 16}}},
      {"zoom tốc độ 2", 0, 0, Kind::Zoom, {{"rate", 2}, {"value", 0}}},
      {"zoom speed 1%", 0, 0, Kind::Zoom, {{"rate", 0.05}}},
      {"zoom nhanh x3", 0, 0, Kind::Zoom, {{"rate", 3}}},
  });
}

// Note values count quarter notes as one beat, so n/d gives 4 * n / d beats: 1/8 is 0.5 and 1/4 is
// 1; one bar is 4 beats, so "2 rưỡi ô nhịp" is 2.5 * 4 = 10.
TEST(Parser, PeriodsDelaysAndDurations) {
  checkOps({
      {"zoom 1/8", 0, 0, Kind::Zoom, {{"sync", 1}, {"periodBeats", 0.5}}},
      {"zoom 1/4", 0, 0, Kind::Zoom, {{"sync", 1}, {"periodBeats", 1}}},
      {"zoom nửa nhịp", 0, 0, Kind::Zoom, {{"sync", 1}, {"periodBeats", 0.5}}},
      {"zoom 1/2 nhịp", 0, 0, Kind::Zoom, {{"sync", 1}, {"periodBeats", 0.5}}},
      {"zoom mỗi 2 nhịp", 0, 0, Kind::Zoom, {{"sync", 1}, {"periodBeats", 2}, {"mask", 0}}},
      {"zoom theo kick mỗi 2 nhịp", 0, 0, Kind::Zoom, {{"periodBeats", 0}, {"mask", 0x1111}}},
      {"zoom mỗi 2 nhịp theo kick", 0, 0, Kind::Zoom, {{"periodBeats", 2}, {"mask", 0}}},
      {"zoom mỗi 2 ô nhịp", 0, 0, Kind::Zoom, {{"periodBeats", 8}}},
      {"zoom every 1/8", 0, 0, Kind::Zoom, {{"periodBeats", 0.5}}},
      {"zoom mỗi 3 giây", 0, 0, Kind::Zoom,
       {{"sync", 1}, {"periodSeconds", 3}, {"periodBeats", 0}}},
      {"zoom mỗi 1 phút", 0, 0, Kind::Zoom, {{"periodSeconds", 60}}},
      {"zoom after 2 beats", 0, 0, Kind::Zoom, {{"delayBeats", 2}, {"durBeats", 0}}},
      {"zoom sau 2 nhịp", 0, 0, Kind::Zoom, {{"delayBeats", 2}}},
      {"zoom after 2 seconds", 0, 0, Kind::Zoom,
       {{"delayBeats", 0}, {"durSeconds", 0}, {"periodSeconds", 0}}},
      {"zoom trong 2 ô nhịp", 0, 0, Kind::Zoom, {{"durBeats", 8}}},
      {"zoom trong 2 nhịp, xoay trong 4 nhịp", 0, 0, Kind::Zoom, {{"durBeats", 2}}},
      {"zoom trong 2 nhịp, xoay trong 4 nhịp", 0, 1, Kind::Rotate, {{"durBeats", 4}}},
      {"zoom trong 2 ô nhịp rồi xoay trong 3 giây", 0, 0, Kind::Zoom, {{"durBeats", 8}}},
      {"zoom trong 2 ô nhịp rồi xoay trong 3 giây", 1, 0, Kind::Rotate, {{"durSeconds", 3}}},
      {"zoom 2 rưỡi ô nhịp", 0, 0, Kind::Zoom, {{"durBeats", 10}}},
      {"zoom, trong 4 nhịp", 0, 0, Kind::Zoom, {{"durBeats", 4}}},
      {"zoom, mỗi 2 nhịp", 0, 0, Kind::Zoom, {{"sync", 1}, {"periodBeats", 2}}},
      {"zoom, 1/8", 0, 0, Kind::Zoom, {{"sync", 1}, {"periodBeats", 0.5}}},
      {"zoom, mỗi 3 giây", 0, 0, Kind::Zoom, {{"periodSeconds", 3}}},
      {"zoom rồi xoay, tất cả mỗi 2 nhịp", 0, 0, Kind::Zoom, {{"periodBeats", 0}}},
  });
}

// Per step, the expected beats and seconds lengths, and the program's loop length in beats.
TEST(Parser, StepDurationsAndLoop) {
  struct Case {
    const char* prompt;
    std::vector<float> beats;
    std::vector<float> seconds;
    float loopBeats;
  };
  // Limits appear here: step beats stop at 1024 and seconds at 600, and loop lengths are held
  // between 0.25 and 1024 beats.
  const Case cases[] = {
      {"zoom trong 2 ô nhịp", {8}, {0}, 0},
      {"zoom trong 2 ô nhịp rồi xoay trong 3 giây", {8, 0}, {0, 3}, 0},
      {"zoom trong 2 nhịp, xoay trong 4 nhịp", {2}, {0}, 0},
      {"zoom after 2 beats", {0}, {0}, 0},
      {"zoom mỗi 2 nhịp", {0}, {0}, 0},
      {"zoom 4 nhịp", {4}, {0}, 0},
      {"zoom 1 phút", {0}, {60}, 0},
      {"zoom trong 2000 nhịp rồi xoay trong 5000 giây", {1024, 0}, {0, 600}, 0},
      {"zoom rồi 3 giây rồi xoay", {0, 0, 0}, {0, 3, 0}, 0},
      {"zoom, 2 nhịp", {2}, {0}, 0},
      {"zoom loop 8", {0}, {0}, 8},
      {"zoom, lặp lại mỗi 4 nhịp", {0}, {0}, 4},
      {"zoom, lặp lại mỗi 2 ô nhịp", {0}, {0}, 8},
      {"zoom, loop 0.1", {0}, {0}, 0.25f},
      {"zoom, loop 100000", {0}, {0}, 1024},
      {"zoom, lặp mỗi 3 giây", {0}, {3}, 0},  // seconds are no loop length
  };
  // Each prompt is compiled once and its step lengths gathered in order, one entry per step.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    const Program p = parsePrompt(c.prompt);
    std::vector<float> beats, seconds;
    for (const Step& s : p.steps) {
      beats.push_back(s.beats);
      seconds.push_back(s.seconds);
    }
    // Exact equality works here because every expected value (8, 3, 0.25, 1024, ...) is exactly
    // representable as a float.
    EXPECT_EQ(beats, c.beats) << dumpProgram(p);
    EXPECT_EQ(seconds, c.seconds) << dumpProgram(p);
    // EXPECT_FLOAT_EQ allows a difference of a few units in the last place for the loop length.
    EXPECT_FLOAT_EQ(p.loopBeats, c.loopBeats);
  }
}

// Program-wide fields: the edge mode, where -1 means none was asked for, the stutter rate and the
// count of matched words.
TEST(Parser, ProgramSettings) {
  EXPECT_EQ(parsePrompt("zoom, viền gương").edge, EdgeMirror);
  EXPECT_EQ(parsePrompt("zoom trong suốt").edge, EdgeTransparent);
  EXPECT_EQ(parsePrompt("lặp viền").edge, EdgeRepeat);
  EXPECT_EQ(parsePrompt("zoom").edge, -1);

  // Stutter rates step down by halves: plain 4, "chậm" 2, "rất chậm" 1; 0 means no stutter.
  EXPECT_EQ(parsePrompt("giật cục").stutter, 4.0f);
  EXPECT_EQ(parsePrompt("stutter chậm").stutter, 2.0f);
  EXPECT_EQ(parsePrompt("stutter rất chậm").stutter, 1.0f);
  EXPECT_EQ(parsePrompt("zoom").stutter, 0.0f);

  // 12 matched words across three clauses of one step.
  EXPECT_EQ(parsePrompt("zoom đập mạnh theo kick, rung theo nhịp, chớp trắng nhẹ nhịp 1")
                .matchedWords,
            12);
}

// Fallback and unknown words.
TEST(Parser, FallbackAndUnknownWords) {
  // Prompts with no action word: the parser supplies a fallback op whose kind, amount and sync are
  // checked.
  struct Case {
    const char* prompt;
    Kind kind;
    float amount;
    bool sync;
  };
  // Only a strength above the standard turns the fallback into a synced zoom; calm or timing words
  // give a drift.
  const Case cases[] = {
      {"theo nhịp", Kind::Zoom, 1.0f, true},
      {"nhẹ nhàng", Kind::Drift, 0.6f, false},
      {"chậm", Kind::Drift, 0.6f, false},
      // A strength above the standard asks for energy: a zoom punch on the beat, that strong.
      {"mạnh", Kind::Zoom, 1.7f, true},
      {"mỗi 2 nhịp", Kind::Drift, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    const Program p = parsePrompt(c.prompt);
    // Exactly one step holding one op; the fatal check keeps the indexing below valid.
    ASSERT_EQ(stepKinds(p), std::vector<Kinds>{{c.kind}});
    const Op& op = p.steps[0].ops[0];
    EXPECT_FLOAT_EQ(op.amount, c.amount);
    EXPECT_EQ(op.sync, c.sync);
    // srcTok -1 shows the op comes from no word of the prompt.
    EXPECT_EQ(op.srcTok, -1);
  }
  // Nothing understood: no steps, the words are reported.
  const Program none = parsePrompt("blah blub");
  // Unrecognised words give no fallback at all and are listed in prompt order.
  EXPECT_TRUE(none.steps.empty());
  EXPECT_EQ(none.unknown, (std::vector<std::string>{"blah", "blub"}));
  // A removal suppresses the fallback.
  EXPECT_TRUE(parsePrompt("không rung, nhẹ").steps.empty());
}

// --- invariants over odd prompts ---------------------------------------------------------

std::string repeat(const std::string& piece, size_t bytes) {
  // Appends whole pieces until the size reaches bytes, so the result can exceed it by up to one
  // piece: repeat("ab", 5) gives "ababab".
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

// Broken UTF-8, empty or separator-only prompts, huge and zero numbers, and very long repetitions
// must all still give a program that passes expectFinished.
TEST(Parser, EveryProgramIsFinished) {
  std::vector<std::string> prompts = {
      "", " ", ",,,,", ">>>", "rồi rồi rồi", "\n\n|", "cắt", "cắt rồi cắt",
      "zoom \xff\xfe xoay \xc3 tuy\xe1\xba lia\xe1", "\xf0\x9f\x8e\xb5 zoom \xf0\x9f",
      "zoom 9999999", "zoom 0", "zoom 0.0000001", "xoay 1000000 độ", "xoay 99999999 vòng",
      "kính vạn hoa 0 cánh", "kính vạn hoa 1000000", "zoom mỗi 0 nhịp", "zoom mỗi 1000000 nhịp",
      "zoom mỗi 1000000 giây", "zoom trong 1000000 giây", "zoom trong 0 nhịp", "loop 0",
      "zoom loop 1000000", "zoom tốc độ 0%", "zoom tốc độ 9999999%", "zoom tốc độ x0",
      "zoom 1/0", "zoom 1/1000000", "zoom 1000000/1", "rung x0", "rung 9999999%",
      "zoom sau 1000000 nhịp", "zoom on beat 0 5 9", "zoom on beat 4 3 2 1 1",
      "zoom 2 rưỡi rưỡi", "lia 1000000", "xoay 0.5 vòng mỗi 1/16",
      "tất cả", "tất cả mạnh", "không", "không tất cả", "sang trái tất cả", "góc trên trái",
      "theo nhịp 1 theo nhịp 2", "mỗi", "trong", "sau", "loop", "tốc độ", "x", "%",
      repeat("zoom nhanh hơn ", 4000), repeat("rung mạnh hơn ", 4000), repeat("xoay x4 ", 4000),
      repeat("không ", 300) + "zoom", repeat("zoom rồi ", 5000),
      repeat("zoom mạnh theo nhịp, xoay 90 độ rồi tuyết đỏ, ", 5000),
      repeat("đỏ ", 400), repeat("sang trái, ", 400), repeat("giật cục nhanh hơn ", 4000),
  };
  // 17 steps and 50 actions.
  std::string steps = "zoom";
  // Sixteen " rồi xoay" breaks after "zoom" make 17 steps, one past the step cap.
  for (int i = 0; i < 16; ++i) steps += " rồi xoay";
  prompts.push_back(steps);
  // Ten action words reused to build fifty-word prompts.
  const char* ACTIONS[] = {"zoom", "xoay", "lia", "rung", "glitch", "strobe", "nhảy", "sóng",
                           "mờ", "chớp"};
  // fifty puts 50 actions in one clause; fiftyClauses puts one per clause, choosing index (i * 3)
  // % 10, which visits all ten words in the order 0, 3, 6, 9, 2, ...
  std::string fifty, fiftyClauses;
  for (int i = 0; i < 50; ++i) {
    fifty += std::string(ACTIONS[i % 10]) + " ";
    fiftyClauses += std::string(ACTIONS[(i * 3) % 10]) + " mạnh, ";
  }
  prompts.push_back(fifty);
  prompts.push_back(fiftyClauses);
  // Every phrase of the vocabulary alone and next to actions.
  for (const Entry& e : lexicon().entries) {
    std::string phrase;
    for (const std::string& w : e.words) {
      // Number patterns: "#4" is the number 4, a bare "#" any number.
      const std::string word = w[0] != '#' ? w : w.size() > 1 ? w.substr(1) : "3";
      phrase += (phrase.empty() ? "" : " ") + word;
    }
    prompts.push_back(phrase);
    prompts.push_back("zoom " + phrase);
    prompts.push_back("tuyết xoay " + phrase + " 2");
    prompts.push_back(phrase + ", lia");
  }
  // Only the first 60 bytes of a prompt label its failures, so the long repetitions stay readable.
  for (const std::string& prompt : prompts)
    expectFinished(parsePrompt(prompt), prompt.substr(0, 60));

  // A few facts about the limits.
  EXPECT_EQ(parsePrompt(steps).steps.size(), 16u);
  // 5000 steps are cut to 16 just as 17 are.
  EXPECT_EQ(parsePrompt(repeat("zoom rồi ", 5000)).steps.size(), 16u);
  EXPECT_EQ(parsePrompt(fifty).steps[0].ops.size(), 40u);
  // Beats 4, 3, 2, 1 and a repeated 1 fold into the same mask as beats 1 to 4, so order and
  // duplicates do not matter.
  EXPECT_EQ(parsePrompt("zoom on beat 4 3 2 1 1").steps[0].ops[0].mask, 0x1111);
}

}  // namespace
}  // namespace knt
