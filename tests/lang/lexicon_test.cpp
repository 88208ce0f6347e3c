/*
 * Tests the front end of the phrase table. parseTags turns a row's tag string into a Spec,
 * wordMatch compares one token with one stored word, and buildLexicon indexes rows and macros.
 * Every prompt then takes two passes in order: expandMacros replaces macro phrases with their
 * tokens from load time, and matchPhrases turns the tokens into Items while filling the Program's
 * matched-word count and unknown-word list. A small fixture table pins each rule down on its own.
 * The compiled-in tables are then checked for counts, valid tags and worked prompts, and a seeded
 * random run checks the size limits on arbitrary bytes.
 */
#include "lang/lexicon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

namespace knt {
namespace {

// Indexed by static_cast<int> of Cat, so the order must follow the enum; show handles Comma items
// before it reaches this lookup.
const char* const CAT_NAMES[] = {"Stop", "Act",  "Mod",   "Sep",  "Neg",  "Num",   "UnitWord",
                                 "Prep", "BeatIdx", "Edge", "Loop", "Cut", "Speed", "All"};

// The result of the two front-end passes over one prompt.
struct Front {
  // The tokens after macro expansion; Item::tok indexes into this list.
  std::vector<Tok> tokens;
  std::vector<Item> items;
  // Receives matchedWords and unknown from matchPhrases; no steps are built here.
  Program program;
};

// matchPhrases reads the expanded tokens, so expansion must run first.
Front run(const std::string& prompt, const Lexicon& lex) {
  Front f;
  f.tokens = expandMacros(prompt, lex);
  f.items = matchPhrases(f.tokens, f.program, lex);
  return f;
}

// Items as "Cat phrase@tok", the phrase as the row prints it (accented when it has an accented
// form); ",@n" and ">@n" for separators, "#value@n" for bare numbers.
std::string show(const Front& f, const Lexicon& lex, const RawRow* rows) {
  std::string s;
  for (const Item& it : f.items) {
    if (!s.empty()) s += " | ";
    std::string one;
    // Comma is tested first, so a spec-less Sep item prints ">" and any other spec-less item is a
    // bare number.
    if (it.cls == Cat::Comma) {
      one = ",";
    } else if (!it.spec && it.cls == Cat::Sep) {
      one = ">";
    } else if (!it.spec) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "#%g", it.num);
      one = buf;
    } else {
      // Recovers the row number from the spec pointer. The pointer is the spec member of an entry
      // in the contiguous entries vector, so its byte offset from entry 0's spec, divided by
      // sizeof(Entry), gives the index. The rows passed in must therefore list the table in entry
      // order.
      const size_t row = static_cast<size_t>(reinterpret_cast<const char*>(it.spec) -
                                             reinterpret_cast<const char*>(&lex.entries[0].spec)) /
                         sizeof(Entry);
      // The accented form is printed when the row has one, so a match typed "zoom vao" prints as
      // "Act zoom vào".
      one = std::string(CAT_NAMES[static_cast<int>(it.cls)]) + " " +
            (rows[row].accented ? rows[row].accented : rows[row].phrase);
    }
    // The number after @ is the token index where the item starts, not the item's position in the
    // list.
    s += one + "@" + std::to_string(it.tok);
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Tag grammar

TEST(LexiconTags, SetCategoryAndFields) {
  // Tags are separated by spaces; "act:" sets both the category and the kind, and the other tags
  // fill fields of the same Spec.
  Spec s = parseTags("act:zoom rel:1.5 sync");
  EXPECT_EQ(s.cat, Cat::Act);
  EXPECT_EQ(s.kind, Kind::Zoom);
  EXPECT_FLOAT_EQ(s.rel, 1.5f);
  EXPECT_TRUE(s.sync);

  s = parseTags("act:cardspin");
  EXPECT_EQ(s.kind, Kind::CardSpin);

  // A later tag overrides an earlier one; "num:" after "unit:" makes a number word with a unit.
  s = parseTags("unit:factor num:2");
  EXPECT_EQ(s.cat, Cat::Num);
  EXPECT_EQ(s.unit, Unit::Factor);
  EXPECT_TRUE(s.hasNum);
  EXPECT_DOUBLE_EQ(s.num, 2.0);
  // "bars" is stored as Beats with a scale of 4, so a count of bars becomes four times as many
  // beats.
  s = parseTags("num:2 unit:bars");
  EXPECT_EQ(s.cat, Cat::Num);  // a unit keeps an earlier number word a number
  EXPECT_EQ(s.unit, Unit::Beats);
  EXPECT_DOUBLE_EQ(s.unitScale, 4.0);
  // "min" is stored as Seconds scaled by 60; prevnum limits the row to follow a number, as fixture
  // row 10 does.
  s = parseTags("unit:min prevnum");
  EXPECT_EQ(s.cat, Cat::UnitWord);
  EXPECT_EQ(s.unit, Unit::Seconds);
  EXPECT_DOUBLE_EQ(s.unitScale, 60.0);
  EXPECT_TRUE(s.prevNum);
  // A repeated value tag keeps the last value.
  s = parseTags("rel:2 rel:3");
  EXPECT_FLOAT_EQ(s.rel, 3.0f);

  // Numbers are stored as 32-bit floats; num keeps that float's value.
  EXPECT_EQ(parseTags("num:0.1").num, static_cast<double>(0.1f));

  // The four digits are read as the hex value 0x4444, and a mask alone makes the row a modifier.
  s = parseTags("mask:4444");
  EXPECT_EQ(s.mask, 0x4444);
  EXPECT_EQ(s.cat, Cat::Mod);
  EXPECT_EQ(parseTags("mask:0505").mask, 0x0505);

  // "ul" gives dirX -1 and dirY 1; "cw" is stored as rot -1 and "ccw" as +1.
  s = parseTags("col:1,0.5,0 dir:ul axis:v rot:cw sign:- shape:easeout mode:trigger build:-1");
  EXPECT_EQ(s.cat, Cat::Mod);
  EXPECT_TRUE(s.hasColor);
  EXPECT_FLOAT_EQ(s.color[1], 0.5f);
  EXPECT_FLOAT_EQ(s.color[2], 0.0f);
  EXPECT_FLOAT_EQ(s.dirX, -1.0f);
  EXPECT_FLOAT_EQ(s.dirY, 1.0f);
  EXPECT_EQ(s.axis, Axis::Vertical);
  EXPECT_EQ(s.rot, -1);
  EXPECT_EQ(s.sign, -1);
  EXPECT_EQ(s.shape, Shape::EaseOut);
  EXPECT_EQ(s.mode, Mode::Trigger);
  EXPECT_EQ(s.build, -1);

  s = parseTags("dir:r dir:u rot:ccw sign:+ build:1");  // one-letter directions set one axis
  EXPECT_FLOAT_EQ(s.dirX, 1.0f);
  EXPECT_FLOAT_EQ(s.dirY, 1.0f);
  EXPECT_EQ(s.rot, 1);
  EXPECT_EQ(s.sign, 1);
  EXPECT_EQ(s.build, 1);
  // "diag" has a positive vertical part and "dr" a negative one.
  EXPECT_FLOAT_EQ(parseTags("dir:diag").dirY, 1.0f);
  EXPECT_FLOAT_EQ(parseTags("dir:dr").dirY, -1.0f);
}

TEST(LexiconTags, CategoryWordsAndPrepositions) {
  struct Row {
    const char* tags;
    Cat cat;
  };
  // The empty tag string yields Stop, so Stop is the category of any row that no tag gives
  // another.
  const Row rows[] = {
      {"stop", Cat::Stop},       {"sep", Cat::Sep},         {"neg acconly", Cat::Neg},
      {"num:4", Cat::Num},       {"unit:beats", Cat::UnitWord}, {"prep:every", Cat::Prep},
      {"beatidx nextnum", Cat::BeatIdx}, {"edge:mirror", Cat::Edge}, {"loop", Cat::Loop},
      {"cut", Cat::Cut},         {"speed", Cat::Speed},     {"all", Cat::All},
      {"rate:2", Cat::Mod},      {"boost", Cat::Mod},       {"center", Cat::Mod},
      {"corner dir:ul", Cat::Mod}, {"random", Cat::Mod},    {"pp", Cat::Mod},
      {"cont", Cat::Mod},        {"per:4", Cat::Mod},       {"relrate:0.5", Cat::Mod},
      {"str:0.55", Cat::Mod},    {"axis:h", Cat::Mod},
      // Matching conditions alone do not make a modifier.
      {"stop flatprev:tuyet,mua", Cat::Stop}, {"acconly", Cat::Stop},
      {"prevnum nextnum", Cat::Stop},
      {"", Cat::Stop},
  };
  for (const Row& row : rows) EXPECT_EQ(parseTags(row.tags).cat, row.cat) << row.tags;

  EXPECT_EQ(parseTags("prep:every").prep, Prep::Every);
  EXPECT_EQ(parseTags("prep:for").prep, Prep::For);
  EXPECT_EQ(parseTags("prep:after").prep, Prep::After);
  // "whenever" is read as After; it has no Prep value of its own.
  EXPECT_EQ(parseTags("prep:whenever").prep, Prep::After);
  EXPECT_EQ(parseTags("edge:fill").edge, 1);
  EXPECT_EQ(parseTags("edge:mirror").edge, 2);
  EXPECT_EQ(parseTags("edge:repeat").edge, 3);
  EXPECT_EQ(parseTags("edge:transparent").edge, 4);
  // An unlisted edge value falls back to 1, the same value as fill.
  EXPECT_EQ(parseTags("edge:other").edge, 1);
  // "q" and "z" both give Quad.
  EXPECT_EQ(parseTags("axis:q").axis, Axis::Quad);
  EXPECT_EQ(parseTags("axis:z").axis, Axis::Quad);
  EXPECT_EQ(parseTags("mode:lfo").mode, Mode::Lfo);
  EXPECT_EQ(parseTags("mode:alt").mode, Mode::Alt);
  // The comma list drops empty pieces, so "mua,,la" adds two words rather than three.
  const Spec flat = parseTags("stop flatprev:tuyet,mua,,la flatnext:theo");
  EXPECT_EQ(flat.flatPrev, (std::vector<std::string>{"tuyet", "mua", "la"}));
  EXPECT_EQ(flat.flatNext, (std::vector<std::string>{"theo"}));
}

// A bad tag is pushed to problems as typed and skipped while the rest still applies, so "sync"
// alone makes a modifier.
TEST(LexiconTags, UnknownTagsAndValuesAreIgnoredAndReported) {
  std::vector<std::string> problems;
  Spec s = parseTags("foo:bar sync", &problems);
  EXPECT_EQ(s.cat, Cat::Mod);
  EXPECT_EQ(problems, std::vector<std::string>{"foo:bar"});

  // The part of the tag before the unlisted value still takes effect.
  problems.clear();
  s = parseTags("unit:weird", &problems);
  EXPECT_EQ(s.cat, Cat::UnitWord);
  EXPECT_EQ(s.unit, Unit::None);
  s = parseTags("dir:zz", &problems);
  EXPECT_TRUE(s.hasDir);
  EXPECT_EQ(s.dirX, 0.0f);
  EXPECT_EQ(s.cat, Cat::Mod);
  s = parseTags("act:nosuch", &problems);
  EXPECT_EQ(s.cat, Cat::Act);
  // An unknown act name keeps Kind::Zoom, the fallback kindFromName returns when nothing is found.
  EXPECT_EQ(s.kind, Kind::Zoom);
  // Each colour here has the wrong count or a non-number, so none is set, and with nothing else
  // valid the category stays Stop.
  s = parseTags("shape:bogus col:1,2 col:1,2,3,4 col:1,x,3", &problems);
  EXPECT_EQ(s.shape, Shape::None);
  EXPECT_FALSE(s.hasColor);
  EXPECT_EQ(s.cat, Cat::Stop);
  s = parseTags("str:abc", &problems);
  EXPECT_EQ(s.str, 0.0f);
  // Eight since the clear: unit:weird, dir:zz, act:nosuch, shape:bogus, the three colours and
  // str:abc, one entry per bad tag.
  EXPECT_EQ(problems.size(), 8u);
}

TEST(Lexicon, SplitDropsEmptyPieces) {
  // Empty pieces from repeated, leading or trailing delimiters are dropped, so a string of only
  // delimiters gives an empty list.
  EXPECT_EQ(split("zoom  vao", ' '), (std::vector<std::string>{"zoom", "vao"}));
  EXPECT_EQ(split(",a,,b,", ','), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(split("", ' ').empty());
  EXPECT_TRUE(split("   ", ' ').empty());
}

TEST(Lexicon, KindFromName) {
  bool found = false;
  EXPECT_EQ(kindFromName("zoom", found), Kind::Zoom);
  EXPECT_TRUE(found);
  EXPECT_EQ(kindFromName("hold", found), Kind::Hold);
  EXPECT_TRUE(found);
  EXPECT_EQ(kindFromName("zoomblur", found), Kind::ZoomBlur);
  // The lookup is case-sensitive: "Zoom" is not found and gets the Zoom fallback, so only found
  // tells a hit from a miss.
  EXPECT_EQ(kindFromName("Zoom", found), Kind::Zoom);
  EXPECT_FALSE(found);
  EXPECT_EQ(kindFromName("", found), Kind::Zoom);
  EXPECT_FALSE(found);
}

// ---------------------------------------------------------------------------------------------
// Matching one word

TEST(Lexicon, WordMatch) {
  struct Row {
    const char* typed;
    const char* word;
    const char* acc;  // null: the phrase has no accented form
    bool accOnly;
    // With plainOnly set, a phrase without an accented form refuses marked typing, as the "zóom"
    // rows show.
    bool plainOnly;
    bool expected;
  };
  // "#" matches any number token; "#4" matches only a unitless number equal to 4, so "4%" fails on
  // its unit and "4.5" on its value.
  const Row rows[] = {
      // Number patterns.
      {"3", "#", nullptr, false, false, true},
      {"3.5x", "#", nullptr, false, false, true},
      {"4", "#4", nullptr, false, false, true},
      {"4.0", "#4", nullptr, false, false, true},
      {"4%", "#4", nullptr, false, false, false},
      {"4.5", "#4", nullptr, false, false, false},
      {"bon", "#4", nullptr, false, false, false},
      {"3", "ba", nullptr, false, false, false},
      // A word with an accented form: unmarked typing or exactly its marks.
      {"tu", "tu", "tu+`", false, false, true},
      {"t\xE1\xBB\xAB", "tu", "tu+`", false, false, true},  // từ
      {"t\xC6\xB0", "tu", "tu+`", false, false, false},     // tư: other marks
      {"TU", "tu", "tu+`", false, false, true},
      // accOnly: the marks are required where the accented form has them.
      {"tu", "tu", "tu+", true, false, false},
      {"t\xC6\xB0", "tu", "tu+", true, false, true},
      {"ko", "ko", "ko", true, false, true},
      // No accented form.
      {"zoom", "zoom", nullptr, false, true, true},
      {"z\xC3\xB3om", "zoom", nullptr, false, true, false},  // plain-only phrase, marked typing
      {"z\xC3\xB3om", "zoom", nullptr, false, false, true},
      {"zoomx", "zoom", nullptr, false, false, false},
  };
  for (const Row& row : rows) {
    const std::vector<Tok> t = tokenize(row.typed);
    // Each typed text must be one token, or the match would test only its first piece.
    ASSERT_EQ(t.size(), 1u) << row.typed;
    // The copy gives wordMatch a pointer; null tells it the phrase has no accented form.
    const std::string acc = row.acc ? row.acc : "";
    EXPECT_EQ(wordMatch(t[0], row.word, row.acc ? &acc : nullptr, row.accOnly, row.plainOnly),
              row.expected)
        << row.typed << " vs " << row.word;
  }
  // A separator token never matches, even against its own text.
  Tok sep;
  sep.kind = TokKind::Sep;
  sep.key = sep.acc = ",";
  EXPECT_FALSE(wordMatch(sep, ",", nullptr, false, false));
}

// ---------------------------------------------------------------------------------------------
// Building and matching with a small table

const RawRow FIXTURE_ROWS[] = {
    {"zoom", nullptr, "act:zoom"},                                   // 0
    {"zoom vao", "zoom vào", "act:zoom sign:+"},                     // 1
    {"zoom dap", "zoom đập", "act:zoom sync"},                       // 2
    {"dap", "đập", "act:zoom sync shape:punch"},                     // 3
    {"roi", "rơi", "stop flatprev:tuyet,mua"},                       // 4
    {"roi", "rồi", "sep"},                                           // 5
    {"tuyet", "tuyết", "act:snow"},                                  // 6
    {"vao", "vào", "sign:+"},                                        // 7
    {"#4 chieu", "4 chiều", "axis:q"},                               // 8
    {"chieu", "chiều", "stop"},                                      // 9
    {"nhip", "nhịp", "unit:beats prevnum"},                          // 10
    {"nhip", "nhịp", "beatidx nextnum"},                             // 11
    {"nhip", "nhịp", "sync"},                                        // 12
    {"nay", "nảy", "act:bounce flatnext:theo"},                      // 13
    {"nay", "này", "stop"},                                          // 14
    {"theo", nullptr, "stop"},                                       // 15
    {"tu", "tư", "num:4 acconly"},                                   // 16
    {"tu", "từ", "stop"},                                            // 17
    {"hai", "hai", "num:2"},                                         // 18
    {"zoom", nullptr, "stop"},                                       // 19: same length as row 0
    {"xoay", "xoay oc", "act:swirl"},                                // 20: word count mismatch
};

// Expansions are plain text, tokenized when the table is built.
const MacroRow FIXTURE_MACROS[] = {
    {"drop", nullptr, "zoom dap, rung"},
    {"tim dap", "tim đập", "dap nhip"},
    {"tim", nullptr, "zoom"},       // shorter than "tim dap", tried after it
    {"boom", nullptr, "drop"},      // an expansion is never expanded again
};

// Built on first call by a function-local static and shared by the tests below; show reads
// FIXTURE_ROWS against it, so entry i must be row i, which the first check below asserts.
const Lexicon& fixture() {
  static const Lexicon lex = buildLexicon(FIXTURE_ROWS, std::size(FIXTURE_ROWS), FIXTURE_MACROS,
                                          std::size(FIXTURE_MACROS));
  return lex;
}

TEST(LexiconBuild, IndexesByFirstWordLongestFirst) {
  const Lexicon& lex = fixture();
  ASSERT_EQ(lex.entries.size(), std::size(FIXTURE_ROWS));
  // Rows with the same first word are listed by word count, longest first, then in row order, so
  // the two-word rows 1 and 2 come before rows 0 and 19; the pattern word "#4" is indexed under
  // "#".
  EXPECT_EQ(lex.index.at("zoom"), (std::vector<int32_t>{1, 2, 0, 19}));
  EXPECT_EQ(lex.index.at("#"), (std::vector<int32_t>{8}));
  EXPECT_EQ(lex.index.at("nhip"), (std::vector<int32_t>{10, 11, 12}));
  EXPECT_EQ(lex.entries[8].words, (std::vector<std::string>{"#4", "chieu"}));
  // accWords keep the marks in a folded spelling, one per word; the number word is plain "#" here
  // while words keeps "#4".
  EXPECT_EQ(lex.entries[8].accWords, (std::vector<std::string>{"#", "chie^`u"}));
  EXPECT_EQ(lex.entries[3].accWords, (std::vector<std::string>{"d-a.^p"}));
  EXPECT_TRUE(lex.entries[0].accWords.empty());
  // Row 20's accented form has two words for one, so it is dropped rather than misaligned.
  EXPECT_TRUE(lex.entries[20].accWords.empty());  // accented form with another word count
  EXPECT_EQ(lex.macros.size(), 4u);
  // Under the first word "tim", macro 1 ("tim dap", two words) comes before macro 2 ("tim").
  EXPECT_EQ(lex.macroIndex.at("tim"), (std::vector<int32_t>{1, 2}));
  // "zoom dap, rung" gives four tokens, with the comma as the Sep at index 2.
  ASSERT_EQ(lex.macros[0].expansion.size(), 4u);  // tokenized once, at load
  EXPECT_EQ(lex.macros[0].expansion[2].kind, TokKind::Sep);
}

TEST(LexiconMatch, GreedyLongestFirstWithContextConditions) {
  struct Case {
    const char* prompt;
    const char* items;
    int matched;
  };
  // Each case lists the items as show prints them, plus matchedWords, the number of tokens covered
  // by rows; bare numbers and separators do not count, so "2 nhip" counts 1.
  const Case cases[] = {
      {"zoom vao", "Act zoom vào@0", 2},
      {"zoom", "Act zoom@0", 1},  // ties in row order: row 0 before row 19
      {"zoom, dap", "Act zoom@0 | ,@1 | Act đập@2", 2},
      {"zoom rồi đập", "Act zoom@0 | Sep rồi@1 | Act đập@2", 3},
      {"tuyet roi", "Act tuyết@0 | Stop rơi@1", 2},  // flatprev holds
      {"zoom roi dap", "Act zoom@0 | Sep rồi@1 | Act đập@2", 3},
      {"zoom r\xC6\xA1i", "Act zoom@0 | Stop rơi@1", 2},  // marked: flatprev is skipped
      {"roi", "Sep rồi@0", 1},
      {"4 chieu", "Mod 4 chiều@0", 2},
      {"4.0 chi\xE1\xBB\x81u", "Mod 4 chiều@0", 2},
      {"4% chieu", "#4@0 | Stop chiều@1", 1},
      {"5 chieu", "#5@0 | Stop chiều@1", 1},
      {"2 nhip", "#2@0 | UnitWord nhịp@1", 1},
      {"nhip 2", "BeatIdx nhịp@0 | #2@1", 1},
      {"zoom vao vao", "Act zoom vào@0 | Mod vào@2", 3},
      {"nhip", "Mod nhịp@0", 1},
      {"nay theo", "Act nảy@0 | Stop theo@1", 2},
      {"nay", "Stop này@0", 1},
      {"n\xE1\xBA\xA3y", "Act nảy@0", 1},
      {"tu", "Stop từ@0", 1},
      {"t\xC6\xB0", "Num tư@0", 1},
  };
  // No case leaves an unknown word: every token is covered by a row, a number or a separator.
  for (const Case& c : cases) {
    const Front f = run(c.prompt, fixture());
    EXPECT_EQ(show(f, fixture(), FIXTURE_ROWS), c.items) << c.prompt;
    EXPECT_EQ(f.program.matchedWords, c.matched) << c.prompt;
    EXPECT_TRUE(f.program.unknown.empty()) << c.prompt;
  }
  // Num rows carry their value into the item: 4 from the acconly row 16, reached only through the
  // marks of "tư", and 2 from row 18.
  const Front f = run("t\xC6\xB0 hai", fixture());
  ASSERT_EQ(f.items.size(), 2u);
  EXPECT_DOUBLE_EQ(f.items[0].num, 4.0);
  EXPECT_DOUBLE_EQ(f.items[1].num, 2.0);
  EXPECT_EQ(f.items[0].op, -1);
}

TEST(LexiconMatch, BareNumbersAndSeparatorItems) {
  // No row matches here: "1/4" becomes 0.25 flagged as a ratio, "50%" carries Pct, "," is a Comma
  // item apart from the ">" Sep, and "3x" is a Factor.
  const Front f = run("1/4 > 50% , 3x", fixture());
  ASSERT_EQ(f.items.size(), 5u);
  EXPECT_EQ(f.items[0].cls, Cat::Num);
  EXPECT_EQ(f.items[0].spec, nullptr);
  EXPECT_DOUBLE_EQ(f.items[0].num, 0.25);
  EXPECT_TRUE(f.items[0].ratio);
  EXPECT_EQ(f.items[1].cls, Cat::Sep);
  EXPECT_EQ(f.items[1].spec, nullptr);
  EXPECT_EQ(f.items[2].unit, Unit::Pct);
  EXPECT_FALSE(f.items[2].ratio);
  EXPECT_EQ(f.items[3].cls, Cat::Comma);
  EXPECT_EQ(f.items[4].unit, Unit::Factor);
  // Token indices count separators too, so "3x" is the fifth token, at index 4.
  EXPECT_EQ(f.items[4].tok, 4);
  EXPECT_EQ(f.program.matchedWords, 0);
  EXPECT_TRUE(f.program.unknown.empty());
}

TEST(LexiconMatch, UnknownWordsAreCollectedWithLimits) {
  const RawRow rows[] = {{"zoom", nullptr, "act:zoom"}};
  // A one-row table, so every word except "zoom" is unknown.
  const Lexicon lex = buildLexicon(rows, 1, nullptr, 0);

  // Seven unknown words give six entries; "gg" is not listed.
  Front f = run("aa zoom bb cc dd ee ff gg", lex);
  EXPECT_EQ(f.program.unknown, (std::vector<std::string>{"aa", "bb", "cc", "dd", "ee", "ff"}));

  // Duplicates are dropped by exact raw text, so only the second "Foo" is left out.
  f = run("Foo foo Foo FOO", lex);  // raw text, compared exactly
  EXPECT_EQ(f.program.unknown, (std::vector<std::string>{"Foo", "foo", "FOO"}));

  const std::string longWord(30, 'q');
  // The 30-byte word is cut to 24 bytes, and its second copy adds no entry.
  f = run(longWord + " " + longWord, lex);
  EXPECT_EQ(f.program.unknown, std::vector<std::string>{std::string(24, 'q')});

  // A cut never splits a character: 11 two-byte letters and "ab" stop before the 12th letter.
  std::string accented;
  for (int k = 0; k < 13; ++k) accented += "\xC3\xA0";  // à
  // "a" plus 13 two-byte letters is 27 bytes. A 24-byte cut would end inside the twelfth letter,
  // so 23 bytes are kept: "a" and 11 letters.
  f = run("a" + accented, lex);
  ASSERT_EQ(f.program.unknown.size(), 1u);
  EXPECT_EQ(f.program.unknown[0], "a" + accented.substr(0, 22));

  // Unknown words inside a macro expansion are reported by the text the user typed.
  const MacroRow macros[] = {{"drop", nullptr, "zoom nosuch"}};
  const Lexicon withMacro = buildLexicon(rows, 1, macros, 1);
  // "nosuch" comes from the expansion but is listed under "DROP", the raw text of the macro token.
  f = run("DROP", withMacro);
  EXPECT_EQ(f.program.unknown, std::vector<std::string>{"DROP"});
}

TEST(LexiconMacros, ExpandOnceWithTheTypedRawText) {
  const Lexicon& lex = fixture();
  // The four expansion tokens of "zoom dap, rung" all carry the raw text "Drop", which matched the
  // macro despite its case; "hai" follows as the fifth token.
  std::vector<Tok> t = expandMacros("Drop hai", lex);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].key, "zoom");
  EXPECT_EQ(t[2].kind, TokKind::Sep);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(t[k].raw, "Drop");
  EXPECT_EQ(t[4].key, "hai");

  // "boom" expands to "drop", which is not expanded again.
  t = expandMacros("boom", lex);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].key, "drop");
  EXPECT_EQ(t[0].raw, "boom");

  // Longest first: "tim dap" before "tim"; the accented macro takes unmarked typing or its
  // own marks, never other marks.
  EXPECT_EQ(expandMacros("tim dap", lex)[1].key, "nhip");
  // Marks equal to the macro's own accented form also select it.
  t = expandMacros("Tim \xC4\x91\xE1\xBA\xADp", lex);  // Tim đập
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].key, "dap");
  EXPECT_EQ(t[1].raw, "Tim");
  EXPECT_EQ(expandMacros("tim d\xE1\xBA\xA1p", lex)[0].key, "zoom");  // "dạp": only "tim" expands
  // "tim" alone: the one-word macro has no accented form, so marked typing does not expand.
  EXPECT_EQ(expandMacros("tim", lex)[0].key, "zoom");
  // "tím" has marks and the macro "tim" has no accented form, so the token stays, its key folded
  // to "tim".
  EXPECT_EQ(expandMacros("t\xC3\xADm", lex)[0].key, "tim");
  // A separator between the words prevents the two-word macro.
  EXPECT_EQ(show(run("tim, dap", lex), lex, FIXTURE_ROWS), "Act zoom@0 | ,@1 | Act đập@2");
}

TEST(LexiconMacros, ExpandedListIsCappedAt1200Tokens) {
  std::string prompt;
  // 1000 copies of "drop" would give 4000 expansion tokens; the list stops at MAX_EXPANDED_TOKENS.
  for (int k = 0; k < 1000; ++k) prompt += "drop ";
  EXPECT_EQ(expandMacros(prompt, fixture()).size(), MAX_EXPANDED_TOKENS);
}

TEST(LexiconMacros, PromptIsReadUpTo4000Bytes) {
  // "zoom " fills bytes 0..3994, then a long word starts: only its first five bytes are read.
  std::string prompt;
  // 799 copies of 5 bytes end at byte 3994; "abcdef" starts at 3995, so only "abcde" fits under
  // 4000 and the "z" padding is never read.
  for (int k = 0; k < 799; ++k) prompt += "zoom ";
  prompt += "abcdef";
  prompt.resize(5000, 'z');
  const Front f = run(prompt, fixture());
  EXPECT_EQ(f.program.unknown, std::vector<std::string>{"abcde"});
  // Each "zoom" counts as one matched word.
  EXPECT_EQ(f.program.matchedWords, 799);
}

// ---------------------------------------------------------------------------------------------
// The compiled-in tables

// The first use of the process-wide lexicon: threads arriving together all get the one build.
TEST(LexiconTables, BuiltOnceForAllThreads) {
  // Eight threads call lexicon() together; each must get the address a later call returns.
  std::vector<const Lexicon*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < seen.size(); ++k) {
    threads.emplace_back([&seen, k] { seen[k] = &lexicon(); });
  }
  for (std::thread& t : threads) t.join();
  for (const Lexicon* lex : seen) EXPECT_EQ(lex, &lexicon());
}

TEST(LexiconTables, CategoryCountsAndEveryTagParses) {
  // Pins the sizes of the compiled tables; the extension rows follow the listed ones in the
  // entries.
  ASSERT_EQ(RAW_COUNT, 1361u);
  ASSERT_EQ(MACRO_COUNT, 43u);
  const Lexicon& lex = lexicon();
  ASSERT_EQ(lex.entries.size(), RAW_COUNT + EXTENSION_COUNT);
  ASSERT_EQ(lex.listedCount, RAW_COUNT);
  ASSERT_EQ(lex.macros.size(), MACRO_COUNT);
  std::map<std::string, int> counts;
  // Each listed row parses without problems, and its built entry has the category parseTags gives.
  for (size_t r = 0; r < RAW_COUNT; ++r) {
    std::vector<std::string> problems;
    const Spec spec = parseTags(RAW[r].tags, &problems);
    EXPECT_TRUE(problems.empty()) << "row " << r << ": " << problems[0];
    ++counts[CAT_NAMES[static_cast<int>(lex.entries[r].spec.cat)]];
    EXPECT_EQ(spec.cat, lex.entries[r].spec.cat);
  }
  // These counts add up to 1361, RAW_COUNT, so every listed row falls in one of these fourteen
  // categories.
  const std::map<std::string, int> expected = {
      {"Stop", 122}, {"Act", 595},  {"Mod", 478},   {"Sep", 18},  {"Neg", 12},
      {"Num", 30},   {"UnitWord", 43}, {"Prep", 19}, {"BeatIdx", 9}, {"Edge", 19},
      {"Loop", 6},   {"Cut", 3},    {"Speed", 2},   {"All", 5},
  };
  EXPECT_EQ(counts, expected);
}

// A phrase as the tokenizer reads it: word keys, numbers as "#" and their value.
std::string foldedPhrase(const char* text) {
  std::string s;
  for (const Tok& t : tokenize(text)) {
    if (!s.empty()) s += ' ';
    if (t.kind == TokKind::Number) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "#%g", t.num);
      s += buf;
    } else {
      s += t.key;
    }
  }
  return s;
}

TEST(LexiconTables, AccentedPhrasesFoldToTheirPhrase) {
  const Lexicon& lex = lexicon();
  for (size_t r = 0; r < RAW_COUNT; ++r) {
    if (!RAW[r].accented) continue;
    EXPECT_EQ(foldedPhrase(RAW[r].accented), RAW[r].phrase) << "row " << r;
    // Equal counts show that no accented form was dropped for a word-count mismatch, as fixture
    // row 20 was.
    EXPECT_EQ(lex.entries[r].accWords.size(), lex.entries[r].words.size()) << "row " << r;
  }
  for (size_t m = 0; m < MACRO_COUNT; ++m) {
    if (!MACROS[m].accented) continue;
    EXPECT_EQ(foldedPhrase(MACROS[m].accented), MACROS[m].phrase) << "macro " << m;
    EXPECT_EQ(lex.macros[m].accWords.size(), lex.macros[m].words.size()) << "macro " << m;
  }
}

TEST(LexiconTables, WorkedExamples) {
  const Lexicon& lex = lexicon();
  // Fifteen tokens and 12 matched words: "zoom đập" and "theo nhịp" count two each and eight
  // one-word rows one each, while the commas and the "1" after the beat index count nothing.
  Front f = run("zoom đập mạnh theo kick, rung theo nhịp, chớp trắng nhẹ nhịp 1", lex);
  EXPECT_EQ(f.tokens.size(), 15u);
  EXPECT_EQ(show(f, lex, RAW),
            "Act zoom đập@0 | Mod mạnh@2 | Stop theo@3 | Mod kick@4 | ,@5 | Act rung@6 | "
            "Mod theo nhịp@7 | ,@9 | Act chớp@10 | Mod trắng@11 | Mod nhẹ@12 | "
            "BeatIdx nhịp@13 | #1@14");
  EXPECT_EQ(f.program.matchedWords, 12);
  EXPECT_TRUE(f.program.unknown.empty());

  // "nhịp tim" is a macro whose three expansion tokens carry the raw "nhịp", then come the comma
  // and "viền tối"; matched words are 2 + 1 + 2 = 5, counted over expansion tokens.
  f = run("nhịp tim, viền tối", lex);
  ASSERT_EQ(f.tokens.size(), 6u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(f.tokens[k].raw, "nhịp");
  EXPECT_EQ(f.tokens[4].raw, "viền");
  EXPECT_EQ(show(f, lex, RAW), "Act zoom đập@0 | Mod xxheart@2 | ,@3 | Act viền tối@4");
  EXPECT_EQ(f.program.matchedWords, 5);
}

TEST(LexiconTables, MatchingEdgeCases) {
  struct Case {
    const char* prompt;
    const char* items;
  };
  // Each expectation prints the accented form of the winning row, so for example "dung" and "dừng"
  // show that two different rows share one folded key.
  const Case cases[] = {
      // "rơi": the filler after snow-like words, else the step separator "rồi"; marked typing
      // skips the context condition.
      {"tuyết rơi", "Act tuyết@0 | Stop rơi@1"},
      {"tuyet roi", "Act tuyết@0 | Stop rơi@1"},
      {"zoom roi xoay", "Act zoom@0 | Sep rồi@1 | Act xoay@2"},
      {"zoom rơi", "Act zoom@0 | Stop rơi@1"},
      // "nay": a bounce before one of its words or when typed "nảy", else the filler "này".
      {"nay theo nhip", "Act nảy@0 | Mod theo nhịp@1"},
      {"zoom nay", "Act zoom@0 | Stop này@1"},
      {"nảy", "Act nảy@0"},
      {"nháy", "Act nháy@0"},
      {"nhay", "Act nhảy@0"},
      // acconly rows need their marks.
      {"xoáy", "Act xoáy@0"},
      {"xoay", "Act xoay@0"},
      {"tu", "Stop từ@0"},
      {"tư", "Num tư@0"},
      {"tu tu", "Mod từ từ@0"},
      {"đừng", "Neg đừng@0"},
      {"dung", "Stop dung@0"},
      {"dừng", "Act dừng@0"},
      {"tối", "Act tối@0"},
      {"toi", "Stop tôi@0"},
      {"tối lại", "Act tối lại@0"},
      {"sáng", "Act sáng@0"},
      {"sang", "Stop sang@0"},
      {"sang phải", "Mod sang phải@0"},
      // "nhịp": unit after a number, beat index before one, else sync; "theo nhịp" likewise.
      {"2 nhịp", "#2@0 | UnitWord nhịp@1"},
      {"nhịp 2", "BeatIdx nhịp@0 | #2@1"},
      {"nhịp", "Mod nhịp@0"},
      {"theo nhịp 1", "BeatIdx theo nhịp@0 | #1@2"},
      {"zoom theo nhịp", "Act zoom@0 | Mod theo nhịp@1"},
      {"sau 2 nhịp", "Prep sau@0 | #2@1 | UnitWord nhịp@2"},
      {"zoom sau", "Act zoom@0 | Stop sau@1"},
      // Number patterns take only numbers without a unit.
      {"4 chiều", "Mod 4 chiều@0"},
      {"4 chieu", "Mod 4 chiều@0"},
      {"4.0 chieu", "Mod 4 chiều@0"},
      {"4% chieu", "#4@0 | Stop chiều@1"},
      {"bốn chiều", "Mod bốn chiều@0"},
      {"50 %", "#50@0 | UnitWord %@1"},
      {"gấp đôi", "Num gấp đôi@0"},
      {"nhanh gấp đôi", "Mod nhanh gấp đôi@0"},
      // Longest first, ties in row order; separators end phrases.
      {"zoom vao ra", "Act zoom vào ra@0"},
      {"zoom blur", "Act zoom blur@0"},
      {"zoom, dap", "Act zoom@0 | ,@1 | Act đập@2"},
      {"xoay 3d", "Act xoay 3d@0"},
      {"xoay 3d liên tục", "Act xoay 3d liên tục@0"},
      {"xoay quanh", "Act xoay quanh@0"},
      {"hạt", "Act hạt@0"},
      {"hi hat", "Mod hi hat@0"},
      {"open hat", "Mod hat@1"},
      {"to", "Stop to@0"},
      // Words the tokenizer splits never reach their rows or macros.
      {"8ths", "#8@0"},
      {"80s", "#80@0"},
      {"retro", "Act vhs@0 | Mod nhẹ@1"},
      {"nhip tim", "Act zoom đập@0 | Mod xxheart@2"},
      {"zoom 50% rồi xoay 90° > lắc, 2s",
       "Act zoom@0 | #50@1 | Sep rồi@2 | Act xoay@3 | #90@4 | >@5 | Act lắc@6 | ,@7 | #2@8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(run(c.prompt, lexicon()), lexicon(), RAW), c.items) << c.prompt;
  }

  // The winning row carries its whole spec, not only its category.
  const Front f = run("4 chieu", lexicon());
  ASSERT_EQ(f.items.size(), 1u);
  EXPECT_EQ(f.items[0].spec->axis, Axis::Quad);
}

TEST(LexiconTables, UnknownWords) {
  struct Case {
    const char* prompt;
    std::vector<std::string> unknown;
  };
  // Accented typing that matches no row's marks stays unknown, and the 30-byte word is cut to 24
  // bytes.
  const Case cases[] = {
      {"xoày", {"xoày"}},
      {"% zoom", {"%"}},  // a lone "%" at the start is no unit word
      {"8ths 16ths", {"8ths", "16ths"}},
      {"ken burns", {}},
      {"kén burns", {"kén", "burns"}},  // the macro has no accented form
      {"zoom qq ww qq ee rr tt yy uu", {"qq", "ww", "ee", "rr", "tt", "yy"}},
      {"abcdefghijklmnopqrstuvwxyz1234 zoom", {"abcdefghijklmnopqrstuvwx"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.prompt, lexicon()).program.unknown, c.unknown) << c.prompt;
  }
}

TEST(LexiconTables, MacrosExpandWithTheTypedText) {
  // Four macro phrases share one expansion: each gives 13 tokens, and all 13 count as matched.
  for (const char* prompt : {"drop", "the drop", "bùng nổ", "nổ tung"}) {
    const Front f = run(prompt, lexicon());
    ASSERT_EQ(f.tokens.size(), 13u) << prompt;
    EXPECT_EQ(show(f, lexicon(), RAW),
              "Act zoom đập@0 | Mod rất mạnh@2 | Act rung@4 | Mod theo nhịp@5 | "
              "Act tách màu@7 | Mod theo nhịp@9 | Act chớp@11 | Mod xxdownbeat@12")
        << prompt;
    EXPECT_EQ(f.program.matchedWords, 13);
  }
  // The overload without a lexicon: the comma is token 13, and "hit" expands to six tokens with
  // the raw text "hit".
  const std::vector<Tok> t = expandMacros("Drop, hit");
  ASSERT_EQ(t.size(), 13u + 1 + 6);
  for (size_t k = 0; k < 13; ++k) EXPECT_EQ(t[k].raw, "Drop");
  for (size_t k = 14; k < t.size(); ++k) EXPECT_EQ(t[k].raw, "hit");
}

TEST(LexiconTables, LongPromptsAreReadUpTo4000Bytes) {
  std::string prompt;
  for (int k = 0; k < 799; ++k) prompt += "zoom ";
  prompt += "qwertyuiop";
  prompt.resize(5000, 'z');
  Program program;
  const std::vector<Tok> tokens = expandMacros(prompt);
  const std::vector<Item> items = matchPhrases(tokens, program);
  // 800 tokens are 799 "zoom" and the cut word "qwert"; there are 799 items because an unknown
  // word produces none.
  EXPECT_EQ(tokens.size(), 800u);
  EXPECT_EQ(items.size(), 799u);
  EXPECT_EQ(program.unknown, std::vector<std::string>{"qwert"});
}

TEST(LexiconTables, AnyByteStringMatchesWithinTheLimits) {
  static const char* const PIECES[] = {
      "zoom ", "nhịp ", "theo ", "drop ", "rồi ", "4 ", "chieu ", "%", ",", ">", " ", "1/4",
      "\xC3\xA0", "\xCC\x81", "\xE1", "\xC3", "\x80", "\xFF", "qwertyuiopasdfghjklzxcvbnm",
  };
  // A fixed seed makes any failure repeat; a third of the steps add a random byte and the rest a
  // piece, including partial multi-byte sequences.
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> coin(0, 2);
  std::uniform_int_distribution<int> piece(0, std::size(PIECES) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<size_t> shortLen(0, 200);
  for (int n = 0; n < 2000; ++n) {
    // Every 50th prompt is 20000 bytes long, to reach the byte and token caps; the others are up
    // to 200 bytes.
    const size_t length = n % 50 == 0 ? 20000 : shortLen(rng);
    std::string prompt;
    while (prompt.size() < length) {
      if (coin(rng) == 0)
        prompt.push_back(static_cast<char>(byte(rng)));
      else
        prompt += PIECES[piece(rng)];
    }
    Program program;
    const std::vector<Tok> tokens = expandMacros(prompt);
    const std::vector<Item> items = matchPhrases(tokens, program);
    // Limits that must hold whatever the bytes; item token indices must rise strictly and stay
    // inside the token list.
    ASSERT_LE(tokens.size(), MAX_EXPANDED_TOKENS);
    ASSERT_LE(program.unknown.size(), MAX_UNKNOWN_WORDS);
    for (const std::string& word : program.unknown) ASSERT_LE(word.size(), MAX_UNKNOWN_BYTES);
    ASSERT_LE(program.matchedWords, static_cast<int32_t>(tokens.size()));
    int32_t last = -1;
    for (const Item& it : items) {
      ASSERT_GT(it.tok, last);
      ASSERT_LT(it.tok, static_cast<int32_t>(tokens.size()));
      last = it.tok;
    }
  }
}

}  // namespace
}  // namespace knt
