// "AI Read" text of programs built in code, in the three languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "describe/describe.h"
#include "describe/describe_parts.h"
#include "lang/parser.h"
#include "lang/presets.h"

namespace knt {
namespace {

// A length limit far above any text these tests build, so no description is cut; only the
// DescribeLimit test passes real limits to describe.
constexpr size_t NO_LIMIT = 100000;

// Every other field keeps Op's defaults, and many expected texts rest on them: a pan with no
// direction reads "Pan right", a tile "Grid 2×2", a kaleidoscope "6 slices".
Op makeOp(Kind k) {
  Op op;
  op.kind = k;
  return op;
}

// Zero beats and zero seconds mean the step has no length of its own. The text then takes the
// longest op duration, or else one bar, as the DescribeSteps cases show.
Step makeStep(std::vector<Op> ops, float beats = 0, float seconds = 0) {
  Step step;
  step.beats = beats;
  step.seconds = seconds;
  step.ops = std::move(ops);
  return step;
}

// A program with one step, which describe shows as its ops alone: no "[1]" number and no step
// length.
Program oneOp(const Op& op) {
  Program p;
  p.steps.push_back(makeStep({op}));
  return p;
}

// The three wrappers differ only in language. VietnamesePlain is the Vietnamese text with accents
// and symbols spelled in ASCII, as the paired expectations throughout show.
std::string en(const Program& p) { return describe(p, Lang::English, NO_LIMIT); }
std::string vi(const Program& p) { return describe(p, Lang::Vietnamese, NO_LIMIT); }
std::string plain(const Program& p) { return describe(p, Lang::VietnamesePlain, NO_LIMIT); }

// Checks that every multi-byte sequence is whole and well-formed in its lead and continuation
// bits. The DescribeLimit and DescribePrompts tests use it to prove that a cut never ends inside a
// character.
bool validUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes: below 0x80 none, 110xxxxx
    // one, 1110xxxx two, 11110xxx three. Any other lead byte, such as a stray continuation byte,
    // gives -1 and fails.
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3 : -1;
    // Rejects a sequence that would run past the end. For "ab\xE1\xBB", i is 2 and extra is 2, so
    // 2 + 2 > 3 and the string fails.
    if (extra < 0 || i + extra > s.size() - 1) return false;
    // Each following byte must carry the continuation bits 10xxxxxx.
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += 1 + extra;
  }
  return true;
}

// With no steps at all, each language gives its own hint text.
TEST(DescribeEmpty, NoMotionInEveryLanguage) {
  Program none;
  EXPECT_EQ(en(none), "No motion yet — type e.g. pulse zoom on beat, gentle sway");
  EXPECT_EQ(vi(none), "Chưa có chuyển động — gõ mô tả, ví dụ: zoom đập theo nhịp, lắc lư nhẹ");
  EXPECT_EQ(plain(none), "Chua co chuyen dong - go mo ta, vi du: zoom dap theo nhip, lac lu nhe");

  // Steps that only hold still, or only last, are no motion either.
  Program holds;
  // A step holding only Hold, and an empty step lasting 4 beats, move nothing. The stutter setting
  // then shows that program-wide settings are dropped along with the motion, so the text equals
  // that of an empty program.
  holds.steps.push_back(makeStep({makeOp(Kind::Hold)}));
  holds.steps.push_back(makeStep({}, 4));
  holds.stutter = 2;  // program-wide settings are not shown without motion
  EXPECT_EQ(en(holds), en(none));
}

// Unknown words are listed in order. English and Vietnamese quote them with curly quotes; the
// plain text uses straight quotes and "..." for the ellipsis.
TEST(DescribeEmpty, NotUnderstoodQuotesTheWords) {
  Program p;
  p.unknown = {"abc", "xyz"};
  EXPECT_EQ(en(p), "Not understood: “abc”, “xyz” — try: zoom on beat, sway, slow spin…");
  EXPECT_EQ(vi(p), "Chưa hiểu: “abc”, “xyz” — thử: zoom theo nhịp, lắc lư, xoay chậm…");
  EXPECT_EQ(plain(p), "Chua hieu: \"abc\", \"xyz\" - thu: zoom theo nhip, lac lu, xoay cham...");
}

// A typing slip read as a vocabulary word is told after the words not understood.
TEST(DescribeCorrections, FollowTheWordsNotUnderstood) {
  // A program that moves, then the corrections after a " | ", each as the typed word read as the
  // vocabulary word.
  Program p;
  p.steps.push_back(makeStep({makeOp(Kind::Shake)}));
  p.corrections = {{"shak", "shake"}};
  EXPECT_EQ(en(p), "Shake | read “shak” as “shake”");
  EXPECT_EQ(vi(p), "Rung | đọc “shak” là “shake”");
  EXPECT_EQ(plain(p), "Rung | doc \"shak\" la \"shake\"");
  // With unknown words present, they come before the corrections, and a second correction joins
  // the first with a comma instead of repeating "read".
  p.unknown = {"qqqq"};
  p.corrections.push_back({"rotat", "rotate"});
  EXPECT_EQ(en(p), "Shake | not understood: “qqqq” | read “shak” as “shake”, “rotat” as “rotate”");

  // Nothing left to move ("don't pulsat"): the slip is still said, once.
  Program none;
  // A removed kind and no steps: the text is the no-motion hint, and the correction still follows
  // it.
  none.removed = {Kind::Zoom};
  none.corrections = {{"pulsat", "pulsate"}};
  EXPECT_EQ(en(none), "No motion yet — type e.g. pulse zoom on beat, gentle sway | read “pulsat” as “pulsate”");
}

// One-op programs: the op's words in English and Vietnamese.
struct OpCase {
  // A label for failure messages, the op under test, and its expected English and Vietnamese text.
  const char* what;
  Op op;
  const char* english;
  const char* vietnamese;
};

// Builds a default op of kind k, then lets set change it. The captureless lambdas in the case
// tables convert to this plain function pointer.
Op with(Kind k, void (*set)(Op&)) {
  Op op = makeOp(k);
  set(op);
  return op;
}

TEST(DescribeOp, OneStepTexts) {
  // Worked readings fixed by the cases: 2 turns over 8 beats is one turn per 4 beats, so "1 cycle
  // / 1 bar". Turns without a period stay as turns. A tile count of 16 or 9 reads as its square
  // side, but 12 reads "12×12". Rate 2 reads "fast" and amount 0.3 "very subtle". A squash with
  // pingPong set still reads "on every beat".
  const std::vector<OpCase> cases = {
      {"beat-synced zoom", with(Kind::Zoom, [](Op& o) { o.sync = true; }),
       "Zoom in · on every beat", "Zoom vào · theo nhịp"},
      {"zoom out by a factor, on the centre",
       with(Kind::Zoom, [](Op& o) { o.sign = -1; o.value = 2; o.valueUnit = Unit::Factor; o.hasCenter = true; }),
       "Zoom out ×2 (centre)", "Zoom ra ×2 (tâm)"},
      {"zoom towards a point",
       with(Kind::Zoom, [](Op& o) { o.hasCenter = true; o.centerX = -0.2f; o.centerY = 0.1f; }),
       "Zoom in (up-left)", "Zoom vào (lên-trái)"},
      {"zoom in percent", with(Kind::Zoom, [](Op& o) { o.value = 30; o.valueUnit = Unit::Pct; }),
       "Zoom in 30%", "Zoom vào 30%"},
      {"pan without direction", makeOp(Kind::Pan), "Pan right", "Lia sang phải"},
      {"pan down-right by percent",
       with(Kind::Pan, [](Op& o) { o.dirX = 1; o.dirY = -1; o.value = 20; o.valueUnit = Unit::Pct; }),
       "Pan down-right 20%", "Lia xuống-phải 20%"},
      {"scroll without direction", makeOp(Kind::Scroll), "Scroll left", "Cuộn sang trái"},
      {"scroll up", with(Kind::Scroll, [](Op& o) { o.dirY = 1; }), "Scroll up", "Cuộn lên"},
      {"spin 2 turns in 8 beats",
       with(Kind::Spin, [](Op& o) { o.value = 2; o.valueUnit = Unit::Turns; o.periodBeats = 8; o.sync = true; }),
       "Spin CW · 1 cycle / 1 bar", "Xoay tròn theo chiều kim · 1 vòng / 1 ô nhịp"},
      {"spin CCW 2 turns in 8 beats keeps the sense",
       with(Kind::Spin, [](Op& o) { o.sign = 1; o.value = 2; o.valueUnit = Unit::Turns; o.periodBeats = 8; o.sync = true; }),
       "Spin CCW · 1 cycle / 1 bar", "Xoay tròn ngược chiều kim · 1 vòng / 1 ô nhịp"},
      {"spin 2 turns without a period keeps the turns",
       with(Kind::Spin, [](Op& o) { o.value = 2; o.valueUnit = Unit::Turns; }),
       "Spin CW 2 turn", "Xoay tròn theo chiều kim 2 vòng"},
      {"rotate CCW 90 degrees over 2 beats",
       with(Kind::Rotate, [](Op& o) { o.sign = 1; o.value = 90; o.valueUnit = Unit::Deg; o.durBeats = 2; }),
       "Rotate CCW 90° · over 2 beats", "Xoay ngược chiều kim 90° · trong 2 nhịp"},
      {"rotate on a period", with(Kind::Rotate, [](Op& o) { o.sync = true; o.periodBeats = 8; o.rate = 2; }),
       "Rotate CW · 1 cycle / 1 bar (fast)", "Xoay theo chiều kim · 1 vòng / 1 ô nhịp (nhanh)"},
      {"sway on a seconds period", with(Kind::Sway, [](Op& o) { o.sync = true; o.periodSeconds = 2; }),
       "Sway · every 2s", "Lắc lư · mỗi 2s"},
      {"sway back and forth", with(Kind::Sway, [](Op& o) { o.pingPong = true; }),
       "Sway · back & forth", "Lắc lư · qua lại"},
      {"tilt cycle with back and forth",
       with(Kind::Tilt, [](Op& o) { o.pingPong = true; o.periodBeats = 6; o.axis = Axis::Vertical; }),
       "3D tilt vertical · cycle 6 beats, back & forth", "Nghiêng 3D dọc · chu kỳ 6 nhịp, qua lại"},
      {"flip by degrees", with(Kind::Flip, [](Op& o) { o.value = 180; o.valueUnit = Unit::Deg; }),
       "Flip 180°", "Lật 180°"},
      {"vertical wave", with(Kind::Wave, [](Op& o) { o.axis = Axis::Vertical; }), "Wave vertical", "Sóng dọc"},
      {"strobe", makeOp(Kind::Strobe), "Strobe · every half beat", "Strobe · mỗi nửa nhịp"},
      {"flash", makeOp(Kind::Flash), "Flash · on every beat", "Chớp · theo nhịp"},
      {"bounce twice as fast", with(Kind::Bounce, [](Op& o) { o.rate = 2; }),
       "Bounce · every half beat (fast)", "Nảy · mỗi nửa nhịp (nhanh)"},
      {"blackout every bar", with(Kind::Blackout, [](Op& o) { o.periodBeats = 4; o.sync = true; }),
       "Blackout · every 1 bar", "Chớp đen · mỗi 1 ô nhịp"},
      {"pulse-like ops are not back and forth", with(Kind::Squash, [](Op& o) { o.pingPong = true; }),
       "Squash · on every beat", "Co giãn · theo nhịp"},
      {"grid of 16 cells", with(Kind::Tile, [](Op& o) { o.count = 16; }), "Grid 4×4", "Lưới 4×4"},
      {"grid of 12", with(Kind::Tile, [](Op& o) { o.count = 12; }), "Grid 12×12", "Lưới 12×12"},
      {"grid of 9", with(Kind::Tile, [](Op& o) { o.count = 9; }), "Grid 3×3", "Lưới 3×3"},
      {"grid by default", makeOp(Kind::Tile), "Grid 2×2", "Lưới 2×2"},
      {"kaleidoscope by default", makeOp(Kind::Kaleido), "Kaleidoscope 6 slices", "Kính vạn hoa 6 cánh"},
      {"kaleidoscope of 8", with(Kind::Kaleido, [](Op& o) { o.count = 8; }),
       "Kaleidoscope 8 slices", "Kính vạn hoa 8 cánh"},
      {"mirror", makeOp(Kind::Mirror), "Mirror horizontal", "Gương ngang"},
      {"quad mirror", with(Kind::Mirror, [](Op& o) { o.axis = Axis::Quad; }), "Mirror quad", "Gương 4 chiều"},
      {"pinch", with(Kind::Bulge, [](Op& o) { o.sign = -1; }), "Pinch", "Bóp"},
      {"focus pull", with(Kind::Blur, [](Op& o) { o.sign = -1; }), "Focus pull", "Lấy nét"},
      {"desaturate", with(Kind::Sat, [](Op& o) { o.sign = -1; }), "Desaturate", "Nhạt màu"},
      {"darken", with(Kind::Bright, [](Op& o) { o.sign = -1; }), "Darken", "Tối"},
      {"hue by degrees", with(Kind::Hue, [](Op& o) { o.value = 45; o.valueUnit = Unit::Deg; }),
       "Hue cycle 45°", "Đổi màu 45°"},
      {"coloured glow",
       with(Kind::Glow, [](Op& o) { o.hasColor = true; o.color[0] = 0.9f; o.color[1] = 0.2f; o.color[2] = 0.1f; }),
       "Glow red", "Phát sáng đỏ"},
      {"very subtle and fast", with(Kind::Shake, [](Op& o) { o.amount = 0.3f; o.rate = 2; }),
       "Shake (very subtle, fast)", "Rung (rất nhẹ, nhanh)"},
      {"strong, very slow, building, random",
       with(Kind::Drift, [](Op& o) { o.amount = 1.5f; o.rate = 0.3f; o.build = 1; o.random = true; }),
       "Drift (strong, very slow, building, random)", "Trôi (mạnh, rất chậm, tăng dần, ngẫu nhiên)"},
      {"extreme, slow, dying down", with(Kind::Glitch, [](Op& o) { o.amount = 3; o.rate = 0.5f; o.build = -1; }),
       "Glitch (extreme, slow, dying down)", "Glitch (cực mạnh, chậm, giảm dần)"},
      {"subtle and very fast", with(Kind::Rgb, [](Op& o) { o.amount = 0.5f; o.rate = 4; }),
       "RGB split (subtle, very fast)", "Tách màu RGB (nhẹ, rất nhanh)"},
  };
  // Only English and Vietnamese are checked here; the plain text of these ops is covered through
  // stripAccents and the preset test.
  for (const OpCase& c : cases) {
    EXPECT_EQ(en(oneOp(c.op)), c.english) << c.what;
    EXPECT_EQ(vi(oneOp(c.op)), c.vietnamese) << c.what;
  }
}

// The effects of the picture itself, in the three languages.
TEST(DescribeOp, PictureEffects) {
  // Each case also carries the plain text, checked for all three languages.
  const struct {
    const char* name;
    Op op;
    const char *english, *vietnamese, *plainText;
  } cases[] = {
      {"trails", makeOp(Kind::Trails), "Trails", "Vệt bóng mờ", "Vet bong mo"},
      {"freeze on beat 4", with(Kind::Freeze, [](Op& o) { o.sync = true; o.mask = beatBit(4); }),
       "Freeze frame · beats 4", "Đứng hình · nhịp 4", "Dung hinh - nhip 4"},
      {"held black", makeOp(Kind::Black), "Black screen", "Màn đen", "Man den"},
      {"whip pan left on the 1", with(Kind::Whip, [](Op& o) { o.dirX = -1; o.sync = true; o.mask = beatBit(1); }),
       "Whip pan left · beat 1 of each bar", "Lia máy nhanh sang trái · nhịp 1 mỗi ô",
       "Lia may nhanh sang trai - nhip 1 moi o"},
      {"whip pan without direction", makeOp(Kind::Whip), "Whip pan right", "Lia máy nhanh sang phải",
       "Lia may nhanh sang phai"},
      {"speed ramp up", with(Kind::Ramp, [](Op& o) { o.sign = 1; }), "Speed ramp up", "Tăng tốc dần", "Tang toc dan"},
      {"speed ramp down", with(Kind::Ramp, [](Op& o) { o.sign = -1; }), "Speed ramp down", "Giảm tốc dần",
       "Giam toc dan"},
  };
  // Each op stands alone in a one-step program, so the expected text is just the op's words.
  for (const auto& c : cases) {
    EXPECT_EQ(en(oneOp(c.op)), c.english) << c.name;
    EXPECT_EQ(vi(oneOp(c.op)), c.vietnamese) << c.name;
    EXPECT_EQ(plain(oneOp(c.op)), c.plainText) << c.name;
  }
}

// Each case pairs a 16-bit beat mask with the name describe gives it; a mask with no name of its
// own reads "custom pattern".
TEST(DescribeOp, Masks) {
  const struct {
    uint16_t mask;
    const char* english;
    const char* vietnamese;
  } cases[] = {
      {0x0001, "beat 1 of each bar", "nhịp 1 mỗi ô"},
      {0x0505, "heartbeat", "kiểu nhịp tim"},
      {0x1010, "beats 2 & 4", "nhịp 2 & 4"},
      {0x1111, "every beat", "mỗi nhịp"},
      {0x4444, "off-beat", "nghịch phách"},
      {0x5555, "8ths", "nửa nhịp"},
      {0xFFFF, "16ths", "1/4 nhịp"},
      {0x0101, "beats 1&3", "nhịp 1&3"},
      {0x1011, "beats 1&2&4", "nhịp 1&2&4"},
      {0x0202, "custom pattern", "nhịp tùy chỉnh"},
  };
  for (const auto& c : cases) {
    // The mask is set on a synced zoom, so the text after " · " is the mask's name alone.
    Op op = makeOp(Kind::Zoom);
    op.sync = true;
    op.mask = c.mask;
    EXPECT_EQ(en(oneOp(op)), std::string("Zoom in · ") + c.english) << c.mask;
    EXPECT_EQ(vi(oneOp(op)), std::string("Zoom vào · ") + c.vietnamese) << c.mask;
  }
  // A mask wins over a period, and a pulse-like op is never "back & forth".
  Op flash = makeOp(Kind::Flash);
  // A mask, a period and pingPong are all set; the result shows that the mask name alone is given.
  flash.sync = true;
  flash.mask = 0x4444;
  flash.periodBeats = 2;
  flash.pingPong = true;
  EXPECT_EQ(en(oneOp(flash)), "Flash · off-beat");
}

TEST(DescribeSteps, SequenceWithNumbersAndLengths) {
  // Two steps without lengths each read "1 bar", are numbered from 1, and are joined by an arrow;
  // the plain text uses "->" in place of it.
  Program p;
  p.steps.push_back(makeStep({makeOp(Kind::Zoom)}));
  p.steps.push_back(makeStep({makeOp(Kind::Pan)}));
  EXPECT_EQ(en(p), "[1] 1 bar: Zoom in → [2] 1 bar: Pan right");
  EXPECT_EQ(vi(p), "[1] 1 ô nhịp: Zoom vào → [2] 1 ô nhịp: Lia sang phải");
  EXPECT_EQ(plain(p), "[1] 1 o nhip: Zoom vao -> [2] 1 o nhip: Lia sang phai");

  // Step lengths: explicit beats, seconds, the longest op duration, else one bar.
  const struct {
    // Cases: 8 beats is a whole number of bars and reads "2 bars", while 6 stays "6 beats". Half
    // and quarter beats have their own words. Seconds read with an "s". Two ops lasting 2 and 6
    // beats give the step the longer 6.
    Step step;
    const char* english;
    const char* vietnamese;
  } cases[] = {
      {makeStep({makeOp(Kind::Zoom)}, 8), "2 bars", "2 ô nhịp"},
      {makeStep({makeOp(Kind::Zoom)}, 6), "6 beats", "6 nhịp"},
      {makeStep({makeOp(Kind::Zoom)}, 1), "1 beat", "1 nhịp"},
      {makeStep({makeOp(Kind::Zoom)}, 0.5f), "half beat", "nửa nhịp"},
      {makeStep({makeOp(Kind::Zoom)}, 0.25f), "1/16", "1/4 nhịp"},
      {makeStep({makeOp(Kind::Zoom)}, 2.5f), "2.5 beats", "2.5 nhịp"},
      {makeStep({makeOp(Kind::Zoom)}, 1.25f), "1.25 beats", "1.25 nhịp"},
      {makeStep({makeOp(Kind::Zoom)}, 0, 3), "3s", "3s"},
      {makeStep({makeOp(Kind::Zoom)}, 0, 1.5f), "1.5s", "1.5s"},
      {makeStep({with(Kind::Zoom, [](Op& o) { o.durBeats = 2; }), with(Kind::Pan, [](Op& o) { o.durBeats = 6; })}),
       "6 beats", "6 nhịp"},
  };
  for (const auto& c : cases) {
    // Each case step comes first, followed by an empty 4-beat step so the program has two steps.
    // That way the first is shown with its number and length, and the second reads "1 bar: Hold".
    Program q;
    q.steps.push_back(c.step);
    q.steps.push_back(makeStep({}, 4));
    // The last case holds a zoom and a pan, which join with " + ".
    const std::string op = c.step.ops.size() == 1 ? "Zoom in" : "Zoom in + Pan right";
    EXPECT_EQ(en(q), "[1] " + std::string(c.english) + ": " + op + " → [2] 1 bar: Hold") << c.english;
    // Only the start of the Vietnamese text is checked, up to the first step's length.
    EXPECT_EQ(vi(q).rfind("[1] " + std::string(c.vietnamese) + ": ", 0), 0u) << c.vietnamese;
  }
}

TEST(DescribeSteps, OnceMarkersAndDurationsInSequences) {
  // A fade-in lasting 8 beats gives its step the length "2 bars", since the step has none of its
  // own.
  Op fadeIn = makeOp(Kind::FadeIn);
  fadeIn.durBeats = 8;
  Op zoom = makeOp(Kind::Zoom);
  zoom.durBeats = 2;  // in a sequence the step length already says it: no "over"
  Program p;
  p.steps.push_back(makeStep({fadeIn}));
  p.steps.push_back(makeStep({zoom}));
  // The trailing fade-out has an explicit length of 4 beats, so its step reads "1 bar".
  p.steps.push_back(makeStep({makeOp(Kind::FadeOut)}, 4));
  // Only the first step's fade-in and the last step's fade-out are marked "(once)".
  EXPECT_EQ(en(p), "[1] (once) 2 bars: Fade in → [2] 2 beats: Zoom in → [3] (once) 1 bar: Fade out");
  EXPECT_EQ(vi(p), "[1] (1 lần) 2 ô nhịp: Hiện dần → [2] 2 nhịp: Zoom vào → [3] (1 lần) 1 ô nhịp: Tắt dần");

  // Only a leading fade-in and a trailing fade-out play once.
  Program q;
  // The same kinds in the other order: a leading fade-out and a fade-in that is not alone at the
  // start get no "(once)".
  q.steps.push_back(makeStep({makeOp(Kind::FadeOut)}));
  q.steps.push_back(makeStep({makeOp(Kind::FadeIn), makeOp(Kind::Zoom)}));
  EXPECT_EQ(en(q), "[1] 1 bar: Fade out → [2] 1 bar: Fade in + Zoom in");

  // A one-step program shows only its ops; a fade's own duration reads as "over".
  EXPECT_EQ(en(oneOp(fadeIn)), "Fade in · over 2 bars");
}

TEST(DescribeSteps, ProgramWideSettingsFollowTheSteps) {
  // The settings follow the ops in a fixed order: stutter, removed kinds, edges, then unknown
  // words, each after " | ".
  Program p = oneOp(makeOp(Kind::Zoom));
  p.stutter = 4;
  p.removed = {Kind::Shake, Kind::Invert};
  p.edge = EdgeMirror;
  // An unknown word with an accent is quoted as typed; the plain text strips it to "dau".
  p.unknown = {"abc", "đâu"};
  EXPECT_EQ(en(p), "Zoom in | stutter | removed: Shake, Invert | edges: mirror | not understood: “abc”, “đâu”");
  EXPECT_EQ(vi(p), "Zoom vào | giật cục | bỏ: Rung, Âm bản | viền: gương | chưa hiểu: “abc”, “đâu”");
  EXPECT_EQ(plain(p), "Zoom vao | giat cuc | bo: Rung, Am ban | vien: guong | chua hieu: \"abc\", \"dau\"");

  // Edge values 0 to 4 index these names in order; EdgeMirror above reads as "mirror".
  const char* const edgesEn[] = {"auto", "fill", "mirror", "repeat", "transparent"};
  const char* const edgesVi[] = {"tự động", "lấp đầy", "gương", "lặp", "trong suốt"};
  for (int e = 0; e < 5; ++e) {
    Program q = oneOp(makeOp(Kind::Zoom));
    // Each edge value, 0 included, shows its name.
    q.edge = e;
    EXPECT_EQ(en(q), std::string("Zoom in | edges: ") + edgesEn[e]);
    EXPECT_EQ(vi(q), std::string("Zoom vào | viền: ") + edgesVi[e]);
  }
}

// A prompt with section clauses lists each section and what it holds, in every language; the
// words of the whole prompt follow once.
TEST(DescribeSections, EachSectionWithItsClause) {
  // Section clauses split on ";". Each section reads as its capitalised label, or "Đoạn" and the
  // label in Vietnamese, followed by its ops.
  const Program p = parsePrompt("breakdown: trôi nhẹ; drop: zoom đập mạnh theo nhịp");
  EXPECT_EQ(en(p), "Breakdown: Drift (subtle) | Drop: Zoom in · on every beat (strong)");
  EXPECT_EQ(vi(p), "Đoạn breakdown: Trôi (nhẹ) | Đoạn drop: Zoom vào · theo nhịp (mạnh)");
  EXPECT_EQ(plain(p), "Doan breakdown: Troi (nhe) | Doan drop: Zoom vao - theo nhip (manh)");

  // Words outside any clause form an "Elsewhere" section, listed first. A clause whose words are
  // all unknown reads "no motion", and the unknown word is told once, after every section.
  const Program mixed = parsePrompt("trôi nhẹ, intro: hiện dần rồi zoom, drop: qwex, không rung");
  EXPECT_EQ(en(mixed),
            "Elsewhere: Drift (subtle) | Intro: [1] (once) 1 bar: Fade in → [2] 1 bar: Zoom in | "
            "Drop: no motion | not understood: “qwex”");
  EXPECT_EQ(vi(mixed),
            "Đoạn khác: Trôi (nhẹ) | Đoạn intro: [1] (1 lần) 1 ô nhịp: Hiện dần → [2] 1 ô nhịp: Zoom "
            "vào | Đoạn drop: không có chuyển động | chưa hiểu: “qwex”");

  Program damaged = p;
  // A label outside the known range prints an empty name before the colon; the rest of the text is
  // unchanged.
  damaged.sections[0].label = static_cast<SectionLabel>(200);
  EXPECT_EQ(en(damaged), ": Drift (subtle) | Drop: Zoom in · on every beat (strong)");
}

TEST(DescribeSteps, DamagedProgramsAreDescribedSafely) {
  // Out-of-range kind and edge bytes never index past the name tables.
  Program p = oneOp(makeOp(static_cast<Kind>(200)));
  p.edge = 9;
  p.removed = {static_cast<Kind>(99)};
  EXPECT_EQ(en(p), "? | removed: ?");
  // Any other language value reads as Vietnamese.
  EXPECT_EQ(describe(oneOp(makeOp(Kind::Pan)), static_cast<Lang>(7), NO_LIMIT), "Lia sang phải");
}

// A long Vietnamese program, many multi-byte characters to cut through. `shift` digits in the
// first op move everything after it by that many bytes.
Program longProgram(int shift) {
  // One 4-beat zoom in percent, followed by eight 4-beat steps of three ops each. The Vietnamese
  // text is more than 500 bytes, as the DescribeLimit test asserts.
  Program p;
  Op zoom = makeOp(Kind::Zoom);
  zoom.valueUnit = Unit::Pct;
  zoom.value = 1;
  // value goes from 1 to 10 to the power shift, so the number printed in the first op grows by
  // shift digits. That moves every byte after it by the same amount.
  for (int i = 0; i < shift; ++i) zoom.value *= 10;
  p.steps.push_back(makeStep({zoom}, 4));
  for (int i = 0; i < 8; ++i) {
    Op spin = makeOp(Kind::Spin);
    spin.sign = 1;
    p.steps.push_back(makeStep({spin, makeOp(Kind::Sway), makeOp(Kind::Invert)}, 4));
  }
  return p;
}

TEST(DescribeLimit, CutNeverSplitsACharacter) {
  // Find a shift that puts byte 477 inside a multi-byte character.
  bool found = false;
  // Shifts 0 to 4 move the text past byte 477 by one byte each. Within four tries, byte 477 must
  // fall inside some multi-byte character, unless every shift puts a lead or ASCII byte there;
  // ASSERT_TRUE(found) below catches that case.
  for (int shift = 0; shift <= 4 && !found; ++shift) {
    const std::string full = vi(longProgram(shift));
    ASSERT_GT(full.size(), 500u);
    // Skips shifts where byte 477 is not a continuation byte (10xxxxxx).
    if ((static_cast<unsigned char>(full[477]) & 0xC0) != 0x80) continue;
    found = true;
    const std::string cut = describe(longProgram(shift), Lang::Vietnamese, 480);
    // With limit 480, the "..." takes 3 bytes and leaves 477 for text. Byte 477 lies inside a
    // character, so the cut moves back to that character's first byte, and the result is shorter
    // than 480.
    EXPECT_LT(cut.size(), 480u);  // moved back to the character's first byte
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    const std::string kept = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(full.compare(0, kept.size(), kept), 0);
    // The byte after the kept text starts a character, so nothing before it was split.
    EXPECT_NE(static_cast<unsigned char>(full[kept.size()]) & 0xC0, 0x80);
    EXPECT_TRUE(validUtf8(cut));
  }
  ASSERT_TRUE(found);
  // A three-byte lead byte followed by only one continuation byte must fail, or the checks above
  // would prove nothing.
  ASSERT_FALSE(validUtf8("ab\xE1\xBB"));  // the checker itself sees a split character

  // Every limit: never longer, always whole characters, untouched when it fits.
  const std::string full = vi(longProgram(0));
  // Every limit from 3, the length of "...", up to two past the full text.
  for (size_t limit = 3; limit <= full.size() + 2; ++limit) {
    const std::string cut = describe(longProgram(0), Lang::Vietnamese, limit);
    ASSERT_LE(cut.size(), limit);
    ASSERT_TRUE(validUtf8(cut)) << limit;
    if (full.size() <= limit) {
      ASSERT_EQ(cut, full);
    } else {
      ASSERT_EQ(cut.substr(cut.size() - 3), "...");
      // A UTF-8 character has at most 4 bytes, so stepping back to its lead byte drops at most 3
      // bytes; more than that would mean the cut went back too far.
      ASSERT_GE(cut.size() + 3, limit) << "cut back further than one character";
    }
  }
  // A limit of 3 or fewer leaves only dots: all of "..." at 3, two at 2, nothing at 0.
  EXPECT_EQ(describe(longProgram(0), Lang::English, 3), "...");
  EXPECT_EQ(describe(longProgram(0), Lang::English, 2), "..");
  EXPECT_EQ(describe(longProgram(0), Lang::English, 0), "");
}

// Each case maps text to its plain form. Letters lose their accents, "đ" becomes "d", and symbols
// get ASCII spellings. A character with no spelling becomes one "?", even one of four bytes. Stray
// continuation bytes are dropped.
TEST(DescribeParts, StripAccents) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Xoay tròn ngược chiều kim", "Xoay tron nguoc chieu kim"},
      {"a → b", "a -> b"},
      {"“zoom”", "\"zoom\""},
      {"Âm bản", "Am ban"},
      {"ĐẶNG ỨNG Ỳ Ở Ê Ì", "DANG UNG Y O E I"},
      {"đ Đ ×2 90° a·b x—y …", "d D x2 90 deg a-b x-y ..."},
      {"日本 😀 ñ", "?? ? ?"},
      {"\x80\xBF" "a", "a"},  // stray continuation bytes vanish
      {"plain ascii 123", "plain ascii 123"},
  };
  for (const auto& c : cases) EXPECT_EQ(stripAccents(c.in), c.out) << c.in;
}

TEST(DescribeParts, Numbers) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {2, "2"}, {2.0004, "2"}, {-0.0004, "0"}, {-3, "-3"}, {2.5, "2.5"}, {-1.5, "-1.5"},
      {1.25, "1.25"}, {0.1, "0.10"}, {0.3333, "0.33"}, {100000, "100000"},
  };
  // The cases fix the format. Values within about 0.0005 of a whole number print bare, with no
  // "-0" for a tiny negative. 2.5 and 1.25 keep their digits, while 0.1 prints "0.10" and 0.3333
  // prints "0.33".
  for (const auto& c : cases) EXPECT_EQ(num(c.x), c.text) << c.x;
}

TEST(DescribeParts, BeatsAndDirections) {
  // A whole multiple of 4 beats reads as bars, one bar without the plural; other counts read as
  // beats. The bool picks Vietnamese.
  EXPECT_EQ(beatsText(16, false), "4 bars");
  EXPECT_EQ(beatsText(4, false), "1 bar");
  EXPECT_EQ(beatsText(4, true), "1 ô nhịp");
  EXPECT_EQ(beatsText(10, false), "10 beats");
  EXPECT_EQ(beatsText(3, true), "3 nhịp");

  const struct {
    float x, y;
    const char* english;
    const char* vietnamese;
  } dirs[] = {
      {0, 0, "", ""},          {-1, 0, "left", "sang trái"}, {1, 0, "right", "sang phải"},
      {0, 1, "up", "lên"},     {0, -1, "down", "xuống"},     {-1, 1, "up-left", "lên-trái"},
      {1, -1, "down-right", "xuống-phải"},
  };
  // A positive dirY reads as up and a positive dirX as right. Both zero gives an empty text, and
  // diagonals put the vertical word first.
  for (const auto& d : dirs) {
    Op op;
    op.dirX = d.x;
    op.dirY = d.y;
    EXPECT_EQ(dirText(op, false), d.english);
    EXPECT_EQ(dirText(op, true), d.vietnamese);
  }
}

TEST(DescribeParts, ColorNames) {
  const struct {
    float r, g, b;
    const char* english;
    const char* vietnamese;
  } cases[] = {
      {1, 0, 0, "red", "đỏ"},        {0, 0, 1, "blue", "xanh dương"}, {0, 1, 0, "green", "xanh lá"},
      {1, 1, 0, "yellow", "vàng"},   {0.6f, 0.2f, 1, "purple", "tím"}, {1, 0.4f, 0.7f, "pink", "hồng"},
      {1, 0.5f, 0, "orange", "cam"}, {0.9f, 0.9f, 0.9f, "white", "trắng"}, {0.1f, 0.1f, 0.1f, "black", "đen"},
      {0, 0.9f, 1, "cyan", "xanh ngọc"}, {0.5f, 0.35f, 0.2f, "brown", "nâu"},
  };
  // Colours are RGB in 0 to 1 and need not be exact primaries: 0.9 grey reads "white" and 0.1 grey
  // reads "black".
  for (const auto& c : cases) {
    const float rgb[3] = {c.r, c.g, c.b};
    EXPECT_EQ(colorName(rgb, false), c.english);
    EXPECT_EQ(colorName(rgb, true), c.vietnamese);
  }
}

// Descriptions of compiled prompts.
TEST(DescribePrompts, PresetsAreStableValidAndFit) {
  // Without presets the loop below would pass by checking nothing.
  ASSERT_FALSE(presets().empty());
  for (const Preset& preset : presets()) {
    // Every preset prompt must parse with no unknown words.
    const Program program = parsePrompt(preset.prompt);
    EXPECT_TRUE(program.unknown.empty()) << preset.name;
    for (Lang lang : {Lang::Vietnamese, Lang::English, Lang::VietnamesePlain}) {
      const std::string text = describe(program, lang, 480);
      // Parsing and describing the same prompt again must give the same text.
      EXPECT_EQ(text, describe(parsePrompt(preset.prompt), lang, 480)) << preset.name;
      EXPECT_FALSE(text.empty()) << preset.name;
      EXPECT_LE(text.size(), 480u) << preset.name;
      EXPECT_TRUE(validUtf8(text)) << preset.name;
      // stripAccents turns a character with no plain spelling into "?", so any "?" or non-ASCII
      // byte here means a fixed word was left without one.
      if (lang == Lang::VietnamesePlain) {
        // Every fixed word has a plain spelling: nothing is left for "?".
        for (char c : text) ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80 && c != '?') << text;
      }
    }
  }
}

TEST(DescribePrompts, ParsedPrompts) {
  const struct {
    const char* prompt;
    const char* english;
  } cases[] = {
      {"zoom đập theo nhịp", "Zoom in · on every beat"},
      {"xoay tròn 1 vòng mỗi 4 ô nhịp", "Spin CW · 1 cycle / 4 bars"},
      {"zoom vào 2 ô nhịp rồi zoom ra 2 ô nhịp", "[1] 2 bars: Zoom in → [2] 2 bars: Zoom out"},
      {"abc xyz", "Not understood: “abc”, “xyz” — try: zoom on beat, sway, slow spin…"},
      {"", "No motion yet — type e.g. pulse zoom on beat, gentle sway"},
  };
  // An empty prompt reads as the no-motion hint, the same as an empty program.
  for (const auto& c : cases) EXPECT_EQ(en(parsePrompt(c.prompt)), c.english) << c.prompt;
  EXPECT_EQ(vi(parsePrompt("zoom đập theo nhịp")), "Zoom vào · theo nhịp");
  // "đảo màu" gives "Am ban", the same plain name the inverted-colour kind has in the removed list
  // of the settings test.
  EXPECT_EQ(plain(parsePrompt("đảo màu")), "Am ban");
}

}  // namespace
}  // namespace knt
