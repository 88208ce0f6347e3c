// Budgets: what the medians of the benchmarks must stay within on the reference machine, and
// the console reporter that prints a verdict per budget after the usual tables.
#pragma once

#include <string>

namespace knt {

enum class Measure {
  CpuTime,   // CPU time per iteration of the calling thread
  RealTime,  // wall time per iteration (or the manual time a benchmark reports)
  Counter,   // a user counter of the benchmark
};

struct Budget {
  std::string title;    // the promise in words, e.g. "any preset parses in under 20 us"
  std::string prefix;   // every benchmark whose name starts with this is held to the budget
  Measure measure = Measure::CpuTime;
  std::string counter;  // the counter's name, for Measure::Counter
  double limit = 0;     // largest allowed value: nanoseconds for times, else the counter's unit
  double scale = 1;     // shown value = raw value / scale
  std::string unit;     // unit of the shown value ("us", "ms", "MiB", "x", "")
};

// Adds a budget checked at the end of runBenchmarks.
void addBudget(const Budget& budget);

// Runs the registered benchmarks (command-line flags as Google Benchmark reads them), prints
// the console tables and then, for every budget, the worst median among its benchmarks and
// whether the budget is met. Returns 0 unless the flags were wrong; a missed budget is
// reported, not an error, so one run shows every figure. With --benchmark_format=json or csv
// the standard output carries that format alone.
int runBenchmarks(int argc, char** argv);

// A benchmark name part made of `text`: spaces and slashes become underscores.
std::string benchName(const std::string& text);

}  // namespace knt
