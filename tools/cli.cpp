#include "tools/cli.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plugin/params.h"

namespace knt {

namespace {

// Decimal notation: an optional sign, digits with an optional fraction, an optional exponent.
// Not hexadecimal ("0x10"), "inf" or "nan", nor surrounding spaces, all of which strtod takes.
bool isDecimal(const std::string& text) {
  size_t i = 0, digits = 0;
  auto skipDigits = [&] {
    const size_t from = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  digits += skipDigits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits += skipDigits();
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (skipDigits() == 0) return false;
  }
  return i == text.size();
}

// Other names an option goes by, and the option they stand for.
const struct {
  const char* alias;
  const char* name;
} ALIASES[] = {{"language", "lang"}};

// "-l", "-x", "--xyz": what a user means as an option, not as a prompt word. A lone "-" and a
// negative number ("-2", "-.5") are words.
bool looksLikeOption(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  const char next = arg[1] == '-' && arg.size() > 2 ? arg[2] : arg[1];
  return std::isalpha(static_cast<unsigned char>(next)) || arg == "--";
}

}  // namespace

namespace {

const struct {
  const char* word;
  Lang lang;
} LANG_WORDS[] = {{"vi", Lang::Vietnamese}, {"en", Lang::English}, {"plain", Lang::VietnamesePlain}};

}  // namespace

Lang parseLang(const std::string& name) {
  for (const auto& l : LANG_WORDS)
    if (name == l.word) return l.lang;
  throw UsageError("--lang must be vi, en or plain, not \"" + name + "\"");
}

std::vector<std::string> langWords() {
  std::vector<std::string> words;
  for (const auto& l : LANG_WORDS) words.push_back(l.word);
  return words;
}

double defaultTempo() { return PARAMS[PARAM_MANUAL_BPM].defaultValue; }

bool parseMultiplier(const std::string& text, double& out) {
  std::string body = text;
  if (!body.empty() && (body.front() == 'x' || body.front() == 'X'))
    body.erase(0, 1);
  else if (!body.empty() && (body.back() == 'x' || body.back() == 'X'))
    body.pop_back();
  const size_t slash = body.find('/');
  double numerator, denominator = 1;
  if (slash == std::string::npos ? !parseNumber(body, numerator)
                                 : !parseNumber(body.substr(0, slash), numerator) ||
                                       !parseNumber(body.substr(slash + 1), denominator) || denominator == 0)
    return false;
  out = numerator / denominator;
  return true;
}

std::string numberText(double v, const char* format) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

bool parseNumber(const std::string& text, double& out) {
  if (!isDecimal(text)) return false;
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  // A number too small for a normal double is still that number, as nearly as a double can
  // hold it (a subnormal or zero); one too large has no double at all.
  if (errno == ERANGE && std::fabs(v) > 1) return false;
  out = v;
  return true;
}

CommandLine::CommandLine(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                         const std::vector<std::string>& flags) {
  auto listed = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || !looksLikeOption(a)) {
      words_.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a[1] != '-') throw UsageError("unknown option " + a + " (a prompt that starts with \"-\" goes after --)");
    std::string name = a.substr(2), value;
    const size_t eq = name.find('=');
    const bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    for (const auto& alias : ALIASES)
      if (name == alias.alias) name = alias.name;
    if (listed(valued, name)) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) throw UsageError("option --" + name + " needs a value");
        value = args[++i];
      }
      values_[name] = value;
    } else if (listed(flags, name) && !inlineValue) {
      flags_[name] = true;
    } else {
      throw UsageError("unknown option " + a + " (a prompt that starts with \"-\" goes after --)");
    }
  }
}

std::string CommandLine::text(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

double CommandLine::number(const std::string& name, double fallback) const {
  auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  double v;
  if (!isDecimal(it->second)) throw UsageError("--" + name + " needs a decimal number, not \"" + it->second + "\"");
  if (!parseNumber(it->second, v)) throw UsageError("--" + name + " is out of range: " + it->second);
  return v;
}

double CommandLine::number(const std::string& name, double fallback, double lo, double hi) const {
  auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  double v;
  if (!isDecimal(it->second)) throw UsageError("--" + name + " needs a decimal number, not \"" + it->second + "\"");
  if (!parseNumber(it->second, v) || v < lo || v > hi)
    throw UsageError("--" + name + " must be from " + numberText(lo) + " to " + numberText(hi) + ", not " + it->second);
  return v;
}

double CommandLine::percent(const std::string& name, double fallback, double lo, double hi) const {
  auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  std::string text = it->second;
  if (!text.empty() && text.back() == '%') text.pop_back();
  double v;
  if (!parseNumber(text, v) || v < lo || v > hi)
    throw UsageError("--" + name + " must be a percentage from " + numberText(lo) + " to " + numberText(hi) +
                     ", not \"" + it->second + "\"");
  return v;
}

long CommandLine::integer(const std::string& name, long fallback, long lo, long hi) const {
  auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  double v;
  if (!parseNumber(it->second, v) || v != std::floor(v) || v < lo || v > hi)
    throw UsageError("--" + name + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", not \"" + it->second + "\"");
  return static_cast<long>(v);
}

std::string CommandLine::prompt() const {
  if (words_.empty()) throw UsageError("missing prompt");
  std::string joined;
  for (const std::string& w : words_) joined += (joined.empty() ? "" : " ") + w;
  return joined;
}

}  // namespace knt
