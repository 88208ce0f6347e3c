// The prompt language and the description: building the lexicon (the first compilation in a
// process pays for it), compiling prompts, and describing programs in the three languages.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/budget.h"
#include "bench/cases.h"
#include "describe/describe.h"
#include "lang/lexicon.h"
#include "lang/parser.h"

namespace knt {
namespace {

// The benchmarks below call the measured function exactly once per iteration and nowhere else,
// so that with --benchmark_min_time=0 (one iteration) callgrind, collecting inside the
// benchmark function only, counts the instructions of one call.

void lexiconBuild(benchmark::State& state) {
  std::unique_ptr<Lexicon> lex;
  for (auto _ : state) {
    // Freeing the previous one is not part of a build (the process-wide lexicon is never
    // freed).
    state.PauseTiming();
    lex.reset();
    state.ResumeTiming();
    lex = std::make_unique<Lexicon>(buildLexicon(RAW, RAW_COUNT, MACROS, MACRO_COUNT));
    benchmark::DoNotOptimize(lex.get());
  }
  state.counters["entries"] = static_cast<double>(lex->entries.size());
  state.counters["macros"] = static_cast<double>(lex->macros.size());
}

void parse(benchmark::State& state, const std::string& prompt) {
  Program p;
  for (auto _ : state) {
    p = parsePrompt(prompt);
    benchmark::DoNotOptimize(p.steps.data());
  }
  state.counters["bytes"] = static_cast<double>(prompt.size());
  state.counters["steps"] = static_cast<double>(p.steps.size());
  state.counters["ops"] = static_cast<double>(opCount(p));
  state.counters["unknown"] = static_cast<double>(p.unknown.size());
}

void describeProgram(benchmark::State& state, const Program& program, Lang lang) {
  std::string text;
  for (auto _ : state) {
    text = describe(program, lang, AI_READ_LIMIT);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

void registerAll() {
  benchmark::RegisterBenchmark("lexicon/build", lexiconBuild)->Unit(benchmark::kMillisecond);

  std::vector<PromptCase> presets = presetCases();
  for (const PromptCase& c : presets)
    benchmark::RegisterBenchmark(("parse/preset/" + c.name).c_str(), parse, c.prompt)
        ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("parse/default", parse, std::string(BENCH_DEFAULT_PROMPT))
      ->Unit(benchmark::kMicrosecond);
  for (const PromptCase& c : worstParseCases())
    benchmark::RegisterBenchmark(("parse/worst/" + c.name).c_str(), parse, c.prompt)
        ->Unit(benchmark::kMicrosecond);

  const struct {
    const char* name;
    Lang lang;
  } langs[] = {{"vi", Lang::Vietnamese}, {"en", Lang::English}, {"plain", Lang::VietnamesePlain}};
  for (const auto& l : langs)
    for (const PromptCase& c : presets)
      benchmark::RegisterBenchmark(("describe/" + std::string(l.name) + "/" + c.name).c_str(), describeProgram,
                                   parsePrompt(c.prompt), l.lang)
          ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("describe/en/worst_eval_program", describeProgram, parsePrompt(worstEvalPrompt()),
                               Lang::English)
      ->Unit(benchmark::kMicrosecond);

  addBudget({"lexicon build under 2 ms", "lexicon/build", Measure::CpuTime, "", 2e6, 1e6, "ms"});
  addBudget({"any preset parses in under 20 us", "parse/preset/", Measure::CpuTime, "", 20e3, 1e3, "us"});
  addBudget({"the default prompt parses in under 20 us", "parse/default", Measure::CpuTime, "", 20e3, 1e3, "us"});
  addBudget({"the worst-case prompt parses in under 2 ms", "parse/worst/", Measure::CpuTime, "", 2e6, 1e6, "ms"});
  addBudget({"describe under 20 us (presets, three languages)", "describe/", Measure::CpuTime, "", 20e3, 1e3, "us"});
}

}  // namespace
}  // namespace knt

int main(int argc, char** argv) {
  // Built once, as in the plug-in (lexicon/build measures the cost), together with what the
  // compiler builds on its first use: every benchmark sees the steady state.
  knt::parsePrompt(knt::BENCH_DEFAULT_PROMPT);
  knt::registerAll();
  return knt::runBenchmarks(argc, argv);
}
