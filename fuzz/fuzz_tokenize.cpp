// Fuzz target: the tokenizer on any byte sequence. Checks the shape of the token list.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "lang/fold.h"
#include "lang/tokenizer.h"
#include "tests/support/utf8.h"

using namespace knt;

namespace {

// Folded keys are lower-case ASCII letters and digits, with the number marks ('.', '/', '%'
// and the degree letter) a word may keep after its numeric prefix ("1/0" gives 1 and "/0").
bool asciiKey(const std::string& key) {
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '/' || c == '%' ||
          c == DEGREE_LETTER))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<Tok> tokens = tokenize(text);

  // Reading stops at the cap; the word being flushed when it is reached may add one more.
  fuzzCheck(tokens.size() <= MAX_TOKENS + 1, "more tokens than the limit", text);
  if (!tokens.empty()) {
    fuzzCheck(tokens.front().kind != TokKind::Sep, "separator first", text);
    fuzzCheck(tokens.back().kind != TokKind::Sep, "separator last", text);
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Tok& t = tokens[i];
    const std::string at = "token " + std::to_string(i) + ": ";
    switch (t.kind) {
      case TokKind::Sep:
        fuzzCheck(t.sep == ',' || t.sep == '>', at + "separator character", text);
        fuzzCheck(t.raw.empty(), at + "separator with raw text", text);
        fuzzCheck(i == 0 || tokens[i - 1].kind != TokKind::Sep, at + "two separators in a row", text);
        break;
      case TokKind::Number:
        fuzzCheck(t.key == "#" && t.acc == "#", at + "number key", text);
        fuzzCheck(std::isfinite(t.num) && t.num >= 0, at + "number " + std::to_string(t.num), text);
        fuzzCheck(t.unit <= Unit::Seconds, at + "unit", text);
        fuzzCheck(!t.raw.empty(), at + "number without raw text", text);
        fuzzCheck(validUtf8(t.raw), at + "malformed raw text", text);
        break;
      case TokKind::Word:
        fuzzCheck(!t.key.empty() && !t.acc.empty(), at + "empty word", text);
        fuzzCheck(asciiKey(t.key), at + "key \"" + shownInput(t.key) + "\"", text);
        fuzzCheck(!t.raw.empty(), at + "word without raw text", text);
        fuzzCheck(validUtf8(t.raw), at + "malformed raw text", text);
        break;
      default:
        fuzzFail(at + "kind", text);
    }
    fuzzCheck(t.raw.size() <= text.size(), at + "raw text longer than the prompt", text);
  }
  // The same text always reads the same way.
  const std::vector<Tok> again = tokenize(text);
  fuzzCheck(again.size() == tokens.size(), "a second reading differs", text);
  for (size_t i = 0; i < tokens.size(); ++i)
    fuzzCheck(again[i].key == tokens[i].key && again[i].raw == tokens[i].raw &&
                  (again[i].num == tokens[i].num), "a second reading differs", text);
  accKey(text);
  return 0;
}
