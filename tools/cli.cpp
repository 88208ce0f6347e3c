#include "tools/cli.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// Characters that stand for "-" in text copied from a chat or a document, which turns "--" into
// a dash: the hyphen, non-breaking hyphen, figure dash, en dash, em dash, horizontal bar, minus
// sign, small and full-width hyphen-minus (UTF-8).
const char* const DASH_LOOKALIKES[] = {"\u2010", "\u2011", "\u2012", "\u2013", "\u2014",
                                       "\u2015", "\u2212", "\ufe63", "\uff0d"};

// The bytes of the dashes `arg` starts with, "-" or look-alikes (each of three bytes, so two
// bytes of dashes are "--").
size_t leadingDashes(const std::string& arg) {
  size_t i = 0;
  for (bool more = true; more;) {
    more = i < arg.size() && arg[i] == '-';
    if (more) {
      ++i;
      continue;
    }
    for (const char* dash : DASH_LOOKALIKES)
      if (arg.compare(i, std::strlen(dash), dash) == 0) {
        i += std::strlen(dash);
        more = true;
        break;
      }
  }
  return i;
}

// "-l", "-x", "--xyz", and "—xyz" (a dash that stands for "--"): what a user means as an
// option, not as a prompt word. A lone "-" and a negative number ("-2", "-.5") are words.
bool looksLikeOption(const std::string& arg) {
  if (arg == "--") return true;
  const size_t dashes = leadingDashes(arg);
  return dashes > 0 && dashes < arg.size() && std::isalpha(static_cast<unsigned char>(arg[dashes]));
}

// The number of single-letter edits (insert, delete, replace, swap two neighbours) that
// turn `a` into `b`.
size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The usage error for the unknown option `arg`: the option it is a slip from, when there is
// one, else how to give a word that starts with "-".
UsageError unknownOption(const std::string& arg, const std::vector<std::string>& known, const std::string& words) {
  const std::string name = arg.substr(leadingDashes(arg));
  const std::string nearest = nearestName(name.substr(0, name.find('=')), known);
  if (!nearest.empty()) return UsageError("unknown option " + arg + " (did you mean --" + nearest + "?)");
  return UsageError("unknown option " + arg + " (" + words + " that starts with \"-\" goes after --)");
}

}  // namespace

std::string nearestName(const std::string& typed, const std::vector<std::string>& names) {
  std::string nearest;
  size_t best = typed.size() >= 5 ? 3 : 2;
  for (const std::string& name : names) {
    const size_t distance = editDistance(typed, name);
    if (distance < best) {
      best = distance;
      nearest = name;
    }
  }
  if (!nearest.empty()) return nearest;
  // A name with more words than the real one: "start-time" for "start".
  for (const std::string& name : names)
    if (typed.compare(0, name.size() + 1, name + "-") == 0 && name.size() > nearest.size()) nearest = name;
  return nearest;
}

Lang parseLang(const std::string& name) {
  const std::vector<std::string> words = optionWords(PARAM_LANGUAGE);
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == name) return AI_READ_LANGUAGES[i];
  throw UsageError("--lang must be " + wordList(words) + ", not \"" + name + "\"");
}

std::vector<std::string> optionWords(Param p) {
  const ParamDef& def = PARAMS[p];
  std::vector<std::string> words;
  for (uint32_t e = 0; e < MAX_ELEMENTS && def.option.words[e]; ++e) words.push_back(def.option.words[e]);
  if (words.empty())
    for (uint32_t e = 0; e < elementCount(def); ++e) words.push_back(lowerCase(def.elements[e]));
  return words;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string wordList(const std::vector<std::string>& words) {
  std::string list;
  for (size_t i = 0; i < words.size(); ++i) list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return list;
}

std::vector<std::string> langWords() { return optionWords(PARAM_LANGUAGE); }

double defaultTempo() { return PARAMS[PARAM_MANUAL_BPM].defaultValue; }

Lang defaultLanguage() { return aiReadLanguage(PARAMS[PARAM_LANGUAGE].defaultValue); }

const char* langWord(Lang lang) { return PARAMS[PARAM_LANGUAGE].option.words[size_t(aiReadLanguageValue(lang))]; }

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

std::string secondsText(double seconds) {
  std::string text = numberText(seconds, "%.2f");
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text + " s";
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
                         const std::vector<std::string>& flags, const std::string& words) {
  auto listed = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  std::vector<std::string> known = valued;
  known.insert(known.end(), flags.begin(), flags.end());
  known.push_back("help");
  for (const auto& alias : ALIASES)
    if (listed(known, alias.name)) known.push_back(alias.alias);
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
    if (leadingDashes(a) != 2) throw unknownOption(a, known, words);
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
      every_[name].push_back(value);
    } else if (listed(flags, name)) {
      if (inlineValue) throw UsageError("option --" + name + " takes no value");
      flags_[name] = true;
    } else {
      throw unknownOption(a, known, words);
    }
  }
}

std::string CommandLine::text(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

std::vector<std::string> CommandLine::every(const std::string& name) const {
  auto it = every_.find(name);
  return it == every_.end() ? std::vector<std::string>() : it->second;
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
