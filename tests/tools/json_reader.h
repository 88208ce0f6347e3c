// A minimal JSON reader for tests: enough to check that the tool's output parses and to read
// its values back.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace knt {

// One struct holds every kind of value, and only the field matching type is filled. Members sit in
// a std::map, so keys come back sorted and a repeated key keeps its last value, because value()
// assigns over it.
struct JsonValue {
  enum Type { Null, Bool, Number, String, Array, Object } type = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // A missing key or a non-object throws instead of returning a default, so a test reading a wrong
  // path fails loudly.
  const JsonValue& operator[](const std::string& key) const {
    auto it = members.find(key);
    if (type != Object || it == members.end()) throw std::runtime_error("no member " + key);
    return it->second;
  }
  const JsonValue& operator[](size_t i) const {
    if (type != Array || i >= items.size()) throw std::runtime_error("no item");
    return items[i];
  }
};

class JsonReader {
 public:
  // Parses a whole document; throws std::runtime_error on any syntax error.
  static JsonValue parse(const std::string& text) {
    JsonReader r(text);
    JsonValue v = r.value();
    // Whitespace after the value is allowed but nothing else, so "1 2" fails at offset 2 with
    // "trailing text".
    r.space();
    if (r.pos_ != text.size()) r.fail("trailing text");
    return v;
  }

 private:
  // The reader keeps only a reference to the text, so the text must outlive it; parse satisfies
  // this because the reader never leaves parse.
  explicit JsonReader(const std::string& text) : s_(text) {}

  // Every syntax error reports the byte offset where reading stopped.
  [[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string(what) + " at " + std::to_string(pos_)); }
  void space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t' || s_[pos_] == '\r')) ++pos_;
  }
  // take skips whitespace before looking, which lets commas, colons and brackets have spaces
  // around them.
  bool take(char c) {
    space();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c)) fail("unexpected character");
  }
  // word does not skip whitespace, because value() has already done so before calling it.
  bool word(const char* w) {
    const std::string ws(w);
    if (s_.compare(pos_, ws.size(), ws) != 0) return false;
    pos_ += ws.size();
    return true;
  }

  std::string string() {
    expect('"');
    std::string out;
    while (true) {
      if (pos_ >= s_.size()) fail("unterminated string");
      const char c = s_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) fail("bad escape");
      const char e = s_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (pos_ + 4 > s_.size()) fail("bad escape");
          const unsigned cp = static_cast<unsigned>(std::strtoul(s_.substr(pos_, 4).c_str(), nullptr, 16));
          pos_ += 4;
          if (cp < 0x80) {
            out += static_cast<char>(cp);
          } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          }
          break;
        }
        default: fail("bad escape");
      }
    }
  }

  // value dispatches on the first non-space character and recurses for nested arrays and objects.
  JsonValue value() {
    space();
    JsonValue v;
    if (pos_ >= s_.size()) fail("unexpected end");
    const char c = s_[pos_];
    if (c == '{') {
      ++pos_;
      v.type = JsonValue::Object;
      // An empty object returns at once. Otherwise pairs repeat while a comma follows, so
      // "{\"a\":1,}" fails because string() then expects a quote.
      if (take('}')) return v;
      do {
        space();
        const std::string key = string();
        expect(':');
        v.members[key] = value();
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      ++pos_;
      v.type = JsonValue::Array;
      if (take(']')) return v;
      do v.items.push_back(value());
      while (take(','));
      expect(']');
    } else if (c == '"') {
      v.type = JsonValue::String;
      v.text = string();
    } else if (word("true")) {
      v.type = JsonValue::Bool;
      v.boolean = true;
    } else if (word("false")) {
      v.type = JsonValue::Bool;
    } else if (word("null")) {
      v.type = JsonValue::Null;
    } else {
      const char* begin = s_.c_str() + pos_;
      char* end = nullptr;
      v.type = JsonValue::Number;
      // strtod reads as many characters as form a number, and pos_ advances by exactly that count.
      // If it reads none, no value starts here.
      v.number = std::strtod(begin, &end);
      if (end == begin) fail("bad value");
      pos_ += static_cast<size_t>(end - begin);
    }
    return v;
  }

  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace knt
