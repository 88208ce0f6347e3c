// How VJs talk, by pattern: each table holds prompts in English, Vietnamese with marks and
// Vietnamese without marks or in teen-code, with what they must compile to, written in the
// expectation language of the blind corpus (blind_check.h): "rotate !zoom" is a rotation and
// no zoom, "[drop] shake:hi" a strong shake in the drop, "zoom > rotate" two steps.
#include <gtest/gtest.h>

#include <string>

#include "describe/describe.h"
#include "lang/parser.h"
#include "tests/lang/blind_check.h"

namespace knt {
namespace {

struct Case {
  const char* prompt;
  const char* expect;
};

void expectReadings(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Program p = parsePrompt(c.prompt);
    const blind::Outcome outcome = blind::check(p, c.expect);
    EXPECT_EQ(outcome.verdict, blind::Verdict::Right)
        << c.prompt << "\n  expect: " << c.expect << "\n  fails:  " << outcome.failed
        << "\n  read:   " << describe(p, Lang::English, AI_READ_LIMIT);
  }
}

// "X, à không, Y": the later choice replaces the earlier one.
TEST(VjPatterns, CorrectionsReplaceWhatTheyName) {
  expectReadings({
      {"zoom, no wait, rotate", "rotate !zoom"},
      {"strobe red, I mean blue", "strobe:blue !strobe:red !tint"},
      {"spin every 4 beats, sorry, 8 beats", "spin:2bar"},
      {"zoom, à không, xoay", "rotate !zoom"},
      {"rung nhẹ, à nhầm, rung mạnh", "shake:hi !shake:lo"},
      {"xoay mỗi 4 nhịp, à nhầm, 8 nhịp", "rotate:2bar"},
      {"zoom, a ko, xoay", "rotate !zoom"},
      {"chop do, a k, tim", "flash:purple !flash:red"},
      {"zoom, xoay, thoi bo xoay", "zoom !rotate"},
  });
}

// "X, only on the drop" / "X, mà drop thôi": a clause holding nothing but a section kept to
// itself keeps the clause before it to that section; outside it X does not play. With an
// action of its own the clause is an ordinary section clause.
TEST(VjPatterns, OnlyInASectionKeepsTheClauseBefore) {
  expectReadings({
      {"glitch, only on the drop", "[drop] glitch [else] !glitch"},
      {"white flash every downbeat, but only on the drop", "[drop] flash:b1:white [else] !flash"},
      {"zoom on beat, sway, just in the breakdown", "[breakdown] sway [else] zoom:beat !sway"},
      {"zoom, sparkles on the chorus only", "[drop] sparkle [else] zoom !sparkle"},
      {"glitch xé hình, chỉ ở đoạn drop thôi", "[drop] glitch [else] !glitch"},
      {"chớp trắng mỗi downbeat, mà drop thôi nha", "[drop] flash:b1:white [else] !flash"},
      {"rung nhẹ, mà drop thì xoay", "[else] shake:lo [drop] rotate"},
      {"glitch, chi o doan drop thoi", "[drop] glitch [else] !glitch"},
      {"flash trang moi downbeat, ma drop thoi nha", "[drop] flash:b1:white [else] !flash"},
      {"zoom nhe, xoay, chi luc break thui", "[breakdown] rotate [else] zoom:lo !rotate"},
  });
}

// "purple on verse green on chorus": the verses are the part outside the named sections, and
// led-in section words said one after the other without commas each end what is said for them.
TEST(VjPatterns, VersesAndSectionsWithoutCommas) {
  expectReadings({
      {"purple on verse green on chorus", "[else] tint:purple !tint:green [drop] tint:green !tint:purple"},
      {"zoom in the intro spin in the outro", "[intro] zoom !spin [outro] spin !zoom"},
      {"drift in the verse, strobe on the drop", "[else] drift !strobe [drop] strobe"},
      {"tím ở đoạn verse xanh lá ở điệp khúc", "[else] tint:purple [drop] tint:green !tint:purple"},
      {"zoom mạnh ở drop xoay ở breakdown", "[drop] zoom:hi !rotate [breakdown] rotate !zoom"},
      {"tim o verse xanh la o dk", "[else] tint:purple [drop] tint:green !tint:purple"},
      {"zoom manh o drop xoay o breakdown", "[drop] zoom:hi !rotate [breakdown] rotate !zoom"},
  });
}

// "X through the build then Y on the drop": a step separator right after a led-in section word
// ends its clause, so the next section word leads in a clause of its own.
TEST(VjPatterns, StepWordsEndALedInSection) {
  expectReadings({
      {"blur it more and more thru the build then snap sharp on the drop", "[build] blur [drop] !blur"},
      {"blur through the build then zoom on the drop", "[build] blur !zoom [drop] zoom !blur"},
      {"shake over the intro then spin", "[intro] shake > rotate|spin"},
      {"rung suốt build rồi xoay ở drop", "[build] shake !rotate [drop] rotate !shake"},
      {"làm mờ trong build rồi zoom mạnh khi drop vào", "[build] blur !zoom [drop] zoom:hi"},
      {"rung suot build roi xoay o drop", "[build] shake !rotate [drop] rotate !shake"},
      {"mo trong build roi chop trang o drop", "[build] blur [drop] flash:white !blur"},
  });
}

// "on the last beat of every 4th bar", "phách 1 mỗi 8 ô nhịp": a beat said with a period of
// several bars plays once a period on that beat; an ordinal period ("every 4th bar") counts to
// its last bar, a count ("every 8 bars") starts from the first. The AI Read says which beat.
TEST(VjPatterns, ABeatOfEveryFewBars) {
  struct Placed {
    const char* prompt;
    float periodBeats;
    float delayBeats;
    const char* read;
  };
  for (const Placed& c : std::vector<Placed>{
           {"vertical flip on the last beat of every 4th bar", 16, 15, "every 4 bars, on beat 4 of bar 4"},
           {"flash on beat 3 every 8 bars", 32, 2, "every 8 bars, on beat 3"},
           {"chớp ở phách 1 mỗi 8 ô nhịp", 32, 0, "every 8 bars"},
           {"chop o phach 4 moi 2 o nhip", 8, 3, "every 2 bars, on beat 4"},
           {"flash on the offbeat every 4 bars", 16, 0, "every 4 bars"},
       }) {
    const Program p = parsePrompt(c.prompt);
    ASSERT_EQ(p.steps.size(), 1u) << c.prompt;
    ASSERT_EQ(p.steps[0].ops.size(), 1u) << c.prompt;
    const Op& op = p.steps[0].ops[0];
    EXPECT_EQ(op.mask, 0) << c.prompt;
    EXPECT_FLOAT_EQ(op.periodBeats, c.periodBeats) << c.prompt;
    EXPECT_FLOAT_EQ(op.delayBeats, c.delayBeats) << c.prompt;
    const std::string read = describe(p, Lang::English, AI_READ_LIMIT);
    EXPECT_NE(read.find(c.read), std::string::npos) << c.prompt << ": " << read;
  }
}

// "once every 4 bars", "một vòng mỗi 4 ô nhịp": a continuous rotation turns once per cycle
// unless an angle or a number of turns says otherwise.
TEST(VjPatterns, TurnsPerCycle) {
  expectReadings({
      {"spin clockwise once every 4 bars", "spin:cw:4bar:1turn !spin:2turn"},
      {"rotate 2 turns every 4 bars", "rotate:2turn !rotate:1turn"},
      {"xoay theo chiều kim đồng hồ một vòng mỗi 4 ô nhịp", "rotate:cw:4bar:1turn|spin:cw:4bar:1turn"},
      {"xoay cung chieu kim dong ho 1 vong moi 4 o nhip", "rotate:cw:4bar:1turn|spin:cw:4bar:1turn"},
  });
}

// "tilt left then right": a step that names only the way back of the action before is that
// action going the other way, not a pan; a new way ("zoom, then left") still pans.
TEST(VjPatterns, TheWayBackRepeatsTheAction) {
  expectReadings({
      {"tilt left then right on the beat, gently", "tilt > tilt:beat:lo !pan"},
      {"sway left then right then zoom", "sway > sway > zoom"},
      {"pan left then right", "pan:left > pan:right"},
      {"zoom then left", "zoom > pan:left"},
      {"nghiêng hình qua trái rồi qua phải theo nhịp, nhẹ nhàng thôi", "tilt > tilt:beat:lo !pan"},
      {"lắc lư sang trái rồi sang phải", "sway > sway !pan"},
      {"nghieng trai roi phai theo nhip", "tilt > tilt:beat !pan"},
      {"lia trai roi phai", "pan:left > pan:right"},
  });
}

// "zoom on every beat, stronger on beat 1": beats given a strength of their own after an action
// on every beat are accents: the action plays there once more at that strength and keeps its
// every beat. "but" / "nhưng" start that clause as a comma does. Without a beat rhythm before,
// the beat numbers and the strength are the action's own.
TEST(VjPatterns, AccentedBeats) {
  expectReadings({
      {"zoom on every beat, stronger on beat 1", "zoom:beat !zoom:beat:hi zoom:b1:hi"},
      {"shake on every beat but stronger on 2 and 4", "shake:beat shake:b2+4:hi"},
      {"zoom, stronger on beat 1", "zoom:b1:hi !zoom:beat"},
      {"phách nào cũng zoom nhưng phách 1 mạnh hơn", "zoom:beat zoom:b1:hi"},
      {"rung mỗi phách, phách 2 và 4 mạnh hơn", "shake:beat shake:b2+4:hi"},
      {"zoom moi phach, phach 1 manh hon", "zoom:beat zoom:b1:hi"},
      {"zoom, phach 1 manh hon", "zoom:b1:hi !zoom:beat"},
  });
}

// "skip beat 3", "bỏ qua phách 3": beats left out are taken from the rhythm the effect has,
// every beat when it has none; leaving out every beat it has changes nothing.
TEST(VjPatterns, BeatsLeftOut) {
  expectReadings({
      {"zoom hard on every beat except beat 3", "zoom:b1+2+4:hi"},
      {"zoom on every beat, skip beat 3", "zoom:b1+2+4"},
      {"shake on 2 and 4, not on beat 4", "shake:b2"},
      {"flash on beat 1, skip beat 1", "flash:b1"},
      {"skip the strobe, just zoom", "zoom !strobe"},
      {"zoom mạnh mỗi phách, bỏ qua phách 3", "zoom:b1+2+4:hi"},
      {"chớp trắng mỗi phách bỏ qua phách 2 và 4", "flash:b1+3:white"},
      {"zoom manh o kick, nhung bo qua phach 3", "zoom:b1+2+4:hi"},
      {"rung moi phach, khong phach 1", "shake:b2+3+4"},
  });
}

// Section talk as it is said, and what plays outside the named sections.
TEST(VjPatterns, SectionsAsTheyAreSaid) {
  expectReadings({
      {"strobe on drop, otherwise slow sway", "[drop] strobe [else] sway:slow !strobe"},
      {"the rest of the time drift, drop: zoom punch", "[else] drift [drop] zoom"},
      {"vào drop thì chớp trắng", "[drop] flash:white"},
      {"intro thì hiện dần, còn lại thì trôi nhẹ", "[intro] fadein [else] drift:lo !fadein"},
      {"lúc break trôi chậm", "[breakdown] drift:slow"},
      {"toi drop thi rung manh", "[drop] shake:hi"},
      {"drop thi strobe, binh thuong thi zoom nhe", "[drop] strobe [else] zoom:lo !strobe"},
      {"vo drop la xoay", "[drop] rotate"},
      {"trước drop rung mạnh, drop thì strobe", "[build] shake:hi [drop] strobe"},
      {"shake right before the drop", "[build] shake"},
      {"breakdown cho lấp lánh", "[breakdown] sparkle"},
  });
}

// A clause that names only a strength or a mood applies to the actions it belongs to.
TEST(VjPatterns, StrengthOnlyClausesKeepTheirStrength) {
  expectReadings({
      {"insane", "zoom:beat:hi"},
      {"shake, go crazy on the drop", "shake [drop] shake:hi"},
      {"sway, calm in the intro", "[intro] sway:slow:lo"},
      {"mạnh lên", "zoom:beat:hi"},
      {"rung nhẹ, tới drop thì mạnh lên", "shake:lo [drop] shake:hi"},
      {"zoom nhe, drop thi quẩy lên", "zoom:lo [drop] shake:beat:hi"},
      {"rgb split nhe, drop thi manh", "rgb:lo [drop] rgb:hi"},
  });
}

// Teen-code and short forms; a negation by "k" removes.
TEST(VjPatterns, TeenCodeAndShortForms) {
  expectReadings({
      {"zoom r xoay", "zoom > rotate"},
      {"k zoom, chi xoay thui", "rotate !zoom"},
      {"hok rung nha, xoay thoy", "rotate !shake"},
      {"zoom vs rung theo beat dc k", "zoom shake:beat"},
      {"xoay ngc chieu kim dong ho", "rotate:ccw"},
      {"zoom nhẹ thôi, k theo beat", "zoom:lo !zoom:beat"},
      {"rung manh vl", "shake:hi"},
  });
}

// Ordinals and number words attach to their unit as digits do.
TEST(VjPatterns, CountingInWords) {
  expectReadings({
      {"flash on beat four", "flash:b4"},
      {"flash on the third", "flash:b3"},
      {"glitch on the last beat of every bar", "glitch:b4"},
      {"rotate half a turn", "rotate:0.5turn"},
      {"spin two turns", "spin:2turn"},
      {"chớp nhịp thứ hai", "flash:b2"},
      {"xoay nửa vòng", "rotate:0.5turn"},
      {"xoay hai vòng", "rotate:2turn"},
      {"chop nhip bon", "flash:b4"},
      {"flash on beat 1 of every bar", "flash:b1"},
      {"phach 3 moi bar xoay 45 do", "rotate:b3"},
  });
}

// Genre and mood words describe the music: no strength, no beat.
TEST(VjPatterns, GenreWordsAreNotStrengths) {
  expectReadings({
      {"deep house, gentle sway", "sway:lo"},
      {"hard techno, zoom on beat", "zoom:beat !zoom:hi"},
      {"drum and bass, shake", "shake !shake:beat"},
      {"drum and bass nhanh quá, rung", "shake !shake:fast"},
      {"nhạc deep house, trôi", "drift !drift:hi"},
      {"nhac lofi chill thui, lac lu", "sway !sway:beat"},
  });
}

// Words that read otherwise in another language or as a number.
TEST(VjPatterns, HomographsByContext) {
  expectReadings({
      {"shake the cam", "shake !tint"},
      {"shaky cam", "shake !tint"},
      {"zoom on the 808s", "zoom:beat"},
      {"zoom 808", "zoom:beat"},
      {"zoom màu cam", "tint:orange"},
      {"tuyet cam", "snow:orange"},
      {"lam cho no tho cham rai", "breathe:slow !zoom"},
      {"no breathing, zoom", "zoom !breathe"},
  });
}

// A colour or strength after a comma, with no action, belongs to the effect before it.
TEST(VjPatterns, ModifiersAttachToTheEffectBefore) {
  expectReadings({
      {"strobe, red", "strobe:red !tint"},
      {"glow, really subtle", "glow:lo"},
      {"shake, not too much", "shake:lo"},
      {"zoom super fast", "zoom:fast"},
      {"tuyết rơi, đỏ", "snow:red !tint"},
      {"chớp, xanh dương", "flash:blue !tint"},
      {"flash, trang", "flash:white"},
      {"hơi mờ", "blur:lo"},
      {"flash, màu trắng", "flash:white !tint"},
      {"tuyết rơi, kiểu Đà Lạt se lạnh", "snow tint:blue"},
      {"bounce bounce bounce", "bounce:hi"},
      {"rung rung rung", "shake:hi"},
      {"đỏ, xanh, vàng", "tint:red tint:blue tint:yellow"},
  });
}

// Direction said, and shown in every language.
TEST(VjPatterns, DirectionSaidAndShown) {
  expectReadings({
      {"spin counterclockwise", "spin:ccw"},
      {"rotate clockwise slowly", "rotate:cw:slow"},
      {"xoay ngược chiều kim đồng hồ", "rotate:ccw"},
      {"xoay ngc chieu kdh", "rotate:ccw"},
  });
  const struct {
    const char* prompt;
    const char* english;
    const char* vietnamese;
    const char* plain;
  } shown[] = {
      {"xoay ngược chiều kim đồng hồ", "Rotate CCW", "Xoay ngược chiều kim", "Xoay nguoc chieu kim"},
      {"spin clockwise", "Spin CW", "Xoay tròn theo chiều kim", "Xoay tron theo chieu kim"},
      {"xoay", "Rotate CW", "Xoay theo chiều kim", "Xoay theo chieu kim"},
  };
  for (const auto& c : shown) {
    const Program p = parsePrompt(c.prompt);
    EXPECT_EQ(describe(p, Lang::English, AI_READ_LIMIT), c.english);
    EXPECT_EQ(describe(p, Lang::Vietnamese, AI_READ_LIMIT), c.vietnamese);
    EXPECT_EQ(describe(p, Lang::VietnamesePlain, AI_READ_LIMIT), c.plain);
  }
}

// A negated word removes; it never creates motion or lends its settings.
TEST(VjPatterns, NegationNeverAddsMotion) {
  expectReadings({
      {"zoom, don't fade to black", "zoom !zoom:hi !zoom:out !bright !fadeout"},
      {"no build up", "none"},
      {"shake, no build up", "shake !zoom"},
      {"zoom, not on the beat", "zoom !zoom:beat"},
      {"xoay, không tối dần", "rotate !rotate:hi !bright"},
      {"không tối dần", "none"},
      {"đừng lên", "none"},
      {"xoay, ko toi dan", "rotate !bright"},
      {"zoom nhe, dung manh qua", "zoom:lo"},
      {"teal grade, no movement at all", "tint none"},
      {"drop thi zoom, ma dung zoom ra, chi zoom vo", "[drop] zoom:in !zoom:out"},
      {"shake up and down, no shake left and right", "shake"},
      {"tắt hết hiệu ứng", "none"},
  });
}

// What is not read is listed, whatever the script.
TEST(VjPatterns, UnknownWordsAreShown) {
  expectReadings({
      {"zoom, florp", "zoom ?florp"},
      {"\xD0\xB7\xD1\x83\xD0\xBC, sway", "sway ?\xD0\xB7\xD1\x83\xD0\xBC"},
      {"xoay, blorp nhe", "rotate ?blorp"},
      {"\xEF\xBD\x9A\xEF\xBD\x8F\xEF\xBD\x8F\xEF\xBD\x8D on beat", "zoom:beat"},
  });
}

}  // namespace
}  // namespace knt
