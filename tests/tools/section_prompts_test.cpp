// Which part of a prompt plays in which section of a song, and the warning for a section the
// song lacks.
#include "tools/section_prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/parser.h"

namespace knt {
namespace {

// The changes as "seconds:prompt" with "!" before a restart, joined by " | ".
std::string changesOf(const std::string& prompt, const std::vector<SongSectionStart>& song, double start) {
  std::string out;
  for (const PromptChange& c : sectionChanges(parsePrompt(prompt), song, start)) {
    char at[32];
    std::snprintf(at, sizeof at, "%g:", c.seconds);
    out += (out.empty() ? "" : " | ") + std::string(c.restart ? "!" : "") + at + c.prompt;
  }
  return out;
}

TEST(SectionPrompts, EachSectionPlaysItsPartFromItsFirstBar) {
  const std::vector<SongSectionStart> song = {{"intro", 0.5}, {"breakdown", 10}, {"drop", 20}, {"outro", 40}};
  const struct {
    const char* prompt;
    std::vector<SongSectionStart> song;
    double start;
    const char* changes;
  } cases[] = {
      // Sections without a clause play nothing when nothing stands outside the clauses.
      {"breakdown: trôi; drop: zoom", song, 0, "0: | !10:trôi; | !20:zoom | !40:"},
      // ... and the part outside the clauses when something does.
      {"xoay, breakdown: trôi; drop: zoom", song, 0, "0:xoay, | !10:trôi; | !20:zoom | !40:xoay,"},
      // A clip that begins inside a section starts with its part; times are the clip's.
      {"breakdown: trôi; drop: zoom", song, 15, "0:trôi; | !5:zoom | !25:"},
      {"breakdown: trôi; drop: zoom", song, 45, "0:"},
      // Sections that play the same outside part play it on; a named one restarts its steps.
      {"xoay, drop: zoom", {{"intro", 0}, {"section", 8}, {"drop", 16}, {"drop", 24}, {"section", 32}}, 0,
       "0:xoay, | !16:zoom | !24:zoom | !32:xoay,"},
      // Not a prompt with sections, or a song without them: nothing to follow.
      {"zoom đập theo nhịp", song, 0, ""},
      {"drop: zoom", {}, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(changesOf(c.prompt, c.song, c.start), c.changes) << c.prompt;
}

TEST(SectionPrompts, ASectionTheSongLacksIsNamedOnce) {
  const std::vector<SongSectionStart> song = {{"intro", 0}, {"drop", 8}, {"section", 16}, {"drop", 24}};
  EXPECT_EQ(missingSectionWarnings(parsePrompt("xoay, breakdown: trôi; drop: zoom; build up: rung"), song),
            (std::vector<std::string>{
                "warning: the prompt has a clause for the breakdown, which the song lacks (sections found: intro, "
                "drop, section)",
                "warning: the prompt has a clause for the build, which the song lacks (sections found: intro, drop, "
                "section)"}));
  EXPECT_TRUE(missingSectionWarnings(parsePrompt("drop: zoom, drop: rung"), song).empty());
  EXPECT_EQ(missingSectionWarnings(parsePrompt("outro: tắt dần"), {}),
            std::vector<std::string>{"warning: the prompt has a clause for the outro, which the song lacks (no "
                                     "sections found)"});
}

}  // namespace
}  // namespace knt
