#include "tools/cli.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace knt {

bool parseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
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
    if (optionsEnded || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      words_.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = a.substr(2), value;
    const size_t eq = name.find('=');
    const bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (listed(valued, name)) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) throw UsageError("option --" + name + " needs a value");
        value = args[++i];
      }
      values_[name] = value;
    } else if (listed(flags, name) && !inlineValue) {
      flags_[name] = true;
    } else {
      throw UsageError("unknown option " + a);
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
  if (!parseNumber(it->second, v)) throw UsageError("--" + name + " needs a number, not \"" + it->second + "\"");
  return v;
}

long CommandLine::integer(const std::string& name, long fallback, long lo, long hi) const {
  const double v = number(name, static_cast<double>(fallback));
  if (v != std::floor(v) || v < lo || v > hi)
    throw UsageError("--" + name + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<long>(v);
}

std::string CommandLine::prompt() const {
  if (words_.empty()) throw UsageError("missing prompt");
  std::string joined;
  for (const std::string& w : words_) joined += (joined.empty() ? "" : " ") + w;
  return joined;
}

}  // namespace knt
