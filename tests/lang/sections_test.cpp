// Section clauses: which words start one, what each section holds, and what plays without a
// song.
#include <gtest/gtest.h>

#include <string>

#include "lang/parser.h"
#include "tests/lang/program_checks.h"

namespace knt {
namespace {

// The parts of a compiled prompt as "label[text]" joined by " ", or "-" without sections.
std::string parts(const std::string& prompt) {
  const Program p = parsePrompt(prompt);
  if (p.sections.empty()) return "-";
  std::string out;
  for (const Section& s : p.sections)
    out += (out.empty() ? "" : " ") + std::string(sectionName(s.label)) + "[" + s.text + "]";
  return out;
}

struct PartsCase {
  const char* prompt;
  const char* parts;
};

TEST(Sections, FormsStartSectionClauses) {
  const PartsCase cases[] = {
      // A section word and a colon; with and without marks; upper case; a full-width colon.
      {"breakdown: trôi nhẹ; drop: zoom đập rất mạnh theo nhịp",
       "breakdown[trôi nhẹ;] drop[zoom đập rất mạnh theo nhịp]"},
      {"breakdown: troi nhe; drop: zoom dap", "breakdown[troi nhe;] drop[zoom dap]"},
      {"THE DROP : zoom", "drop[zoom]"},
      {"intro\xEF\xBC\x9A hiện dần", "intro[hiện dần]"},
      {"build up: zoom tăng dần, break down: trôi, outro: fade out",
       "build[zoom tăng dần,] breakdown[trôi,] outro[fade out]"},
      // Led in, in front of what the section holds: up to the next section clause.
      {"ở đoạn breakdown trôi nhẹ, đoạn drop zoom đập", "breakdown[trôi nhẹ,] drop[zoom đập]"},
      {"o doan breakdown troi, khi drop zoom rồi xoay", "breakdown[troi,] drop[zoom rồi xoay]"},
      {"lúc drop zoom", "drop[zoom]"},
      {"during the breakdown drift, when drop zoom", "breakdown[drift,] drop[zoom]"},
      {"on the drop, zoom hard, shake", "drop[, zoom hard, shake]"},
      // Led in at the end of a clause: the section takes that clause.
      {"zoom mạnh on the drop, nhẹ ở đoạn breakdown", "drop[zoom mạnh ,] breakdown[nhẹ]"},
      {"flash khi drop", "drop[flash]"},
      {"flash when the drop hits", "drop[flash]"},
      {"khi drop vào thì zoom mạnh, when the breakdown kicks in drift", "drop[zoom mạnh,] breakdown[drift]"},
      {"sparkles on the chorus only", "drop[sparkles]"},
      // "thì" / "là" after a section word, and "=", say what it holds, as a colon does; the
      // section words VJs use for the breakdown and the drop ("break", "bridge", "chorus").
      {"drop thì rung mạnh", "drop[rung mạnh]"},
      {"drop thi shake manh vl", "drop[shake manh vl]"},
      {"Tới drop thì rung mạnh lên", "drop[rung mạnh lên]"},
      {"vo drop la xoay 1 vong", "drop[xoay 1 vong]"},
      {"drop = kaleido + strobe, breakdown = slow blur", "drop[kaleido + strobe,] breakdown[slow blur]"},
      {"lúc break trôi nhẹ, on the chorus flash", "breakdown[trôi nhẹ,] drop[flash]"},
      {"pixelate on drop", "drop[pixelate]"},
      // Invisible bidirectional marks around the section word change nothing.
      {"\xE2\x80\x8F" "drop\xE2\x80\xAB: zoom", "drop[zoom]"},
      // A section word that opens its clause, an action right after it; "trước drop" and
      // "before the drop" are the build; the Vietnamese names of the sections.
      {"breakdown cho lấp lánh", "breakdown[lấp lánh]"},
      {"build up cho rung tăng dần", "build[rung tăng dần]"},
      {"intro just fade in, drop: strobe", "intro[just fade in,] drop[strobe]"},
      {"trước drop rung mạnh", "build[rung mạnh]"},
      {"shake right before the drop", "build[shake]"},
      {"doan dau hien dan, cao trao thi strobe", "intro[hien dan,] drop[strobe]"},
      // What plays outside the named sections: "otherwise", "còn lại (thì)", "bình thường thì".
      {"drop: rung, còn lại thì trôi", "outside[trôi] drop[rung,]"},
      {"zoom nhẹ, drop: rung, otherwise drift", "outside[zoom nhẹ,; drift] drop[rung,]"},
      {"drop thi rung, binh thuong thi troi nhe", "outside[troi nhe] drop[rung,]"},
      {"strobe in the drop, the rest of the time slow sway", "outside[slow sway] drop[strobe ,]"},
      {"dk thi zoom vo, verse thi zoom ra", "outside[zoom ra] drop[zoom vo,]"},
      {"rgb mạnh dần trong build up", "build[rgb mạnh dần]"},
      {"fade in over the intro and fade out at the outro", "intro[fade in  and] outro[fade out]"},
      {"slow blur till the drop, drop: strobe", "build[slow blur ,] drop[strobe]"},
      {"slow drift in the breakdown, hard zoom at the drop", "breakdown[slow drift ,] drop[hard zoom]"},
      // A lead-in word that belongs to the phrase before it stays there.
      {"fade in the intro", "intro[fade in]"},
      {"zoom vào đoạn drop", "drop[zoom vào]"},
      // What stands before the first clause is the part outside them.
      {"trôi nhẹ, drop: zoom đập", "outside[trôi nhẹ,] drop[zoom đập]"},
      {"trôi nhẹ\ndrop: zoom đập", "outside[trôi nhẹ] drop[zoom đập]"},
      // A section named twice holds both clauses.
      {"drop: zoom, breakdown: trôi, drop: rung", "drop[zoom,; rung] breakdown[trôi,]"},
      // A clause whose words mean nothing is still the section's.
      {"drop: abc, breakdown: trôi", "drop[abc,] breakdown[trôi]"},
  };
  for (const PartsCase& c : cases) EXPECT_EQ(parts(c.prompt), c.parts) << "prompt: " << c.prompt;
}

TEST(Sections, SectionWordsOutsideTheFormsKeepTheirMeaning) {
  for (const char* prompt :
       {"drop", "the drop", "drop:", "zoom, drop:", "zoom, khi drop", "build up 8 bars then drop",
        "breakdown 8 bars then drop", "intro 8 bars then chorus", "zoom in drop", "bình thường",
        "drop, rung", "build zoom",
        "zoom \xC3\xB4 drop", "drop the bass", "outro"}) {
    const Program p = parsePrompt(prompt);
    EXPECT_TRUE(p.sections.empty()) << "prompt: " << prompt;
    EXPECT_FALSE(p.steps.empty()) << "prompt: " << prompt;
  }
}

// Each part is what a host plays while its section is on: the part's text compiled alone.
TEST(Sections, EachPartCompilesAsItsOwnText) {
  for (const char* prompt :
       {"breakdown: trôi nhẹ; drop: zoom đập rất mạnh theo nhịp",
        "trôi nhẹ, tất cả chậm, drop: zoom 2 ô nhịp rồi xoay 90 độ, không rung",
        "zoom mạnh on the drop, nhẹ ở đoạn breakdown", "drop: zoom, breakdown: trôi, drop: rung"}) {
    for (const Section& section : parsePrompt(prompt).sections) {
      Program alone = parsePrompt(section.text);
      EXPECT_TRUE(alone.sections.empty()) << prompt << " / " << section.text;
      expectFinished(alone, section.text);
      Program part;
      part.steps = section.steps;
      alone.unknown.clear();
      alone.removed.clear();
      alone.edge = -1;
      alone.loopBeats = alone.stutter = 0;
      alone.matchedWords = 0;
      EXPECT_EQ(dumpProgram(part), dumpProgram(alone)) << prompt << " / " << section.text;
    }
  }
}

// Without a song: the part outside the clauses plays when it moves something, else the first
// section that does. The words of every part are reported.
TEST(Sections, WithoutASongTheOutsidePartOrTheFirstSectionPlays) {
  const Program outside = parsePrompt("trôi nhẹ, drop: zoom đập, không rung");
  ASSERT_EQ(outside.steps.size(), 1u);
  EXPECT_EQ(outside.steps[0].ops[0].kind, Kind::Drift);
  EXPECT_TRUE(outside.removed.empty());  // "không rung" belongs to the drop
  EXPECT_EQ(parsePrompt("rung, drop: zoom, không rung").steps[0].ops[0].kind, Kind::Shake);

  const Program first = parsePrompt("blorf, drop: qwex, breakdown: xoay 2 vòng, drop: zoom 2 ô nhịp");
  ASSERT_EQ(first.sections.size(), 2u);  // the outside part moves nothing
  EXPECT_EQ(first.sections[0].label, SectionLabel::Drop);
  ASSERT_EQ(first.steps.size(), 1u);
  EXPECT_EQ(first.steps[0].ops[0].kind, Kind::Zoom);
  EXPECT_EQ(first.steps[0].beats, 8.0f);
  EXPECT_EQ(first.unknown, (std::vector<std::string>{"blorf", "qwex"}));
  expectFinished(first, "first");

  const Program settings = parsePrompt("viền gương, breakdown: trôi, lặp lại mỗi 8 nhịp");
  EXPECT_EQ(settings.steps[0].ops[0].kind, Kind::Drift);
  EXPECT_EQ(settings.loopBeats, 8.0f);  // the playing part's own settings
  EXPECT_EQ(settings.edge, -1);

  const Program none = parsePrompt("drop: abc, breakdown: xyz");
  EXPECT_TRUE(none.steps.empty());
  EXPECT_EQ(none.sections.size(), 2u);
}

// The parts of a prompt share the expansion cap of one prompt: a first part that fills it leaves
// nothing for the next.
TEST(Sections, PartsShareTheExpansionCap) {
  std::string flood = "drop: ";
  for (int k = 0; k < 120; ++k) flood += "phim cũ vhs ";  // 1200 tokens once expanded
  const Program full = parsePrompt(flood + "; breakdown: trôi");
  ASSERT_EQ(full.sections.size(), 2u);
  EXPECT_FALSE(full.sections[0].steps.empty());
  EXPECT_TRUE(full.sections[1].steps.empty());
  EXPECT_FALSE(parsePrompt("drop: phim cũ vhs; breakdown: trôi").sections[1].steps.empty());
}

}  // namespace
}  // namespace knt
