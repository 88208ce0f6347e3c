// The kinetra manual page and its bash completion. Both are made from the help texts the tool
// prints and from the tables its options are read with, so neither can fall behind the tool.
#pragma once

#include <string>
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

// The manual page (roff, section 1) for Kinetra `version`: the tool's help, then each
// command's help, laid out as a manual page.
std::string manualPage(const std::string& toolHelp, const std::vector<CommandHelp>& commands,
                       const std::string& version);

// A bash completion script for kinetra: the commands and the options `toolHelp` names, each
// command's options, the words of the options in `values`, file names for the options whose
// placeholder is FILE or PATH (and for the operand of a command whose usage ends in FILE),
// programs for PROGRAM. The words hold no white space.
std::string bashCompletion(const std::string& toolHelp, const std::vector<CommandHelp>& commands,
                           const std::vector<OptionWords>& values);

// The options a help text names ("--lang", "--json", ...), in order of first mention.
std::vector<std::string> optionsNamed(const std::string& help);

}  // namespace knt
