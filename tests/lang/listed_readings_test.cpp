// Prompts made only of the listed vocabulary must compile as the listed rules say, whatever the
// everyday extension adds: each reads as in the snapshot (listed_readings/listed_readings.tsv,
// made by listed_readings/generate.sh from the parser before the extension), unless its new
// reading is one of the documented changes (listed_readings/documented_changes.tsv, grouped by
// the change that explains them).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lang/parser.h"
#include "tests/lang/listed_readings/program_line.h"

namespace knt {
namespace {

struct Reading {
  std::string prompt;
  std::string line;
};

// "prompt<TAB>line" records; lines starting with "#" are comments.
std::vector<Reading> readTable(const std::string& name) {
  std::ifstream in(std::string(LISTED_READINGS_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << "cannot read " << name;
  std::vector<Reading> table;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    const size_t tab = text.find('\t');
    EXPECT_NE(tab, std::string::npos) << name << ": " << text;
    if (tab != std::string::npos) table.push_back({text.substr(0, tab), text.substr(tab + 1)});
  }
  return table;
}

TEST(ListedReadings, OnlyDocumentedChanges) {
  const std::vector<Reading> snapshot = readTable("listed_readings.tsv");
  ASSERT_FALSE(snapshot.empty());
  std::map<std::string, std::string> before;
  for (const Reading& r : snapshot) before[r.prompt] = r.line;

  std::map<std::string, std::string> documented;
  for (const Reading& r : readTable("documented_changes.tsv")) {
    const auto old = before.find(r.prompt);
    ASSERT_NE(old, before.end()) << "documented prompt not in the snapshot: " << r.prompt;
    EXPECT_NE(old->second, r.line) << "documented change that changes nothing: " << r.prompt;
    documented[r.prompt] = r.line;
  }

  size_t failures = 0;
  for (const Reading& r : snapshot) {
    const auto change = documented.find(r.prompt);
    const std::string& want = change == documented.end() ? r.line : change->second;
    const std::string got = programLine(parsePrompt(r.prompt));
    if (got == want) continue;
    if (++failures <= 40)
      ADD_FAILURE() << "prompt: " << r.prompt << "\n  want: " << want << "\n  got:  " << got;
  }
  EXPECT_EQ(failures, 0u) << "listed-vocabulary prompts read differently";
}

}  // namespace
}  // namespace knt
