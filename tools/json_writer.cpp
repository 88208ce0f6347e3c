/*
 * Builds JSON text in one string as calls arrive. Each begin, key and value call first runs
 * beforeValue, which writes the comma and, in pretty mode, a newline indented two spaces per open
 * container. first_ holds one flag per open container, true until that container's first member is
 * written; afterKey_ lets the value after a key skip the separator. Calls must nest: each end
 * closes the last begin, and each key is followed by exactly one value.
 */
#include "tools/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace knt {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is malformed.
size_t utf8Length(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and above would go past
  // U+10FFFF, so they are rejected at the lead byte.
  if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
  else return 0;
  // A sequence cut short by the end of the string counts as malformed.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    // For E2 82 AC, cp starts at 0x2, becomes 0x82 after the second byte and 0x20AC after the
    // third, with n = 3.
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not valid UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

// The fewest digits that read back to v; plain decimals ("120", not "1.2e+02") unless the
// number is very large or very small.
template <typename T>
std::string shortestText(T v, int maxDigits) {
  const double magnitude = std::fabs(static_cast<double>(v));
  const bool plain = magnitude >= 1e-4 && magnitude < 1e15;
  char buf[40];
  // Tries 1, 2, 3 and more significant digits: 120 is "1.2e+02" at two digits, which is skipped as
  // not plain, and "120" at three. Nine digits are enough for any float and seventeen for any
  // double.
  for (int digits = 1; digits <= maxDigits; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (plain && std::strchr(buf, 'e')) continue;
    // The text is cast back to T, so a float is compared at float precision, not double.
    if (static_cast<T>(std::strtod(buf, nullptr)) == v) break;
  }
  return buf;
}

}  // namespace

void appendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t n = utf8Length(text, i);
    // Each malformed byte gives its own U+FFFD, and the scan resumes at the very next byte.
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    // Valid multi-byte characters go out raw, since JSON allows UTF-8 text.
    if (n > 1) {
      out.append(text, i, n);
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
    i += n;
  }
  out += '"';
}

void JsonWriter::newline() {
  if (!pretty_) return;
  out_ += '\n';
  out_.append(2 * first_.size(), ' ');
}

// After a key, the value follows on the same line with no comma. With no container open, nothing
// is written. Otherwise a comma goes before every member but the first.
void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (first_.empty()) return;
  if (!first_.back()) out_ += ',';
  first_.back() = false;
  newline();
}

JsonWriter& JsonWriter::beginObject() {
  beforeValue();
  out_ += '{';
  first_.push_back(true);
  return *this;
}

// An empty container closes right after its opening bracket, as "{}", with no newline.
void JsonWriter::close(char bracket) {
  const bool empty = first_.back();
  first_.pop_back();
  if (!empty) newline();
  out_ += bracket;
}

JsonWriter& JsonWriter::endObject() {
  close('}');
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  beforeValue();
  out_ += '[';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(const char* name) {
  beforeValue();
  appendJsonString(out_, name);
  out_ += pretty_ ? ": " : ":";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(const std::string& text) {
  beforeValue();
  appendJsonString(out_, text);
  return *this;
}

JsonWriter& JsonWriter::value(bool b) {
  beforeValue();
  out_ += b ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::value(int64_t n) {
  beforeValue();
  out_ += std::to_string(n);
  return *this;
}

JsonWriter& JsonWriter::value(float f) {
  beforeValue();
  out_ += std::isfinite(f) ? shortestText(f, 9) : "null";
  return *this;
}

JsonWriter& JsonWriter::value(double d) {
  beforeValue();
  out_ += std::isfinite(d) ? shortestText(d, 17) : "null";
  return *this;
}

// beginArray runs with the caller's setting, so the array starts where any pretty value would. Its
// members and the closing bracket are written with pretty_ off, giving "[1,2.5,3]".
JsonWriter& JsonWriter::floats(const float* values, int count) {
  beginArray();
  const bool wasPretty = pretty_;
  pretty_ = false;  // short arrays of numbers stay on one line
  for (int i = 0; i < count; ++i) value(values[i]);
  close(']');
  pretty_ = wasPretty;
  return *this;
}

}  // namespace knt
