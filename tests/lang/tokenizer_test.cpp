#include "lang/tokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "lang/fold.h"
#include "lang/parser.h"

namespace knt {
namespace {

// One token as compact text: a word is its key, followed by [accented key] when that differs;
// a number is '#' and its value with a unit suffix (% deg x cnt s) and 'r' for a fraction;
// a separator is "<,>" or "<>>".
std::string show(const Tok& t) {
  switch (t.kind) {
    case TokKind::Sep:
      return std::string("<") + t.sep + ">";
    case TokKind::Number: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "#%.10g", t.num);
      std::string s = buf;
      static const char* const UNITS[] = {"", "x", "%", "deg", "turns", "cnt", "beats", "s"};
      s += UNITS[static_cast<int>(t.unit)];
      if (t.ratio) s += "r";
      return s;
    }
    case TokKind::Word:
      break;
  }
  return t.acc == t.key ? t.key : t.key + "[" + t.acc + "]";
}

std::string show(const std::vector<Tok>& tokens) {
  std::string s;
  for (const Tok& t : tokens) {
    if (!s.empty()) s += ' ';
    s += show(t);
  }
  return s;
}

struct Case {
  const char* input;
  const char* tokens;
};

void expectTokens(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(show(tokenize(c.input)), c.tokens) << "input: " << c.input;
}

TEST(Tokenizer, FoldsCaseAndDiacritics) {
  expectTokens({
      {"ZOOM Vào", "zoom vao[va`o]"},
      {"nhịp nhip NHIP", "nhip[nhi.p] nhip nhip"},
      {"tư từ tu", "tu[tu+] tu[tu+`] tu"},
      {"tối tôi rơi", "toi[to'^i] toi[to^i] roi[ro+i]"},
      {"đập ĐẬP", "dap[d-a.^p] dap[d-a.^p]"},
      {"ç ā Ǖ", "c[c,] a u[u:]"},  // macron has no symbol: "ā" folds to a plain "a"
      {"×", "x"},
  });
}

TEST(Tokenizer, CombiningMarksGiveTheSameKeysAsPrecomposedLetters) {
  expectTokens({
      {"a\xCC\x81", "a[a']"},                         // a + U+0301
      {"a\xCD\x81", "a[a']"},                         // a + U+0341
      {"\xE1\xBA\xA5", "a[a'^]"},                     // ấ precomposed
      {"a\xCC\x82\xCC\x81", "a[a'^]"},                 // a + circumflex + acute
      {"a\xCC\x81\xCC\x82", "a[a'^]"},                 // marks in the other order
      {"\xC3\xA2\xCC\x81", "a[a'^]"},                  // â + acute
      {"\xE1\xBA\xA1\xCC\x82", "a[a.^]"},             // ạ + circumflex gives ậ
      {"nhi\xCC\xA3p", "nhip[nhi.p]"},                // dot below as a combining mark
      {"a\xCC\x84" "b", "a b"},                       // U+0304 has no symbol: it breaks the word
      {"\xCC\x81" "a", "a"},                          // a mark with no letter before it is dropped
  });
  for (const char* s : {"a\xCC\x82\xCC\x81", "\xE1\xBA\xA5"}) {
    EXPECT_EQ(tokenize(s)[0].acc, "a'^");
  }
}

TEST(Tokenizer, SeparatorsBreakClausesAndSteps) {
  expectTokens({
      {"don't", "don t"},
      {"a, b; c", "a <,> b <,> c"},
      {"a! b& c+ d? e\xE3\x80\x82 f\xEF\xBC\x8C g", "a <,> b <,> c <,> d <,> e <,> f <,> g"},
      {"a -> b", "a <>> b"},
      {"a => b", "a <>> b"},
      {"a\xE2\x86\x92" "b", "a <>> b"},  // →
      {"a \xE2\x87\x92 b", "a <>> b"},   // ⇒
      {"a \xE2\x9E\x94 b", "a <>> b"},   // ➔
      {"a \xE2\x9E\xA1 b", "a <>> b"},   // ➡
      {"a | b", "a <>> b"},
      {"a\nb", "a <>> b"},
      {"a\r\nb", "a <>> b"},
      {"a > b", "a <>> b"},
      {"a , , > b", "a <>> b"},
      {"a > , b", "a <>> b"},
      {"a - b", "a b"},          // a dash alone only breaks the word
      {"a=b", "a b"},
      {"a \xE2\x80\x93> b", "a <>> b"},  // en dash + >
      {"..a..", "a"},
      {", a ; b ->", "a <,> b"},
      {"!?,.;|", ""},
      {"", ""},
      {"  \t ", ""},
  });
  const std::vector<Tok> t = tokenize("a , , > b");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].key, ",");  // a merged run keeps its first text but becomes a step break
  EXPECT_EQ(t[1].sep, '>');
  EXPECT_TRUE(t[1].raw.empty());
}

TEST(Tokenizer, NumbersAndGluedUnits) {
  expectTokens({
      {"1.5", "#1.5"},
      {"1,5", "#1.5"},
      {"1. 5", "#1 <,> #5"},
      {"1.2.3", "123[1.2.3]"},
      {"50%", "#50%"},
      {"50 %", "#50 %"},
      {"%", "%"},
      {"5\xE2\x80\xB0", "#5%"},  // ‰
      {"90\xC2\xB0", "#90deg"},
      {"90\xC2\xBA", "#90deg"},
      {"\xC2\xB0", "deg"},
      {"50%abc", "#50% abc"},
      {"3x", "#3x"},
      {"x3", "#3x"},
      {"x1.5", "#1.5x"},
      {"\xC3\x97" "2", "#2x"},  // ×2
      {"3x3", "#3cnt"},
      {"3x 3", "#3x #3"},
      {"x", "x"},
      {"2s", "#2s"},
      {"2sec", "#2s"},
      {"2secs", "#2s"},
      {"2giay", "#2s"},
      {"2gi\xC3\xA2y", "#2s"},
      {"2 gi\xC3\xA2y", "#2 giay[gia^y]"},
      {"1/4", "#0.25r"},
      {"1/16", "#0.0625r"},
      {"1/0", "#1 /0"},
      {"on/off", "on off"},
      {"1 / 4", "#1 #4"},
      {"8ths", "#8 ths"},
      {"16th 3d 2.5d 8bit 1st 32nd 4k 720p 3rd", "16th 3d 2.5d 8bit 1st 32nd 4k 720p 3rd"},
      {"2l\xE1\xBA\xA7n", "#2 lan[la^`n]"},  // 2lần
      {"nh\xE1\xBB\x8Bp" "1", "nhip[nhi.p] #1"},
      {"a1b2", "a1b #2"},
      {"9999999", "#1000000"},
      {"1000000.5", "#1000000"},
      {"007", "#7"},
  });
}

TEST(Tokenizer, RawTextIsTheTextAsTyped) {
  const std::vector<Tok> t = tokenize("ZOOM V\xC3\xA0o, 1,5 2l\xE1\xBA\xA7n 50% a\xCC\x81");
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[0].raw, "ZOOM");
  EXPECT_EQ(t[1].raw, "V\xC3\xA0o");
  EXPECT_EQ(t[2].raw, "");  // separator
  EXPECT_EQ(t[3].raw, "1,5");
  EXPECT_EQ(t[4].raw, "2l\xE1\xBA\xA7n");  // both tokens of one flush carry the same raw text
  EXPECT_EQ(t[5].raw, "2l\xE1\xBA\xA7n");
  EXPECT_EQ(t[6].raw, "50%");
  EXPECT_EQ(t[7].raw, "a\xCC\x81");
  EXPECT_EQ(t[3].key, "#");
  EXPECT_EQ(t[3].acc, "#");
}

// Each token knows where in the text it was read: a section clause is cut from the prompt by
// these spans. An overlong form spans its own bytes, though its raw text is shorter.
TEST(Tokenizer, TokensSpanTheBytesTheyWereReadFrom) {
  const std::string text = "ZOOM V\xC3\xA0o, ; 2l\xE1\xBA\xA7n -> a\xCC\x81 zo\xC1\xAFm: x";
  const std::vector<Tok> t = tokenize(text);
  ASSERT_EQ(t.size(), 9u);
  auto spanned = [&](size_t k) { return text.substr(t[k].begin, t[k].end - t[k].begin); };
  EXPECT_EQ(spanned(0), "ZOOM");
  EXPECT_EQ(spanned(1), "V\xC3\xA0o");
  EXPECT_EQ(spanned(2), ",");  // a run of separators spans its first one
  EXPECT_EQ(spanned(3), "2l\xE1\xBA\xA7n");  // both tokens of one word span all of it
  EXPECT_EQ(spanned(4), "2l\xE1\xBA\xA7n");
  EXPECT_EQ(spanned(5), "->");
  EXPECT_EQ(spanned(6), "a\xCC\x81");  // the combining mark belongs to its letter
  EXPECT_EQ(spanned(7), "zo\xC1\xAFm");
  EXPECT_EQ(spanned(8), "x");
}

TEST(Tokenizer, MalformedUtf8OnlyBreaksWords) {
  expectTokens({
      {"ab\xFF" "cd", "ab cd"},
      {"ab\x80" "cd", "ab cd"},      // stray continuation byte
      {"ab\xC3" "cd", "ab cd"},      // lead byte without continuation: only the lead is dropped
      {"ab\xE1\xBA", "ab"},          // truncated at the end
      {"\xF8\x88\x80\x80\x80" "a", "a"},
      {"a\xED\xA0\x80" "b", "a b"},  // surrogate: decoded, then not a letter
      {"\xF0\x9F\x98\x80zoom\xF0\x9F\x98\x80", "zoom"},  // emoji
  });
}

// What cannot be read is still shown: a word of another script stays a word (of FOREIGN_LETTER
// letters) and is reported as not understood; compatibility forms of letters read as the
// letters; invisible format characters change nothing.
TEST(Tokenizer, ReadsWhatLooksTheSameAndKeepsWhatItCannotRead) {
  expectTokens({
      {"\xD0\xB4\xD0\xB0 zoom", "?? zoom"},                               // "да"
      {"zo\xD0\xBEm", "zo?m"},                                           // Cyrillic "о"
      {"\xEF\xBD\x9A\xEF\xBD\x8F\xEF\xBD\x8F\xEF\xBD\x8D", "zoom"},       // full-width
      {"\xF0\x9D\x90\xB3\xF0\x9D\x90\xA8\xF0\x9D\x90\xA8\xF0\x9D\x90\xA6", "zoom"},  // bold
      {"\xEF\xBC\x92x", "#2x"},                                    // full-width digit
      {"zo\xE2\x80\x8Bom", "zoom"},                                      // zero-width space
      {"\xE2\x80\x8F" "drop\xE2\x80\xAB" ": zoom", "drop zoom"},         // bidirectional marks
      {"zoom\xEF\xB8\x8F", "zoom"},                                      // variation selector
  });
  for (const char* prompt : {"\xD0\xB7\xD1\x83\xD0\xBC \xD0\xBD\xD0\xB0 \xD0\xB1\xD0\xB8\xD1\x82, sway", "sway \xE6\x97\x8B\xE8\xBD\xAC"}) {
    const Program p = parsePrompt(prompt);
    EXPECT_FALSE(p.unknown.empty()) << prompt;
  }
}

// Overlong forms decode like any other sequence, but the raw text (which unknown words are
// reported with) keeps the shortest form, so it is always well-formed UTF-8.
TEST(Tokenizer, OverlongFormsKeepTheRawTextWellFormed) {
  // An overlong 'o' inside a word, an overlong 'à', an overlong '.' between digits.
  const std::vector<Tok> t = tokenize("zo\xC1\xAFm \xE0\x83\xA0" "b 1\xC0\xAE" "5");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].key, "zoom");
  EXPECT_EQ(t[0].raw, "zoom");
  EXPECT_EQ(t[1].key, "ab");
  EXPECT_EQ(t[1].raw, "\xC3\xA0" "b");
  EXPECT_EQ(t[2].num, 1.5);
  EXPECT_EQ(t[2].raw, "1.5");
}

TEST(Tokenizer, ReadingStopsAtTheTokenCap) {
  std::string words;
  for (int k = 0; k < 5000; ++k) words += "a ";
  EXPECT_EQ(tokenize(words).size(), MAX_TOKENS);

  // Each "a1," flushes two tokens and adds a separator: the cap is crossed by the flush at the
  // separator, and the trailing separator is dropped.
  std::string glued;
  for (int k = 0; k < 3000; ++k) glued += "a1,";
  const std::vector<Tok> t = tokenize(glued);
  EXPECT_EQ(t.size(), MAX_TOKENS + 1);
  EXPECT_EQ(t.back().kind, TokKind::Number);
}

TEST(Tokenizer, AccKeyJoinsAccentedKeysOfWordsAndNumbers) {
  EXPECT_EQ(accKey("nh\xE1\xBB\x8Bp tim"), "nhi.p tim");
  EXPECT_EQ(accKey("tim \xC4\x91\xE1\xBA\xADp"), "tim d-a.^p");
  EXPECT_EQ(accKey("4 chi\xE1\xBB\x81u"), "# chie^`u");
  EXPECT_EQ(accKey("a, b > c"), "a b c");
  EXPECT_EQ(accKey(""), "");
}

TEST(Fold, TableHoldsTheLatinLettersSortedWithSortedMarks) {
  ASSERT_EQ(FOLD_COUNT, 1349u);
  for (size_t r = 0; r < FOLD_COUNT; ++r) {
    if (r > 0) {
      EXPECT_LT(FOLD[r - 1].cp, FOLD[r].cp);
    }
    EXPECT_TRUE((FOLD[r].base >= 'a' && FOLD[r].base <= 'z') || (FOLD[r].base >= '0' && FOLD[r].base <= '9'));
    const std::string marks = FOLD[r].marks;
    EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end())) << std::hex << FOLD[r].cp;
  }
  struct Row {
    uint32_t cp;
    char base;
    const char* marks;
  };
  const Row rows[] = {
      {0x1EA5, 'a', "'^"}, {0x1EA7, 'a', "^`"}, {0x1EB7, 'a', "(."}, {0x01A1, 'o', "+"},
      {0x00E7, 'c', ","},  {0x0101, 'a', ""},   {0x0110, 'd', "-"},  {0x0111, 'd', "-"},
      {0x00C0, 'a', "`"},  {0x1EF9, 'y', "~"},  {0x01D6, 'u', ":"},  {0x00C5, 'a', "o"},
      {0x01CE, 'a', "v"},  {0x1EE3, 'o', "+."}, {0x1EA0, 'a', "."},
      // Compatibility forms: full-width, letterlike, circled, mathematical.
      {0xFF3A, 'z', ""},   {0xFF41, 'a', ""},   {0xFF15, '5', ""},   {0x2124, 'z', ""},
      {0x24D0, 'a', ""},   {0x1D433, 'z', ""},  {0x1D7CE, '0', ""},
  };
  for (const Row& row : rows) {
    char base = 0;
    std::string marks;
    ASSERT_TRUE(lookupFold(row.cp, base, marks)) << std::hex << row.cp;
    EXPECT_EQ(base, row.base) << std::hex << row.cp;
    EXPECT_EQ(marks, row.marks) << std::hex << row.cp;
  }
  char base = 0;
  std::string marks;
  for (uint32_t cp : {0x41u, 0xC6u, 0xD7u, 0xDFu, 0x250u, 0x1F00u, 0x0300u})
    EXPECT_FALSE(lookupFold(cp, base, marks)) << std::hex << cp;
}

TEST(Fold, ClassifiesCodePoints) {
  struct Row {
    uint32_t cp;
    CharClass cls;
    char out;
  };
  const Row rows[] = {
      {'Q', CharClass::Letter, 'q'},          {'q', CharClass::Letter, 'q'},
      {0xD7, CharClass::Letter, 'x'},         {0x1EA4, CharClass::Letter, 'a'},
      {'7', CharClass::Digit, '7'},           {0x0301, CharClass::Mark, '\''},
      {0x0340, CharClass::Mark, '`'},         {0x031B, CharClass::Mark, '+'},
      {0x0304, CharClass::Other, 0},          {'%', CharClass::Percent, '%'},
      {0x2030, CharClass::Percent, '%'},      {0xB0, CharClass::Degree, DEGREE_LETTER},
      {0xBA, CharClass::Degree, DEGREE_LETTER}, {'!', CharClass::ClauseBreak, 0},
      {0x3002, CharClass::ClauseBreak, 0},    {0xFF0C, CharClass::ClauseBreak, 0},
      {'\r', CharClass::StepBreak, 0},        {0x21D2, CharClass::StepBreak, 0},
      {'.', CharClass::Dot, 0},               {',', CharClass::Comma, 0},
      {'/', CharClass::Slash, 0},             {0x2014, CharClass::Dash, 0},
      {'>', CharClass::Arrow, 0},             {'=', CharClass::Equals, 0},
      {'\'', CharClass::Other, 0},            {':', CharClass::Other, 0},
      {0xFFFD, CharClass::Other, 0},          {0x0431, CharClass::Foreign, FOREIGN_LETTER},
      {0x200F, CharClass::Format, 0},         {0xFF5A, CharClass::Letter, 'z'},
      {0x1F525, CharClass::Other, 0},
  };
  for (const Row& row : rows) {
    char out = 0;
    std::string marks = "junk";
    EXPECT_EQ(classify(row.cp, out, marks), row.cls) << std::hex << row.cp;
    if (row.out) {
      EXPECT_EQ(out, row.out) << std::hex << row.cp;
    }
    if (row.cp != 0x1EA4) {
      EXPECT_EQ(marks, "") << std::hex << row.cp;
    }
  }
  char out = 0;
  std::string marks;
  classify(0x1EA4, out, marks);
  EXPECT_EQ(marks, "'^");
  EXPECT_EQ(combiningMark(0x0323), '.');
  EXPECT_EQ(combiningMark(0x0304), 0);
}

TEST(Fold, DecodesUtf8) {
  struct Row {
    const char* bytes;
    uint32_t cp;
    size_t len;
  };
  const Row rows[] = {
      {"a", 'a', 1},
      {"\xC3\xA0", 0xE0, 2},
      {"\xE1\xBA\xA5", 0x1EA5, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\x80", 0xFFFD, 1},
      {"\xFF", 0xFFFD, 1},
      {"\xC3", 0xFFFD, 1},
      {"\xC3" "a", 0xFFFD, 1},
      {"\xE1\xBA", 0xFFFD, 1},
      {"\xC0\xAF", 0x2F, 2},  // an overlong form decodes like any other sequence
      {"\xED\xA0\x80", 0xD800, 3},
  };
  for (const Row& row : rows) {
    size_t len = 0;
    EXPECT_EQ(decodeUtf8(row.bytes, 0, len), row.cp) << row.bytes;
    EXPECT_EQ(len, row.len) << row.bytes;
  }
}

TEST(Fold, ToNumReadsDecimalsAndCapsAtOneMillion) {
  const std::string s = "x1.5 .5 9999999 1000000 12.";
  EXPECT_DOUBLE_EQ(toNum(s, 1, 4), 1.5);
  EXPECT_DOUBLE_EQ(toNum(s, 5, 7), 0.5);
  EXPECT_DOUBLE_EQ(toNum(s, 8, 15), 1000000.0);
  EXPECT_DOUBLE_EQ(toNum(s, 16, 23), 1000000.0);
  EXPECT_DOUBLE_EQ(toNum(s, 24, 27), 12.0);
  EXPECT_DOUBLE_EQ(toNum(std::string(400, '9'), 0, 400), 1000000.0);
  EXPECT_DOUBLE_EQ(toNum(".", 0, 1), 1000000.0);  // not a number
}

// Random byte strings, biased towards the bytes the tokenizer cares about.
std::string randomPrompt(std::mt19937& rng, size_t length) {
  static const char* const PIECES[] = {
      "a", "Z", "x", "3", "0", ".", ",", "/", "%", "-", ">", "=", " ", "\n", "|", "!",
      "\xC3\xA0", "\xE1\xBB\x8B", "\xCC\x81", "\xCC\xA3", "\xC2\xB0", "\xE2\x80\xB0",
      "\xC3\x97", "\xE2\x86\x92", "\xC4\x91", "\xF0\x9F\x98\x80", "\xE1", "\xC3", "\x80",
      "\xFF", "\xF8", "\xED\xA0\x80", "\xC0\xAF",
  };
  std::uniform_int_distribution<int> coin(0, 3);
  std::uniform_int_distribution<int> piece(0, sizeof(PIECES) / sizeof(PIECES[0]) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s;
  while (s.size() < length) {
    if (coin(rng) == 0)
      s.push_back(static_cast<char>(byte(rng)));
    else
      s += PIECES[piece(rng)];
  }
  return s;
}

TEST(Tokenizer, AnyByteStringGivesWellFormedTokens) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<size_t> shortLen(0, 64);
  for (int n = 0; n < 3000; ++n) {
    const size_t length = n % 100 == 0 ? 30000 : shortLen(rng);
    const std::string text = randomPrompt(rng, length);
    const std::vector<Tok> tokens = tokenize(text);
    ASSERT_LE(tokens.size(), MAX_TOKENS + 3);
    for (size_t i = 0; i < tokens.size(); ++i) {
      const Tok& t = tokens[i];
      if (t.kind == TokKind::Sep) {
        ASSERT_TRUE(i > 0 && i + 1 < tokens.size()) << "separator at an end";
        ASSERT_NE(tokens[i + 1].kind, TokKind::Sep) << "two separators in a row";
        ASSERT_TRUE(t.sep == ',' || t.sep == '>');
      } else if (t.kind == TokKind::Number) {
        ASSERT_TRUE(std::isfinite(t.num) && t.num >= 0 && t.num <= 1000000.0);
        ASSERT_FALSE(t.raw.empty());
      } else {
        ASSERT_FALSE(t.key.empty());
        ASSERT_FALSE(t.raw.empty());
        // Folded keys are ASCII; the internal letters only survive after a leading number
        // ("1/0" gives the word "/0").
        for (char c : t.key)
          ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '%' ||
                      c == '/' || c == DEGREE_LETTER || c == FOREIGN_LETTER)
              << t.key;
      }
    }
  }
}

}  // namespace
}  // namespace knt
