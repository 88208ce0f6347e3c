// The blind corpus: prompts written by VJs who never saw the vocabulary, each with the meaning
// it was written for and an expectation derived from that meaning alone (blind_check.h). The
// test prints the share of rows read as meant, per language form (en English, vi Vietnamese
// with marks, vx without marks, teen-code or mixed), for the rows tuned on and for the fifth
// kept aside (ids that are multiples of 5), and guards every row recorded as right ("right" in
// the guard column) against reading otherwise.
//
//   KNT_BLIND_ROWS=1        also prints every tuned row that is not right, with its AI Read
//   KNT_BLIND_VERDICTS=1    also prints "id<TAB>verdict" for every row (to record the guard column)
//   KNT_BLIND_CORPUS=path   scores another corpus file of the same columns
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "describe/describe.h"
#include "lang/parser.h"
#include "tests/lang/blind_check.h"

namespace knt {
namespace {

struct Row {
  std::string id, form, role, prompt, meaning, expect, guard;
};

// Rows of "id form role prompt meaning expect guard", tab-separated, after a header line.
std::vector<Row> readCorpus(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::vector<Row> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> f;
    size_t begin = 0;
    while (true) {
      const size_t tab = line.find('\t', begin);
      f.push_back(line.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin));
      if (tab == std::string::npos) break;
      begin = tab + 1;
    }
    f.resize(7);
    rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
  }
  return rows;
}

// The fifth of the corpus kept aside from tuning: ids whose number is a multiple of 5.
bool heldOut(const std::string& id) {
  const size_t dash = id.find('-');
  return dash != std::string::npos && std::atoi(id.c_str() + dash + 1) % 5 == 0;
}

struct Tally {
  int counts[4] = {0, 0, 0, 0};
  void add(blind::Verdict v) { ++counts[static_cast<int>(v)]; }
  int inScope() const { return counts[0] + counts[1] + counts[2]; }
  std::string line() const {
    char buf[96];
    const int n = inScope();
    std::snprintf(buf, sizeof buf, "%4d %5d %7d %5d %4d  %5.1f%%", n, counts[0], counts[1],
                  counts[2], counts[3], n > 0 ? 100.0 * counts[0] / n : 0.0);
    return buf;
  }
};

TEST(BlindCorpus, ReadsAsMeant) {
  const char* other = std::getenv("KNT_BLIND_CORPUS");
  const std::vector<Row> rows = readCorpus(other != nullptr ? other : BLIND_CORPUS);
  ASSERT_FALSE(rows.empty());
  const bool showRows = std::getenv("KNT_BLIND_ROWS") != nullptr;
  const bool showVerdicts = std::getenv("KNT_BLIND_VERDICTS") != nullptr;

  std::map<std::string, Tally> tallies;  // "part form"
  for (const Row& row : rows) {
    if (row.expect.empty()) continue;  // not annotated
    const Program program = parsePrompt(row.prompt);
    const blind::Outcome outcome = blind::check(program, row.expect);
    const std::string part = heldOut(row.id) ? "held-out" : "tuned";
    tallies[part + " " + row.form].add(outcome.verdict);
    tallies[part + " all"].add(outcome.verdict);
    if (row.guard == "right") {
      EXPECT_EQ(outcome.verdict, blind::Verdict::Right)
          << row.id << " \"" << row.prompt << "\" (" << row.meaning << ") fails: " << outcome.failed
          << "\n  read: " << describe(program, Lang::English, AI_READ_LIMIT);
    }
    if (showVerdicts) std::printf("%s\t%s\n", row.id.c_str(), blind::verdictName(outcome.verdict));
    if (showRows && part == "tuned" && outcome.verdict != blind::Verdict::Right &&
        outcome.verdict != blind::Verdict::OutOfScope)
      std::printf("%s %-7s %s\n  meaning: %s\n  expect:  %s\n  fails:   %s\n  read:    %s\n",
                  row.id.c_str(), blind::verdictName(outcome.verdict), row.prompt.c_str(),
                  row.meaning.c_str(), row.expect.c_str(), outcome.failed.c_str(),
                  describe(program, Lang::English, AI_READ_LIMIT).c_str());
  }

  std::printf("part     form rows right partial wrong  oos  right of rows in scope\n");
  for (const char* part : {"tuned", "held-out"})
    for (const char* form : {"en", "vi", "vx", "all"}) {
      const auto found = tallies.find(std::string(part) + " " + form);
      if (found != tallies.end()) std::printf("%-8s %-4s %s\n", part, form, found->second.line().c_str());
    }
}

}  // namespace
}  // namespace knt
