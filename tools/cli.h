// Command-line parsing for the kinetra tool: "--name value" options, "--flag" switches and
// the prompt words. A usage error is thrown as UsageError and ends the tool with exit code 2.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "describe/describe.h"
#include "media/media_path.h"
#include "plugin/params.h"

namespace knt {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every command reads its options the same way: "--name value", "--name=value" or "--flag";
// "--language" is another name for "--lang"; any other argument that starts with "-" and a
// letter ("-l", "--xyz") that the command does not take is a usage error, which names the
// option meant when one is a slip away ("--jsn": did you mean --json?). So is one that starts
// with a dash that stands for "--" in copied text ("—audio", an en or em dash: did you mean
// --audio?). Everything else is a word (of the prompt, or a file name), and so is every
// argument after "--" (for a word that starts with "-").
class CommandLine {
 public:
  // `valued` lists the options that take a value, `flags` those that do not (without "--");
  // `words` says what the words are, for the usage error: "a prompt", "a file name".
  CommandLine(const std::vector<std::string>& args, const std::vector<std::string>& valued,
              const std::vector<std::string>& flags, const std::string& words = "a prompt");

  bool has(const std::string& name) const { return values_.count(name) != 0; }
  bool flag(const std::string& name) const { return flags_.count(name) != 0; }
  std::string text(const std::string& name, const std::string& fallback) const;
  // Every value an option was given, in order (the others read the last).
  std::vector<std::string> every(const std::string& name) const;
  // A number in decimal notation ("12", "-0.5", "1e-3"); anything else, or one too large for
  // a double, is a usage error.
  double number(const std::string& name, double fallback) const;
  // The same within [lo, hi]; the usage error names the range.
  double number(const std::string& name, double fallback, double lo, double hi) const;
  // A percentage within [lo, hi]: a number, with or without "%" after it ("150", "150%").
  double percent(const std::string& name, double fallback, double lo, double hi) const;
  // A whole number within [lo, hi], in decimal notation.
  long integer(const std::string& name, long fallback, long lo, long hi) const;

  // The prompt words joined with single spaces; a usage error when there are none.
  std::string prompt() const;
  const std::vector<std::string>& words() const { return words_; }

 private:
  std::map<std::string, std::string> values_;
  std::map<std::string, std::vector<std::string>> every_;
  std::map<std::string, bool> flags_;
  std::vector<std::string> words_;
};

// The name of `names` that `typed` is a slip from: one edit away in a short name, two in a
// longer one ("rendr": render), or the first words of `typed` ("start-time": start); "" when
// none is.
std::string nearestName(const std::string& typed, const std::vector<std::string>& names);

// The language a --lang value names: vi, en or plain. Throws UsageError for anything else.
Lang parseLang(const std::string& name);
// The --lang words: vi, en, plain.
std::vector<std::string> langWords();

// The words the option of parameter `p` takes, value by value (the words of its row, else its
// elements in lower case); empty for a number.
std::vector<std::string> optionWords(Param p);

// `text` in lower case (ASCII letters only).
std::string lowerCase(std::string text);

// The words as a sentence lists them: "a, b or c".
std::string wordList(const std::vector<std::string>& words);

// The tempo every command plays at unless told otherwise: the plug-in's own "Manual BPM".
double defaultTempo();

// The language of "AI Read" text in every command unless --lang says otherwise: the default
// of the plug-in's "AI Read Language".
Lang defaultLanguage();
// The --lang word of a language: vi, en or plain.
const char* langWord(Lang lang);

// A speed factor as "2", "x2", "2x", "1/2", "x1/2" or "0.5"; false for anything else.
bool parseMultiplier(const std::string& text, double& out);


// `v` as printf's `format` writes it ("%g": "128", "0.25", "1e+06"), for messages.
std::string numberText(double v, const char* format = "%g");

// A time in seconds as a user reads it, to the hundredth: "78.72 s", "5 s".
std::string secondsText(double seconds);

// Parses a number in decimal notation (no hexadecimal, "inf" or "nan"; one too small for a
// normal double gives the nearest double); false when `text` is not one or is too large.
bool parseNumber(const std::string& text, double& out);

}  // namespace knt
