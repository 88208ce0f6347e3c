// Checks inside fuzz targets: a broken expectation prints what broke and aborts, which
// libFuzzer reports as a crash and saves the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace knt {

// The first bytes of an input, printable, for failure messages.
inline std::string shownInput(const std::string& text, size_t limit = 120) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

[[noreturn]] inline void fuzzFail(const std::string& what, const std::string& input) {
  std::fprintf(stderr, "\n*** %s\n*** input: \"%s\"\n", what.c_str(), shownInput(input).c_str());
  std::abort();
}

inline void fuzzCheck(bool ok, const std::string& what, const std::string& input) {
  if (!ok) fuzzFail(what, input);
}

// Fails on the first of a list of violations.
inline void fuzzNone(const std::vector<std::string>& violations, const std::string& what,
                     const std::string& input) {
  if (!violations.empty()) fuzzFail(what + ": " + violations.front(), input);
}

}  // namespace knt
