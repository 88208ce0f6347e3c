// Memory of the process-wide lexicon and of one effect instance without its GL objects.
//
// Both are measured once, in main, before anything else has touched them: the lexicon as the
// growth of the resident set and of the heap around its first build, the instance as the heap
// growth around constructing it once the lexicon and the presets exist (what every further
// instance costs). The benchmarks only report those figures as counters.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/budget.h"
#include "bench/cases.h"
#include "lang/lexicon.h"
#include "lang/parser.h"
#include "lang/presets.h"
#include "plugin/Kinetra.h"

namespace knt {

namespace {

// Resident set of the process in bytes.
double residentBytes() {
  long size = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Bytes the allocator has handed out and not had back (arena and mapped blocks).
double heapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

struct Figures {
  double lexiconRss = 0, lexiconHeap = 0, lexiconFirstBuildMs = 0;
  double instanceHeap = 0, instanceRss = 0, instancesHeapEach = 0;
};
Figures g_figures;

void measure() {
  const double rss0 = residentBytes(), heap0 = heapBytes();
  const auto t0 = std::chrono::steady_clock::now();
  const Lexicon& lex = lexicon();
  const auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(&lex);
  g_figures.lexiconRss = residentBytes() - rss0;
  g_figures.lexiconHeap = heapBytes() - heap0;
  g_figures.lexiconFirstBuildMs = std::chrono::duration<double, std::milli>(t1 - t0).count();

  // Everything shared is in place before an instance is made: presets, and one compilation
  // for whatever the compiler builds on first use.
  presets();
  parsePrompt(BENCH_DEFAULT_PROMPT);

  const double rss1 = residentBytes(), heap1 = heapBytes();
  auto one = std::make_unique<Kinetra>();
  g_figures.instanceHeap = heapBytes() - heap1;
  g_figures.instanceRss = residentBytes() - rss1;

  std::vector<std::unique_ptr<Kinetra>> more;
  const double heap2 = heapBytes();
  for (int i = 0; i < 8; ++i) more.push_back(std::make_unique<Kinetra>());
  g_figures.instancesHeapEach = (heapBytes() - heap2) / 8.0;
}

benchmark::Counter bytes(double value) {
  return benchmark::Counter(value, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

void lexiconMemory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(&lexicon());
  state.counters["rss_growth"] = bytes(g_figures.lexiconRss);
  state.counters["heap_growth"] = bytes(g_figures.lexiconHeap);
  state.counters["first_build_ms"] = g_figures.lexiconFirstBuildMs;
}

void instanceMemory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(&g_figures);
  state.counters["heap_growth"] = bytes(g_figures.instanceHeap);
  state.counters["heap_each_of_8"] = bytes(g_figures.instancesHeapEach);
  state.counters["rss_growth"] = bytes(g_figures.instanceRss);
  state.counters["sizeof_Kinetra"] = bytes(sizeof(Kinetra));
}

void registerAll() {
  benchmark::RegisterBenchmark("memory/lexicon", lexiconMemory)->Iterations(1)->Repetitions(1);
  benchmark::RegisterBenchmark("memory/instance_without_gl", instanceMemory)->Iterations(1)->Repetitions(1);

  const double MiB = 1024.0 * 1024.0, KiB = 1024.0;
  addBudget({"lexicon under 2 MiB resident", "memory/lexicon", Measure::Counter, "rss_growth", 2 * MiB, MiB, "MiB"});
  addBudget({"lexicon under 2 MiB of heap", "memory/lexicon", Measure::Counter, "heap_growth", 2 * MiB, MiB, "MiB"});
  addBudget({"one instance under 256 KiB without GL objects", "memory/instance_without_gl", Measure::Counter,
             "heap_growth", 256 * KiB, KiB, "KiB"});
}

}  // namespace
}  // namespace knt

int main(int argc, char** argv) {
  knt::measure();
  knt::registerAll();
  return knt::runBenchmarks(argc, argv);
}
