// The everyday-wording extension of the phrase table and the reading of typing slips.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "lang/lexicon.h"
#include "lang/parser.h"
#include "lang/tokenizer.h"

namespace knt {
namespace {

// The phrase a text is stored as: folded words, numbers as "#" and their value.
std::string foldedWords(const char* text) {
  std::string s;
  for (const Tok& t : tokenize(text)) {
    std::string word = t.key;
    if (t.kind == TokKind::Number) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "#%g", t.num);
      word = buf;
    }
    s += (s.empty() ? "" : " ") + word;
  }
  return s;
}

TEST(ExtensionTable, EveryRowParsesAndFoldsToItsPhrase) {
  for (size_t r = 0; r < EXTENSION_COUNT; ++r) {
    std::vector<std::string> problems;
    parseTags(EXTENSION[r].tags, &problems);
    EXPECT_TRUE(problems.empty()) << EXTENSION[r].phrase << ": " << problems[0];
    if (EXTENSION[r].accented) {
      EXPECT_EQ(foldedWords(EXTENSION[r].accented), EXTENSION[r].phrase);
    }
  }
}

// Extension rows are tried first at equal length, so one that repeats a listed phrase would take
// it over everywhere. Only a matching condition keeps the listed reading, except for the
// phrases the extension means to replace: "tối dần" darkens instead of fading to transparency,
// "freeze" holds the picture instead of the motion, "cut to black" holds an exact black, and
// "nhạc", still a filler, marks a clause that talks about the music.
TEST(ExtensionTable, TakesOverNoListedPhraseUnlessConditioned) {
  const Lexicon& lex = lexicon();
  for (size_t e = lex.listedCount; e < lex.entries.size(); ++e) {
    const Entry& ext = lex.entries[e];
    const Spec& s = ext.spec;
    const bool conditioned = s.nextNum || s.prevNum || s.noPrevNum || s.accOnly || !s.flatPrev.empty() ||
                             !s.flatNext.empty();
    for (size_t r = 0; r < lex.listedCount; ++r) {
      if (lex.entries[r].words != ext.words || conditioned) continue;
      const std::string phrase = EXTENSION[e - lex.listedCount].phrase;
      EXPECT_TRUE(phrase == "toi dan" || phrase == "freeze" || phrase == "cut to black" || phrase == "nhac")
          << "listed row " << r << " is taken over by " << phrase;
    }
  }
}

TEST(TypoTarget, OneEditFromOneMeaning) {
  const RawRow rows[] = {
      {"shake", nullptr, "act:shake"},  {"shaky", nullptr, "act:shake"},
      {"shade", nullptr, "act:tint"},   {"glitch", nullptr, "act:glitch"},
      {"slowly", nullptr, "rate:0.5"},  {"tunnel", nullptr, "act:tunnel"},
      {"zoom", nullptr, "act:zoom"},    {"theo nhip", nullptr, "sync"},
      {"snow", nullptr, "act:snow"},
  };
  const Lexicon lex = buildLexicon(rows, std::size(rows), nullptr, 0);
  const struct {
    const char* typed;
    const char* read;  // null: no correction
  } CASES[] = {
      {"shak", "shake"},      // dropped letter; "shaky" means the same, so no competition
      {"shakee", "shake"},    // added letter
      {"glicth", "glitch"},   // swapped letters
      {"glich", "glitch"},
      {"slowy", "slowly"},
      {"tunel", "tunnel"},
      {"shave", nullptr},     // one edit from "shake" and "shade", which mean different things
      {"shade", nullptr},     // a vocabulary word is never corrected
      {"nhip", nullptr},      // nor a word of a longer phrase
      {"zom", nullptr},       // "zoom" is too short to guess at
      {"glitch2", nullptr},   // words with digits are not words
      {"tunnnnnnnl", nullptr},  // more than one edit
      // A letter typed more than once reads even a short word ("snow" is too short for one
      // edit of any kind), whatever the length of the run.
      {"snoww", "snow"},
      {"snnnnow", "snow"},
      {"tunnnnel", "tunnel"},
      {"zooom", "zoom"},
      {"zoomm", "zoom"},
      {"zzom", nullptr},      // four letters: too short to guess at
  };
  for (const auto& c : CASES) {
    const Lexicon::TypoTarget* target = typoTarget(lex, c.typed);
    if (c.read == nullptr) {
      EXPECT_EQ(target, nullptr) << c.typed << " read as " << target->word;
    } else {
      ASSERT_NE(target, nullptr) << c.typed;
      EXPECT_EQ(target->word, c.read) << c.typed;
    }
  }
}

TEST(TypoReading, CorrectedWordsJoinTheirPhrasesAndAreListedOnce) {
  const Program p = parsePrompt("shak hard, shak, rotat slowly, qqqq");
  ASSERT_EQ(p.corrections.size(), 2u);
  EXPECT_EQ(p.corrections[0].typed, "shak");
  EXPECT_EQ(p.corrections[0].read, "shake");
  EXPECT_EQ(p.corrections[1].typed, "rotat");
  EXPECT_EQ(p.corrections[1].read, "rotate");
  EXPECT_EQ(p.unknown, std::vector<std::string>{"qqqq"});
  ASSERT_EQ(p.steps.size(), 1u);
  ASSERT_EQ(p.steps[0].ops.size(), 3u);
  EXPECT_EQ(p.steps[0].ops[0].kind, Kind::Shake);
  EXPECT_FLOAT_EQ(p.steps[0].ops[0].amount, 1.7f);
  EXPECT_EQ(p.steps[0].ops[1].kind, Kind::Shake);
  EXPECT_EQ(p.steps[0].ops[2].kind, Kind::Rotate);
  EXPECT_LT(p.steps[0].ops[2].rate, 1.0f);
}

// "trên" and "vào" give beat numbers when numbers 1 to 4 follow, and otherwise keep meaning up
// and in; "on" without beat numbers stays the filler it always was.
TEST(BeatNumbers, WordsWithAMeaningOfTheirOwnKeepIt) {
  Program p = parsePrompt("lia trên 2 ô nhịp");
  ASSERT_EQ(p.steps.size(), 1u);
  EXPECT_EQ(p.steps[0].beats, 8.0f);
  EXPECT_EQ(p.steps[0].ops[0].dirY, 1.0f);
  EXPECT_FALSE(p.steps[0].ops[0].sync);

  p = parsePrompt("lia trên 1 và 3");
  ASSERT_EQ(p.steps.size(), 1u);
  EXPECT_EQ(p.steps[0].ops[0].mask, 0x0101);
  EXPECT_EQ(p.steps[0].ops[0].dirY, 0.0f);

  p = parsePrompt("zoom on 2 bars");
  ASSERT_EQ(p.steps.size(), 1u);
  EXPECT_EQ(p.steps[0].beats, 8.0f);
  EXPECT_FALSE(p.steps[0].ops[0].sync);

  p = parsePrompt("on 8 bit");
  ASSERT_EQ(p.steps.size(), 1u);
  EXPECT_EQ(p.steps[0].ops[0].kind, Kind::Pixel);
  EXPECT_FALSE(p.steps[0].ops[0].sync);
}

}  // namespace
}  // namespace knt
