// A small streaming JSON writer: objects, arrays, strings, numbers that read back exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace knt {

class JsonWriter {
 public:
  explicit JsonWriter(bool pretty = true) : pretty_(pretty) {}

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // Key of the next member of the current object.
  JsonWriter& key(const char* name);

  // Text as a JSON string; invalid UTF-8 becomes U+FFFD, so the output is always valid.
  JsonWriter& value(const std::string& text);
  JsonWriter& value(const char* text) { return value(std::string(text ? text : "")); }
  JsonWriter& value(bool b);
  JsonWriter& value(int64_t n);
  JsonWriter& value(int n) { return value(static_cast<int64_t>(n)); }
  JsonWriter& value(unsigned n) { return value(static_cast<int64_t>(n)); }
  // Shortest text that reads back to the same float (or double); null when not finite.
  JsonWriter& value(float f);
  JsonWriter& value(double d);
  JsonWriter& floats(const float* values, int count);

  const std::string& str() const { return out_; }

 private:
  void beforeValue();
  void newline();
  void close(char bracket);

  std::string out_;
  std::vector<bool> first_;  // per open container: no member written yet
  bool pretty_;
  bool afterKey_ = false;
};

// Appends `text` to `out` as a quoted JSON string.
void appendJsonString(std::string& out, const std::string& text);

}  // namespace knt
