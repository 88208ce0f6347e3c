/*
 * Runs Google Benchmark with a console reporter that keeps each benchmark's median or single run
 * by name, then checks each budget against those runs. Budgets sit in one process-wide list that
 * printVerdicts reads only after every benchmark has run, so addBudget must come before
 * runBenchmarks. With a non-console format, neither the reporter nor the verdicts are used.
 */
#include "bench/budget.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace knt {

namespace {

// The list is a function-local static, so budgets can be added from anywhere without depending on
// the order in which other files' globals are initialized.
std::vector<Budget>& budgets() {
  static std::vector<Budget> list;
  return list;
}

// Time limits are in nanoseconds, while a run reports in its own unit: 2.5 at kMillisecond becomes
// 2.5e6, and the default branch covers nanoseconds.
double toNanoseconds(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kSecond: return value * 1e9;
    case benchmark::kMillisecond: return value * 1e6;
    case benchmark::kMicrosecond: return value * 1e3;
    default: return value;
  }
}

// The console tables as usual, plus the medians kept for the verdicts: the "median"
// aggregate when there are repetitions, else the single run.
class BudgetReporter : public benchmark::ConsoleReporter {
 public:
  // Counters as columns; colours only on a terminal.
  BudgetReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  // With repetitions only the median row of each benchmark is printed (the file output,
  // --benchmark_out, keeps every repetition and aggregate).
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (median || single || run.error_occurred) shown.push_back(run);
      // Errored runs are printed but never kept, so a failing benchmark never supplies a value to
      // a verdict.
      if ((median || single) && !run.error_occurred) medians[run.run_name.str()] = run;
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  void printVerdicts() {
    if (budgets().empty()) return;
    std::FILE* out = stdout;
    std::fflush(out);
    std::fprintf(out, "\nBudgets (medians; the worst benchmark of each budget is shown)\n");
    std::fprintf(out, "%-58s %-44s %16s %16s  %s\n", "budget", "worst benchmark", "median", "limit", "verdict");
    for (const Budget& b : budgets()) {
      const std::string* worstName = nullptr;
      double worst = 0;
      for (const auto& entry : medians) {
        if (entry.first.compare(0, b.prefix.size(), b.prefix) != 0) continue;
        double value;
        const Run& run = entry.second;
        if (b.measure == Measure::Counter) {
          auto it = run.counters.find(b.counter);
          if (it == run.counters.end()) continue;
          value = it->second.value;
        } else {
          const double t = b.measure == Measure::CpuTime ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
          value = toNanoseconds(t, run.time_unit);
        }
        // The first matching value is always taken, so a budget whose values are all negative
        // still reports the largest of them.
        if (!worstName || value > worst) {
          worst = value;
          worstName = &entry.first;
        }
      }
      // This is reached when no kept run's name starts with the prefix, or when none of those runs
      // has the counter.
      if (!worstName) {
        std::fprintf(out, "%-58s %-44s %16s %16s  %s\n", b.title.c_str(), "(not run)", "-", "-", "-");
        continue;
      }
      char shown[32], limit[32];
      // Both figures are divided by scale: a limit of 2e7 ns with scale 1e6 and unit "ms" shows as
      // 20 ms.
      std::snprintf(shown, sizeof shown, "%.3g %s", worst / b.scale, b.unit.c_str());
      std::snprintf(limit, sizeof limit, "%.3g %s", b.limit / b.scale, b.unit.c_str());
      // The comparison is inclusive, so a count limit of 0 means exactly none is allowed.
      std::fprintf(out, "%-58s %-44s %16s %16s  %s\n", b.title.c_str(), worstName->c_str(), shown, limit,
                   worst <= b.limit ? "met" : "MISSED");
    }
    std::fflush(out);
  }

 private:
  std::map<std::string, Run> medians;
};

}  // namespace

void addBudget(const Budget& budget) { budgets().push_back(budget); }

int runBenchmarks(int argc, char** argv) {
  // JSON or CSV on the standard output asked for: Google Benchmark's own reporter, no verdicts.
  bool console = true;
  // The format flag is read before Initialize, which removes the flags it recognizes from argv.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--benchmark_format=", 0) == 0 && arg != "--benchmark_format=console") console = false;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!console) {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  BudgetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printVerdicts();
  benchmark::Shutdown();
  return 0;
}

std::string benchName(const std::string& text) {
  std::string name = text;
  for (char& c : name)
    if (c == ' ' || c == '/') c = '_';
  return name;
}

}  // namespace knt
