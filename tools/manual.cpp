#include "tools/manual.h"

#include <cctype>
#include <sstream>

namespace knt {
namespace {

// How the help texts are laid out, which is what the page is made from:
//   "Usage: kinetra ..."  the usage, continued on lines indented by four or more
//   "  TERM  what it is"  an item (an option with its placeholder, or a command), two spaces in,
//                         its text after a gap of two or more spaces and continued on lines
//                         indented by four or more
//   "  kinetra ..."       an example: two spaces in, no gap
//   anything else         prose; a blank line ends a paragraph
enum class LineKind { Blank, Usage, Item, Continuation, Example, Prose };

size_t indentOf(const std::string& line) {
  size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

LineKind kindOf(const std::string& line) {
  const size_t indent = indentOf(line);
  if (indent == line.size()) return LineKind::Blank;
  if (line.rfind("Usage: ", 0) == 0) return LineKind::Usage;
  if (indent >= 4) return LineKind::Continuation;
  if (indent == 2) return line.find("  ", 2) != std::string::npos ? LineKind::Item : LineKind::Example;
  return LineKind::Prose;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Text as roff prints it: backslashes and minus signs escaped (so that options copy as typed),
// and a line that would start with a control character kept as text.
std::string roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string trimmed(const std::string& line) {
  const size_t from = indentOf(line);
  size_t to = line.size();
  while (to > from && line[to - 1] == ' ') --to;
  return line.substr(from, to - from);
}

// "kinetra read [--lang L]" with the program and the command in bold.
std::string usageLine(const std::string& usage) {
  const std::string text = trimmed(usage);
  size_t end = text.find(' ');
  const bool namesCommand = text.rfind("kinetra ", 0) == 0 && end + 1 < text.size() &&
                            std::islower(static_cast<unsigned char>(text[end + 1]));
  if (namesCommand) end = text.find(' ', end + 1);
  if (end == std::string::npos) return "\\fB" + roff(text) + "\\fR";
  return "\\fB" + roff(text.substr(0, end)) + "\\fR" + roff(text.substr(end));
}

// An item's term: its first word in bold, its placeholder in italics.
std::string itemTerm(const std::string& term) {
  const size_t space = term.find(' ');
  if (space == std::string::npos) return "\\fB" + roff(term) + "\\fR";
  return "\\fB" + roff(term.substr(0, space)) + "\\fR \\fI" + roff(term.substr(space + 1)) + "\\fR";
}

// A help text (without the line that names the tool) as the body of a manual section.
std::string helpBody(const std::vector<std::string>& lines) {
  std::string out;
  LineKind open = LineKind::Blank;  // the block being written: Usage, Item, Example or Prose
  auto close = [&] {
    if (open == LineKind::Usage || open == LineKind::Example) out += ".fi\n";
    if (open == LineKind::Example) out += ".RE\n";
    open = LineKind::Blank;
  };
  for (const std::string& line : lines) {
    LineKind kind = kindOf(line);
    if (kind == LineKind::Continuation && open == LineKind::Blank) kind = LineKind::Prose;
    if (kind == LineKind::Continuation) {
      out += open == LineKind::Usage ? "    " + roff(trimmed(line)) + "\n" : roff(trimmed(line)) + "\n";
      continue;
    }
    if (kind == LineKind::Blank) {
      close();
      continue;
    }
    if (kind == LineKind::Usage) {
      close();
      out += ".PP\n.nf\n" + usageLine(line.substr(7)) + "\n";
    } else if (kind == LineKind::Item) {
      if (open != LineKind::Item) close();
      const std::string text = trimmed(line);
      const size_t gap = text.find("  ");
      out += ".TP\n" + itemTerm(text.substr(0, gap)) + "\n" + roff(trimmed(text.substr(gap))) + "\n";
    } else if (kind == LineKind::Example) {
      if (open != LineKind::Example) {
        close();
        out += ".RS\n.nf\n";
      }
      out += roff(trimmed(line)) + "\n";
    } else {
      if (open != LineKind::Prose) {
        close();
        out += ".PP\n";
      }
      out += roff(trimmed(line)) + "\n";
    }
    open = kind;
  }
  close();
  return out;
}

// The usage lines of a help text, each with its continuation lines.
std::vector<std::string> usagesOf(const std::vector<std::string>& lines) {
  std::vector<std::string> usages;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (kindOf(lines[i]) != LineKind::Usage) continue;
    std::string usage = usageLine(lines[i].substr(7));
    while (i + 1 < lines.size() && kindOf(lines[i + 1]) == LineKind::Continuation)
      usage += "\n    " + roff(trimmed(lines[++i]));
    usages.push_back(usage);
  }
  return usages;
}

std::vector<std::string> withoutUsage(const std::vector<std::string>& lines) {
  std::vector<std::string> rest;
  bool inUsage = false;
  for (const std::string& line : lines) {
    const LineKind kind = kindOf(line);
    inUsage = kind == LineKind::Usage || (inUsage && kind == LineKind::Continuation);
    if (!inUsage) rest.push_back(line);
  }
  return rest;
}

}  // namespace

std::string manualPage(const std::string& toolHelp, const std::vector<CommandHelp>& commands,
                       const std::string& version) {
  std::vector<std::string> tool = linesOf(toolHelp);
  // The first line is "kinetra: what it is for."
  std::string summary = tool.empty() ? "" : tool.front();
  tool.erase(tool.begin(), tool.begin() + (tool.empty() ? 0 : 1));
  const size_t colon = summary.find(": ");
  if (colon != std::string::npos) summary = summary.substr(colon + 2);
  if (!summary.empty() && summary.back() == '.') summary.pop_back();

  std::string page =
      "'\\\" -*- coding: UTF-8 -*-\n"
      ".\\\" Made by `kinetra --manual-page` from the help texts the tool prints.\n"
      ".TH KINETRA 1 \"\" \"Kinetra " + version + "\" \"Kinetra\"\n"
      // Options and words are never split or stretched across a line.
      ".nh\n.ad l\n"
      ".SH NAME\nkinetra \\- " + roff(summary) + "\n"
      ".SH SYNOPSIS\n.nf\n";
  for (const std::string& usage : usagesOf(tool)) page += usage + "\n";
  for (const CommandHelp& c : commands)
    for (const std::string& usage : usagesOf(linesOf(c.help))) page += usage + "\n";
  page += ".fi\n.SH DESCRIPTION\n" + helpBody(withoutUsage(tool)) + ".SH COMMANDS\n";
  for (const CommandHelp& c : commands) page += ".SS " + c.name + "\n" + helpBody(linesOf(c.help));
  page += ".SH SEE ALSO\n"
          "The README and the guides in docs/ beside it (/usr/share/doc/kinetra in the Debian\n"
          "package): the prompt language, the parameters, rendering, hosts.\n";
  return page;
}

namespace {

// The placeholder after an option in a help text ("FILE" in "--out FILE"); "" for none.
std::string placeholderOf(const std::string& option, const std::vector<CommandHelp>& commands) {
  for (const CommandHelp& c : commands) {
    for (size_t at = c.help.find(option + " "); at != std::string::npos; at = c.help.find(option + " ", at + 1)) {
      size_t end = at + option.size() + 1;
      while (end < c.help.size() && std::isupper(static_cast<unsigned char>(c.help[end]))) ++end;
      const bool wordEnds = end == c.help.size() || !std::isalnum(static_cast<unsigned char>(c.help[end]));
      if (end > at + option.size() + 1 && wordEnds) return c.help.substr(at + option.size() + 1, end - at - option.size() - 1);
    }
  }
  return "";
}

std::string joined(const std::vector<std::string>& words, const char* separator = " ") {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : separator) + w;
  return text;
}

// The case arm that completes the value of the options in `options` (a bash pattern).
std::string valueArm(const std::vector<std::string>& options, const std::string& body) {
  return "    " + joined(options, "|") + ")\n      " + body + "\n      return 0 ;;\n";
}

}  // namespace

std::string bashCompletion(const std::string& toolHelp, const std::vector<CommandHelp>& commands,
                           const std::vector<OptionWords>& values, const std::vector<WordsByEnding>& dependent) {
  std::vector<std::string> top;
  for (const CommandHelp& c : commands) top.push_back(c.name);
  for (const std::string& o : optionsNamed(toolHelp)) top.push_back(o);

  // The options every command takes, with how their values complete.
  std::vector<std::string> all, files, programs, numbers;
  for (const CommandHelp& c : commands)
    for (const std::string& o : optionsNamed(c.help)) {
      bool seen = false;
      for (const std::string& a : all) seen = seen || a == o;
      if (!seen) all.push_back(o);
    }
  std::string arms;
  for (const OptionWords& v : values)
    arms += valueArm({"--" + v.option}, "COMPREPLY=($(compgen -W '" + joined(v.words) + "' -- \"$cur\"))");
  for (const WordsByEnding& v : dependent) {
    const std::string offer = "COMPREPLY=($(compgen -W '" + joined(v.words) + "' -- \"$cur\"))";
    // The value of the option it depends on, the last given before the cursor.
    std::string body = "local i other=\"\"\n"
                       "      for ((i = 1; i + 1 < COMP_CWORD; i++)); do\n"
                       "        [[ ${COMP_WORDS[i]} == --" + v.dependsOn + " ]] || continue\n"
                       "        other=${COMP_WORDS[i+1]}; [[ $other == = ]] && other=${COMP_WORDS[i+2]}\n"
                       "      done\n"
                       "      case ${other,,} in\n"
                       "        \"\") " + offer + " ;;\n";
    for (const auto& ending : v.byEnding)
      body += "        *" + ending.first + ") COMPREPLY=($(compgen -W '" + joined(ending.second) + "' -- \"$cur\")) ;;\n";
    body += "      esac";
    arms += valueArm({"--" + v.option}, body);
  }
  for (const std::string& o : all) {
    bool hasWords = false;
    for (const OptionWords& v : values) hasWords = hasWords || "--" + v.option == o;
    for (const WordsByEnding& v : dependent) hasWords = hasWords || "--" + v.option == o;
    const std::string placeholder = hasWords ? "" : placeholderOf(o, commands);
    if (placeholder == "FILE" || placeholder == "PATH")
      files.push_back(o);
    else if (placeholder == "PROGRAM")
      programs.push_back(o);
    else if (!placeholder.empty())
      numbers.push_back(o);
  }
  if (!files.empty()) arms += valueArm(files, "local IFS=$'\\n'; compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))");
  if (!programs.empty()) arms += valueArm(programs, "COMPREPLY=($(compgen -c -- \"$cur\"))");
  if (!numbers.empty()) arms += valueArm(numbers, ":");

  std::string commandArms;
  for (const CommandHelp& c : commands) {
    std::vector<std::string> options = optionsNamed(c.help);
    options.push_back("--help");
    const std::string usage = linesOf(c.help).empty() ? "" : linesOf(c.help).front();
    const bool takesFile = usage.size() >= 5 && usage.compare(usage.size() - 5, 5, " FILE") == 0;
    commandArms += "    " + c.name + ") options='" + joined(options) + "'; operands='" + joined(c.operands) +
                   "'; files=" + (takesFile ? "1" : "0") + " ;;\n";
  }

  return "# bash completion for kinetra, made by `kinetra --bash-completion` from the help texts the\n"
         "# tool prints and the tables its options are read with.\n"
         "_kinetra() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  # bash splits \"--size=1080p\" at the \"=\".\n"
         "  if [[ $cur == = ]]; then cur=\"\"; elif [[ $prev == = ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n"
         "  COMPREPLY=()\n"
         "  if (( COMP_CWORD == 1 )); then\n"
         "    COMPREPLY=($(compgen -W '" + joined(top) + "' -- \"$cur\"))\n"
         "    return 0\n"
         "  fi\n"
         "  case $prev in\n" + arms + "  esac\n"
         "  local options operands files\n"
         "  case ${COMP_WORDS[1]} in\n" + commandArms + "    *) return 0 ;;\n  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
         "  elif (( files )); then\n"
         "    local IFS=$'\\n'; compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "  else\n"
         "    COMPREPLY=($(compgen -W \"$operands\" -- \"$cur\"))\n"
         "  fi\n"
         "  return 0\n"
         "}\n"
         "complete -F _kinetra kinetra\n";
}

std::vector<std::string> optionsNamed(const std::string& help) {
  std::vector<std::string> options;
  for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(help[at - 1])) || help[at - 1] == '-')) continue;
    size_t end = at + 2;
    while (end < help.size() && (std::islower(static_cast<unsigned char>(help[end])) ||
                                 std::isdigit(static_cast<unsigned char>(help[end])) || help[end] == '-'))
      ++end;
    if (end == at + 2 || !std::islower(static_cast<unsigned char>(help[at + 2]))) continue;
    std::string name = help.substr(at, end - at);
    while (name.back() == '-') name.pop_back();
    bool seen = false;
    for (const std::string& o : options) seen = seen || o == name;
    if (!seen) options.push_back(name);
  }
  return options;
}

}  // namespace knt
