// The kinetra manual page and its bash completion. Both are made from the help texts the tool
// prints and from the tables its options are read with, so neither can fall behind the tool.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace knt {

// One command as `kinetra NAME --help` shows it.
struct CommandHelp {
  std::string name;
  std::string help;
  std::vector<std::string> operands;  // words the command takes in place of a prompt (words' groups)
};

// The words an option takes as its value (--size: 720p, 1080p, ...).
struct OptionWords {
  std::string option;  // without "--"
  std::vector<std::string> words;
};

// The words of an option that depend on how the value of another ends (--codec on the
// extension of --out).
struct WordsByEnding {
  std::string option;     // without "--"
  std::string dependsOn;  // the other option, without "--"
  std::vector<std::string> words;  // when the other option is not given
  std::vector<std::pair<std::string, std::vector<std::string>>> byEnding;  // (".mov", words)
};

// The manual page (roff, section 1) for Kinetra `version`: the tool's help, then each
// command's help, laid out as a manual page.
std::string manualPage(const std::string& toolHelp, const std::vector<CommandHelp>& commands,
                       const std::string& version);

// A bash completion script for kinetra: the commands and the options `toolHelp` names, each
// command's options, the words of the options in `values`, file names for the options whose
// placeholder is FILE or PATH (and for the operand of a command whose usage ends in FILE),
// programs for PROGRAM, and the words of the options in `dependent` by the value of the option
// each depends on (none for an ending not listed). The words hold no white space.
std::string bashCompletion(const std::string& toolHelp, const std::vector<CommandHelp>& commands,
                           const std::vector<OptionWords>& values, const std::vector<WordsByEnding>& dependent);

// The options a help text names ("--lang", "--json", ...), in order of first mention.
std::vector<std::string> optionsNamed(const std::string& help);

}  // namespace knt
