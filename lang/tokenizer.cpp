#include "lang/tokenizer.h"

#include <algorithm>

#include "lang/decimal.h"
#include "lang/fold.h"

namespace knt {

uint32_t decodeUtf8(const std::string& s, size_t pos, size_t& len) {
  const unsigned char lead = static_cast<unsigned char>(s[pos]);
  len = 1;
  if (lead < 0x80) return lead;
  size_t need;
  uint32_t cp;
  if (lead >= 0xC0 && lead <= 0xDF) {
    need = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    cp = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    need = 4;
    cp = lead & 0x07u;
  } else {
    return 0xFFFD;  // a continuation byte or 0xF8..0xFF where a lead byte belongs
  }
  if (s.size() - pos < need) return 0xFFFD;
  for (size_t k = 1; k < need; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[pos + k]);
    if ((b & 0xC0u) != 0x80u) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  len = need;
  return cp;
}

std::string truncateUtf8(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
  return text.substr(0, end);
}

char combiningMark(uint32_t cp) {
  switch (cp) {
    case 0x0300: case 0x0340: return '`';
    case 0x0301: case 0x0341: return '\'';
    case 0x0302: return '^';
    case 0x0303: return '~';
    case 0x0306: return '(';
    case 0x0308: return ':';
    case 0x0309: return '?';
    case 0x030A: return 'o';
    case 0x030C: return 'v';
    case 0x031B: return '+';
    case 0x0323: return '.';
    case 0x0327: return ',';
    default: return 0;
  }
}

bool lookupFold(uint32_t cp, char& base, std::string& marks) {
  const FoldRow* end = FOLD + FOLD_COUNT;
  const FoldRow* row = std::lower_bound(FOLD, end, cp,
                                        [](const FoldRow& r, uint32_t c) { return r.cp < c; });
  if (row == end || row->cp != cp) return false;
  base = row->base;
  marks = row->marks;
  return true;
}

// A letter of another script (Greek, Cyrillic, CJK, Thai...): a code point from U+0370 on that
// is not punctuation, a symbol, an emoji, a private-use or special character. The tokenizer
// cannot read it, but keeps it in a word so that the word is reported as not understood.
bool foreignLetter(uint32_t cp) {
  if (cp < 0x0370 || cp == 0xFFFD) return false;
  if (cp >= 0x2000 && cp <= 0x2BFF) return false;    // punctuation, symbols, arrows, shapes
  if (cp >= 0x3000 && cp <= 0x303F) return false;    // CJK punctuation
  if (cp >= 0xD800 && cp <= 0xF8FF) return false;    // surrogates, private use
  if (cp >= 0xFE00 && cp <= 0xFE6F) return false;    // variation selectors, small forms
  if (cp >= 0xFF00 && cp <= 0xFFFF) return false;    // full-width punctuation, specials
  if (cp >= 0x1F000 && cp <= 0x1FAFF) return false;  // emoji and pictographs
  return cp < 0xE0000;                               // tags and private planes
}

CharClass classify(uint32_t cp, char& out, std::string& marks) {
  marks.clear();
  out = 0;
  if (cp >= 'A' && cp <= 'Z') {
    out = static_cast<char>(cp - 'A' + 'a');
    return CharClass::Letter;
  }
  if (cp >= 'a' && cp <= 'z') {
    out = static_cast<char>(cp);
    return CharClass::Letter;
  }
  if (cp >= '0' && cp <= '9') {
    out = static_cast<char>(cp);
    return CharClass::Digit;
  }
  switch (cp) {
    case 0x00BA: case 0x00B0: out = DEGREE_LETTER; return CharClass::Degree;
    case 0x2030: case '%': out = '%'; return CharClass::Percent;
    case 0x00D7: out = 'x'; return CharClass::Letter;  // multiplication sign, as in "×2"
    default: break;
  }
  if (const char symbol = combiningMark(cp)) {
    out = symbol;
    return CharClass::Mark;
  }
  if (lookupFold(cp, out, marks)) return out >= '0' && out <= '9' ? CharClass::Digit : CharClass::Letter;
  // Invisible format characters change nothing a reader sees: bidirectional marks and
  // embeddings, zero-width spaces and joiners, the soft hyphen, the byte-order mark, variation
  // selectors.
  if (cp == 0x00AD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
      (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF || (cp >= 0xFE00 && cp <= 0xFE0F))
    return CharClass::Format;
  if (foreignLetter(cp)) {
    out = FOREIGN_LETTER;
    return CharClass::Foreign;
  }
  switch (cp) {
    case '!': case '&': case '+': case ';': case '?': case 0x3002: case 0xFF0C:
      return CharClass::ClauseBreak;
    case '\n': case '\r': case '|': case 0x2192: case 0x21D2: case 0x2794: case 0x27A1:
      return CharClass::StepBreak;
    case '.': return CharClass::Dot;
    case ',': return CharClass::Comma;
    case '/': return CharClass::Slash;
    case '-': case 0x2013: case 0x2014: return CharClass::Dash;
    case '>': return CharClass::Arrow;
    case '=': return CharClass::Equals;
    default: return CharClass::Other;
  }
}

double toNum(const std::string& s, size_t begin, size_t end) {
  constexpr double kMax = 1000000.0;
  double value = 0;
  const char* first = s.data() + begin;
  if (readDecimal(first, s.data() + end, value) == first || !(value <= kMax)) return kMax;
  return value;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Writes the shortest UTF-8 form of `cp` (at most 0x1FFFFF) into `out`; returns its length.
size_t encodeShortest(uint32_t cp, char out[4]) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

bool allDigits(const std::string& s, size_t begin) {
  if (begin >= s.size()) return false;
  for (size_t k = begin; k < s.size(); ++k)
    if (!isDigit(s[k])) return false;
  return true;
}

// One letter of the word being read: a folded character and the marks typed on it, in the
// order they came.
struct Letter {
  char ch;
  std::string marks;
};

// Bytes [begin, end) of the text.
struct Span {
  uint32_t begin = 0;
  uint32_t end = 0;
};

// Working state of one tokenize call.
class Reader {
 public:
  explicit Reader(std::vector<Tok>& out) : tokens_(out) {}

  // `span` is where the character lies in the text: the word's tokens cover the span of all
  // its characters.
  void addLetter(char ch, const std::string& marks, const char* bytes, size_t len, Span span) {
    letters_.push_back(Letter{ch, marks});
    raw_.append(bytes, len);
    extend(span);
  }
  void addMark(char symbol, const char* bytes, size_t len, Span span) {
    if (!letters_.empty()) letters_.back().marks.push_back(symbol);
    raw_.append(bytes, len);
    extend(span);
  }
  bool lastIsDigit() const { return !letters_.empty() && isDigit(letters_.back().ch); }

  // A clause break (',') or step break ('>'). Runs of separators merge into one token, which
  // is a step break when any of them was.
  void separator(char c, Span span) {
    flush();
    if (tokens_.empty() || tokens_.back().kind != TokKind::Sep) {
      Tok t;
      t.kind = TokKind::Sep;
      t.key.assign(1, c);
      t.acc.assign(1, c);
      t.sep = c;
      t.begin = span.begin;
      t.end = span.end;
      tokens_.push_back(std::move(t));
    } else if (c == '>') {
      tokens_.back().sep = '>';
    }
  }

  void flush();

  // Drops the separators at both ends of the list.
  void trim() {
    if (!tokens_.empty() && tokens_.back().kind == TokKind::Sep) tokens_.pop_back();
    if (!tokens_.empty() && tokens_.front().kind == TokKind::Sep) tokens_.erase(tokens_.begin());
  }

 private:
  void pushWord(std::string key, std::string acc) {
    Tok t;
    t.kind = TokKind::Word;
    t.key = std::move(key);
    t.acc = std::move(acc);
    t.raw = raw_;
    t.begin = span_.begin;
    t.end = span_.end;
    tokens_.push_back(std::move(t));
  }
  void pushNum(double value, Unit unit, bool ratio = false) {
    Tok t;
    t.kind = TokKind::Number;
    t.key = "#";
    t.acc = "#";
    t.raw = raw_;
    t.num = value;
    t.unit = unit;
    t.ratio = ratio;
    t.begin = span_.begin;
    t.end = span_.end;
    tokens_.push_back(std::move(t));
  }
  void emitWord(std::string& key, std::string& acc);
  void extend(Span span) {
    if (span_.end == 0) span_.begin = span.begin;
    span_.end = span.end;
  }

  std::vector<Tok>& tokens_;
  std::vector<Letter> letters_;
  std::string raw_;
  Span span_;  // of the pending word; end 0 when none is pending
};

// A plain number: digits with at most one '.', which is followed by a digit (".5" counts).
bool plainNumber(const std::string& k, size_t begin, size_t end) {
  if (begin >= end) return false;
  bool digit = false;
  int dots = 0;
  for (size_t p = begin; p < end; ++p) {
    if (isDigit(k[p])) {
      digit = true;
    } else if (k[p] == '.') {
      if (++dots > 1 || p + 1 >= end || !isDigit(k[p + 1])) return false;
    } else {
      return false;
    }
  }
  return digit;
}

// A numeric prefix k[0, m): as a plain number, except that it may end with its '.'.
bool validPrefix(const std::string& k, size_t m) {
  bool digit = false;
  int dots = 0;
  for (size_t p = 0; p < m; ++p) {
    if (isDigit(k[p])) {
      digit = true;
    } else {
      if (++dots > 1) return false;
      if (p + 1 < m && !isDigit(k[p + 1])) return false;
    }
  }
  return digit;
}

void Reader::flush() {
  if (letters_.empty()) {
    raw_.clear();
    span_ = Span();
    return;
  }
  std::string k, a;
  for (Letter& l : letters_) {
    k.push_back(l.ch);
    a.push_back(l.ch);
    std::sort(l.marks.begin(), l.marks.end());
    a += l.marks;
  }
  while (!k.empty() && k.back() == '.') {
    k.pop_back();
    if (!a.empty()) a.pop_back();
  }
  if (!k.empty()) emitWord(k, a);
  letters_.clear();
  raw_.clear();
  span_ = Span();
}

void Reader::emitWord(std::string& k, std::string& a) {
  const size_t n = k.size();
  if (plainNumber(k, 0, n)) {
    pushNum(toNum(k, 0, n), Unit::None);
    return;
  }
  size_t m = 0;
  while (m < n && (isDigit(k[m]) || k[m] == '.')) ++m;

  if (m > 0 && validPrefix(k, m)) {
    const std::string s = k.substr(m);
    const double v = toNum(k, 0, m);
    if (s.size() == 1 && s[0] == DEGREE_LETTER) return pushNum(v, Unit::Deg);
    if (s == "%") return pushNum(v, Unit::Pct);
    if (s == "x") return pushNum(v, Unit::Factor);
    if (s == "s" || s == "sec" || s == "secs" || s == "giay") return pushNum(v, Unit::Seconds);
    if (s.size() >= 2 && s[0] == 'x' && allDigits(s, 1)) return pushNum(v, Unit::Count);
    if (s.size() >= 2 && s[0] == '/' && allDigits(s, 1)) {
      const double d = toNum(s, 1, s.size());
      if (d > 0) return pushNum(v / d, Unit::None, true);
    }
    static const char* const WORD_SUFFIXES[] = {"d", "bit", "th", "st", "nd", "rd", "s", "k", "p"};
    for (const char* suffix : WORD_SUFFIXES)
      if (s == suffix) return pushWord(k, a);  // "3d", "8bit", "16th", "4k" stay words
    pushNum(v, Unit::None);
    pushWord(s, a.substr(std::min(m, a.size())));
    return;
  }

  if (n >= 2 && k[0] == 'x' && plainNumber(k, 1, n)) return pushNum(toNum(k, 1, n), Unit::Factor);

  size_t t = 0;
  while (t < n && isDigit(k[n - 1 - t])) ++t;
  const bool hasSign = k.find_first_of(std::string("%./") + DEGREE_LETTER) != std::string::npos;
  if (t > 0 && !hasSign) {
    // A word with digits glued to its end: "nhịp1" is the word "nhip" and the number 1.
    pushWord(k.substr(0, n - t), a.substr(0, a.size() - std::min(t, a.size())));
    pushNum(toNum(k, n - t, n), Unit::None);
    return;
  }
  if (k == "%") return pushWord("%", "%");
  if (n == 1 && k[0] == DEGREE_LETTER) return pushWord("deg", "deg");
  std::string w, v;
  for (char c : k)
    if (c != '%' && c != '.' && c != '/' && c != DEGREE_LETTER) w.push_back(c);
  for (char c : a)  // '.' stays: in the accented key it is also the dot-below mark
    if (c != '%' && c != '/' && c != DEGREE_LETTER) v.push_back(c);
  if (w.empty()) return;
  if (v.empty()) v = w;
  pushWord(std::move(w), std::move(v));
}

// Walks a text one code point at a time and hands each to the reader by its class.
class Scanner {
 public:
  Scanner(const std::string& text, Reader& reader) : text_(text), reader_(reader) {}

  bool done() const { return pos_ >= text_.size(); }
  // Reads the code point at the current position and moves past it.
  void step();

 private:
  // Hands the current code point, `len` bytes of text kept as `raw`, to the reader; a
  // two-character arrow ("->", "=>") adds its second byte to `len`.
  void take(CharClass cls, const char* raw, size_t rawLen, size_t& len);
  // Class of the code point after the current one, which is `len` bytes long.
  CharClass nextClass(size_t len);

  const std::string& text_;
  Reader& reader_;
  size_t pos_ = 0;
  char out_ = 0;
  std::string marks_;
  std::string nextMarks_;
};

void Scanner::step() {
  size_t len = 0;
  const uint32_t cp = decodeUtf8(text_, pos_, len);
  // The raw text is what unknown words are reported with, so it stays well-formed UTF-8: an
  // overlong form is decoded like any other sequence but kept as the code point's own bytes.
  const char* raw = text_.data() + pos_;
  char shortest[4];
  size_t rawLen = len;
  if (len > 1) {
    const size_t n = encodeShortest(cp, shortest);
    if (n < len) {
      raw = shortest;
      rawLen = n;
    }
  }
  take(classify(cp, out_, marks_), raw, rawLen, len);
  pos_ += len;
}

void Scanner::take(CharClass cls, const char* raw, size_t rawLen, size_t& len) {
  const Span span{static_cast<uint32_t>(pos_), static_cast<uint32_t>(pos_ + len)};
  switch (cls) {
    case CharClass::Letter:
    case CharClass::Digit:
      reader_.addLetter(out_, marks_, raw, rawLen, span);
      break;
    case CharClass::Mark:
      reader_.addMark(out_, raw, rawLen, span);
      break;
    case CharClass::ClauseBreak:
      reader_.separator(',', span);
      break;
    case CharClass::StepBreak:
    case CharClass::Arrow:
      reader_.separator('>', span);
      break;
    case CharClass::Dot:
    case CharClass::Comma:
      // Between digits a dot or a comma is a decimal point ("1,5" is 1.5).
      if (reader_.lastIsDigit() && nextClass(len) == CharClass::Digit)
        reader_.addLetter('.', std::string(), raw, rawLen, span);
      else
        reader_.separator(',', span);
      break;
    case CharClass::Slash:
      if (reader_.lastIsDigit() && nextClass(len) == CharClass::Digit)
        reader_.addLetter('/', std::string(), raw, rawLen, span);
      else
        reader_.flush();
      break;
    case CharClass::Percent:
    case CharClass::Degree:
      reader_.addLetter(out_, std::string(), raw, rawLen, span);
      reader_.flush();
      break;
    case CharClass::Dash:
    case CharClass::Equals:
      if (nextClass(len) == CharClass::Arrow) {  // "->" and "=>" are step breaks
        reader_.separator('>', Span{span.begin, span.end + 1});
        len += 1;
      } else {
        reader_.flush();
      }
      break;
    case CharClass::Foreign:
      reader_.addLetter(out_, std::string(), raw, rawLen, span);
      break;
    case CharClass::Format:
      break;
    case CharClass::Other:
      reader_.flush();
      break;
  }
}

CharClass Scanner::nextClass(size_t len) {
  if (pos_ + len >= text_.size()) return CharClass::Other;
  size_t nextLen = 0;
  char nextOut = 0;
  return classify(decodeUtf8(text_, pos_ + len, nextLen), nextOut, nextMarks_);
}

}  // namespace

std::vector<Tok> tokenize(const std::string& text) {
  std::vector<Tok> tokens;
  // A token takes at least one byte of text (separators and spaces between words more), so
  // this holds the tokens without the vector growing (and copying itself) step by step.
  tokens.reserve(std::min(text.size() + 1, MAX_TOKENS));
  Reader reader(tokens);
  Scanner scanner(text, reader);
  while (!scanner.done() && tokens.size() < MAX_TOKENS) scanner.step();
  reader.flush();
  reader.trim();
  return tokens;
}

std::string accKey(const std::string& text) {
  std::string out;
  for (const Tok& t : tokenize(text)) {
    if (t.kind == TokKind::Sep) continue;
    if (!out.empty()) out.push_back(' ');
    out += t.acc;
  }
  return out;
}

}  // namespace knt
