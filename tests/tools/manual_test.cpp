// The tool's version, and the manual page made from its help texts.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kinetra_version.h"
#include "tests/tools/tool_run.h"
#include "tools/manual.h"

namespace knt {
namespace {

const std::vector<std::string> COMMAND_NAMES = {"read", "eval", "presets", "parameters", "words", "render", "beats"};

TEST(Manual, VersionNamesTheReleaseAndWhatAHostShows) {
  const ToolRun r = runKinetra({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, std::string("kinetra ") + KNT_VERSION + "\nThe Kinetra plug-in of this release shows version " +
                       std::to_string(KNT_VERSION_MAJOR) + "." + std::to_string(KNT_VERSION_MINOR) +
                       " in a VJ host.\n");
  EXPECT_EQ(std::string(KNT_VERSION).rfind(std::to_string(KNT_VERSION_MAJOR) + "." + std::to_string(KNT_VERSION_MINOR) + ".", 0), 0u);
  EXPECT_EQ(runKinetra({"--version", "extra"}).code, 2);
  EXPECT_EQ(runKinetra({"--manual-page", "extra"}).code, 2);
}

// Each kind of help line as it lands on the page: the usage with its continuation, prose with
// characters roff would read as its own, an item with its continuation, and examples.
TEST(Manual, HelpTextBecomesAManualSection) {
  const std::string toolHelp = "kinetra: try things out.\n\nUsage: kinetra COMMAND [OPTIONS]\n\nCommands:\n  demo   show a demo\n";
  const std::string demoHelp =
      "Usage: kinetra demo [--size WxH]\n"
      "                    PROMPT...\n"
      "\n"
      "Draws a \\backslash and a-hyphen.\n"
      ".A line that starts with a dot\n"
      "  --size WxH   frame size,\n"
      "               or a name\n"
      "Examples:\n"
      "  kinetra demo 'x'\n";
  const std::string page = manualPage(toolHelp, {{"demo", demoHelp, {}}}, "9.8.7");

  EXPECT_NE(page.find(".TH KINETRA 1 \"\" \"Kinetra 9.8.7\" \"Kinetra\"\n.nh\n.ad l\n.SH NAME\nkinetra \\- try things out\n"),
            std::string::npos);
  EXPECT_NE(page.find(".SH SYNOPSIS\n.nf\n\\fBkinetra\\fR COMMAND [OPTIONS]\n"
                      "\\fBkinetra demo\\fR [\\-\\-size WxH]\n    PROMPT...\n.fi\n"),
            std::string::npos);
  EXPECT_NE(page.find(".SH DESCRIPTION\n.PP\nCommands:\n.TP\n\\fBdemo\\fR\nshow a demo\n.SH COMMANDS\n"),
            std::string::npos);
  EXPECT_NE(page.find(".SS demo\n"
                      ".PP\n.nf\n\\fBkinetra demo\\fR [\\-\\-size WxH]\n    PROMPT...\n.fi\n"
                      ".PP\nDraws a \\ebackslash and a\\-hyphen.\n\\&.A line that starts with a dot\n"
                      ".TP\n\\fB\\-\\-size\\fR \\fIWxH\\fR\nframe size,\nor a name\n"
                      ".PP\nExamples:\n.RS\n.nf\nkinetra demo 'x'\n.fi\n.RE\n"),
            std::string::npos)
      << page;
}

TEST(Manual, OptionsNamedInAHelpText) {
  EXPECT_EQ(optionsNamed("Use --lang L or --json; --lang again, --x-y-, -- alone, x--no, --Upper, [--size=WxH]"),
            (std::vector<std::string>{"--lang", "--json", "--x-y", "--size"}));
}

// The real page: a section for every command, every option of its help in it, and no line
// that roff would take for a request it does not know.
TEST(Manual, PageHoldsEveryCommandAndOption) {
  const ToolRun r = runKinetra({"--manual-page"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const std::string& command : COMMAND_NAMES) {
    EXPECT_NE(r.out.find(".SS " + command + "\n"), std::string::npos) << command;
    const std::string help = runKinetra({command, "--help"}).out;
    auto escaped = [](const std::string& text) {
      std::string out;
      for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
      return out;
    };
    for (const std::string& option : optionsNamed(help))
      EXPECT_NE(r.out.find(escaped(option)), std::string::npos) << command << " " << option;
    // Every option the help lists is an item of its own in the command's section, never folded
    // into the one before.
    const size_t from = r.out.find(".SS " + command + "\n");
    const std::string section = r.out.substr(from, r.out.find("\n.S", from + 1) - from);
    std::istringstream helpLines(help);
    for (std::string line; std::getline(helpLines, line);)
      if (line.rfind("  --", 0) == 0) {
        const std::string option = line.substr(2, line.find(' ', 2) - 2);
        EXPECT_NE(section.find(".TP\n\\fB" + escaped(option) + "\\fR"), std::string::npos) << command << " " << option;
      }
  }
  const std::set<std::string> requests = {".TH", ".SH", ".SS", ".PP", ".TP", ".nf", ".fi", ".RS", ".RE", ".nh", ".ad", ".\\\""};
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '.') {
      EXPECT_EQ(requests.count(line.substr(0, 3)), 1u) << line;
    }
  }
}

// What the page and the completion offer is what the commands take: every option a command's
// help names is one the command reads.
TEST(Manual, EveryOptionInAHelpIsTaken) {
  for (const std::string& command : COMMAND_NAMES)
    for (const std::string& option : optionsNamed(runKinetra({command, "--help"}).out)) {
      if (option == "--help") continue;
      const ToolRun r = runKinetra({command, option});
      EXPECT_EQ(r.err.find("unknown option"), std::string::npos) << command << " " << option << ": " << r.err;
    }
}

}  // namespace
}  // namespace knt
