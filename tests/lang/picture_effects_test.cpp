// The effects of the picture itself (trails, freeze frame, a held black, whip pan, speed ramp)
// read from the ways VJs say them: at least five phrasings each in Vietnamese with its marks,
// the same typed without marks, and English.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/parser.h"

namespace knt {
namespace {

struct Phrasings {
  Kind kind;
  std::vector<const char*> marked, plain, english;
};

const Phrasings PHRASINGS[] = {
    {Kind::Trails,
     {"vệt bóng mờ", "vệt bóng", "bóng mờ", "vệt mờ", "dư ảnh", "bóng ma"},
     {"vet bong mo", "vet bong", "bong mo", "vet mo", "du anh", "bong ma"},
     {"trails", "trail", "echo", "video feedback", "feedback", "ghosting", "afterimage"}},
    {Kind::Freeze,
     {"đứng hình", "dừng hình", "đóng băng", "đóng băng khung hình", "khung hình tĩnh", "khựng hình"},
     {"dung hinh", "dong bang", "dong bang khung hinh", "khung hinh dung", "khung hinh tinh"},
     {"freeze", "freeze frame", "frozen", "still frame", "frame freeze", "freeze the frame"}},
    {Kind::Black,
     {"màn đen", "màn hình đen", "tắt hình", "tắt màn hình", "tối đen", "đen thui"},
     {"man den", "man hinh den", "tat hinh", "tat man hinh", "toi den", "den thui"},
     {"black screen", "go black", "cut to black", "hard cut to black", "to black", "hard black"}},
    {Kind::Whip,
     {"lia máy nhanh", "lia vụt", "lia gắt", "quét máy nhanh", "lia máy vụt"},
     {"lia may nhanh", "lia vut", "lia gat", "quet may nhanh", "lia may vut"},
     {"whip pan", "whip pans", "whip", "swish pan", "flick pan"}},
    {Kind::Ramp,
     {"tăng tốc dần", "nhanh dần lên", "tốc độ tăng dần", "giảm tốc dần", "chậm dần lại", "tốc độ giảm dần"},
     {"tang toc dan", "nhanh dan len", "toc do tang dan", "giam toc dan", "cham dan lai", "toc do giam dan"},
     {"speed ramp", "speed up", "speeding up", "ramp up the speed", "slow down at the end", "slowing down"}},
};

// The op of `kind` in a program, or null.
const Op* find(const Program& p, Kind kind) {
  for (const Step& step : p.steps)
    for (const Op& op : step.ops)
      if (op.kind == kind) return &op;
  return nullptr;
}

TEST(PictureEffects, FivePhrasingsInEveryLanguage) {
  for (const Phrasings& p : PHRASINGS) {
    SCOPED_TRACE(kindName(p.kind));
    for (const auto* list : {&p.marked, &p.plain, &p.english}) {
      EXPECT_GE(list->size(), 5u);
      for (const char* phrase : *list) {
        for (const std::string& prompt : {std::string(phrase), "xoay chậm, " + std::string(phrase)}) {
          const Program program = parsePrompt(prompt);
          EXPECT_NE(find(program, p.kind), nullptr) << prompt;
          EXPECT_TRUE(program.unknown.empty()) << prompt << ": " << program.unknown[0];
        }
      }
    }
  }
}

// The words around them reach them as they reach other effects: a beat, a length, a direction,
// a sense.
TEST(PictureEffects, ModifiersReachThem) {
  const Op* op = nullptr;
  const Program beat4 = parsePrompt("đứng hình nhịp 4");
  ASSERT_NE(op = find(beat4, Kind::Freeze), nullptr);
  EXPECT_EQ(op->mask, beatBit(4));
  const Program every2 = parsePrompt("freeze every 2 bars");
  ASSERT_NE(op = find(every2, Kind::Freeze), nullptr);
  EXPECT_EQ(op->periodBeats, 8.0f);
  EXPECT_TRUE(op->sync);
  const Program sequence = parsePrompt("zoom 4 nhịp rồi tắt hình 2 nhịp");
  ASSERT_EQ(sequence.steps.size(), 2u);
  ASSERT_NE(op = find(sequence, Kind::Black), nullptr);
  EXPECT_EQ(sequence.steps[1].ops[0].kind, Kind::Black);
  const Program whip = parsePrompt("whip pan left on the 1");
  ASSERT_NE(op = find(whip, Kind::Whip), nullptr);
  EXPECT_EQ(op->dirX, -1.0f);
  EXPECT_EQ(op->mask, beatBit(1));
  const struct {
    const char* prompt;
    int sign;
  } ramps[] = {{"tăng tốc dần", 1}, {"speed up", 1}, {"giảm tốc dần", -1}, {"slow down at the end", -1}};
  for (const auto& r : ramps) {
    const Program p = parsePrompt(r.prompt);
    ASSERT_NE(op = find(p, Kind::Ramp), nullptr) << r.prompt;
    EXPECT_EQ(op->sign, r.sign) << r.prompt;
  }
  // "still" and "hold" keep holding the motion only.
  EXPECT_EQ(find(parsePrompt("still"), Kind::Freeze), nullptr);
  EXPECT_NE(find(parsePrompt("still"), Kind::Hold), nullptr);
}

}  // namespace
}  // namespace knt
