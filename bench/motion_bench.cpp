// The motion engine: evaluation of a program at a point in musical time (once per frame, and
// it must allocate nothing), the rest of a frame's GL-free work (sanitizing and packing the
// uniforms) and the edge-coverage search (once per cached value).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/alloc_counter.h"
#include "bench/budget.h"
#include "bench/cases.h"
#include "lang/parser.h"
#include "motion/cover.h"
#include "motion/timeline.h"
#include "render/uniforms.h"

namespace knt {
namespace {

constexpr double BPM = 120;

// The frame times of one pass of the program, in order, as a 60 fps render at 120 bpm meets
// them (at least 256 frames, more for long cycles).
std::vector<TimeCtx> framesOfOneCycle(const Program& program) {
  const double cycle = program.cycleBeats(BPM);
  const double beatsPerFrame = BPM / 60.0 / 60.0;
  size_t frames = static_cast<size_t>(cycle / beatsPerFrame);
  if (frames < 256) frames = 256;
  std::vector<TimeCtx> times(frames);
  for (size_t i = 0; i < frames; ++i) {
    TimeCtx& t = times[i];
    t.beats = t.localBeats = cycle * static_cast<double>(i) / static_cast<double>(frames);
    t.seconds = t.beats * 60.0 / BPM;
    t.bpm = BPM;
  }
  return times;
}

// Evaluates at each time of `times` in turn; counts the heap allocations of the calls.
void evaluateAt(benchmark::State& state, const Program& program, const std::vector<TimeCtx>& times) {
  State out;
  size_t i = 0;
  const uint64_t before = allocationCount();
  for (auto _ : state) {
    evaluate(program, times[i], out);
    benchmark::DoNotOptimize(out);
    if (++i == times.size()) i = 0;
  }
  const uint64_t allocations = allocationCount() - before;
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["steps"] = static_cast<double>(program.steps.size());
  state.counters["ops"] = static_cast<double>(opCount(program));
}

// One cover value per iteration, walking through the 41 intensity steps the plug-in caches
// (from intensity 1, the plug-in's default, so that a single iteration measures that one).
void coverValue(benchmark::State& state, const Program& program, int edge) {
  int i = 20;
  float first = -1;
  for (auto _ : state) {
    float cover = computeCover(program, static_cast<float>(i) / 20.0f, 16.0f / 9.0f, edge, BPM);
    benchmark::DoNotOptimize(cover);
    if (first < 0) first = cover;
    if (++i == 41) i = 0;
  }
  state.counters["cover@1"] = first;
}

// The per-frame work after evaluation that needs no GL: sanitizing the state and packing the
// effect shader's uniforms (1920 x 1080 output, "Quality" Auto, "Mix" 1).
void packFrame(benchmark::State& state, const Program& program, const std::vector<TimeCtx>& times) {
  std::vector<State> states(times.size());
  for (size_t k = 0; k < times.size(); ++k) evaluate(program, times[k], states[k]);
  Uniforms u;
  size_t i = 0;
  const uint64_t before = allocationCount();
  for (auto _ : state) {
    State s = states[i];
    sanitizeState(s);
    packUniforms(s, FrameFacts{1920, 1080, 1, 1, 1, usesLowRes(s), 1, 9, 0, 1}, u);
    benchmark::DoNotOptimize(u);
    if (++i == states.size()) i = 0;
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void registerAll() {
  const std::vector<PromptCase> presets = presetCases();
  for (const PromptCase& c : presets) {
    const Program p = parsePrompt(c.prompt);
    benchmark::RegisterBenchmark(("evaluate/preset/" + c.name).c_str(), evaluateAt, p, framesOfOneCycle(p));
  }
  for (const PromptCase& c : presets) {
    const Program p = parsePrompt(c.prompt);
    benchmark::RegisterBenchmark(("pack/preset/" + c.name).c_str(), packFrame, p, framesOfOneCycle(p));
  }
  const Program def = parsePrompt(BENCH_DEFAULT_PROMPT);
  benchmark::RegisterBenchmark("evaluate/default", evaluateAt, def, framesOfOneCycle(def));
  const Program worst = parsePrompt(worstEvalPrompt());
  benchmark::RegisterBenchmark("evaluate/worst/last_step_blend", evaluateAt, worst,
                               std::vector<TimeCtx>{worstEvalTime(worst, BPM)});
  benchmark::RegisterBenchmark("evaluate/worst/whole_cycle", evaluateAt, worst, framesOfOneCycle(worst));

  const struct {
    const char* name;
    int edge;  // requested edge mode: 0 leaves the choice to the program (auto for most)
  } edges[] = {{"auto", EdgeAuto}, {"fill", EdgeFill}};
  for (const auto& e : edges) {
    for (const PromptCase& c : presets) {
      const Program p = parsePrompt(c.prompt);
      benchmark::RegisterBenchmark(("cover/preset/" + std::string(e.name) + "/" + c.name).c_str(), coverValue, p,
                                   effectiveEdge(p, e.edge))
          ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark(("cover/worst/" + std::string(e.name)).c_str(), coverValue, worst,
                                 effectiveEdge(worst, e.edge))
        ->Unit(benchmark::kMicrosecond);
  }

  addBudget({"any preset evaluates in under 1 us", "evaluate/preset/", Measure::CpuTime, "", 1e3, 1e3, "us"});
  addBudget({"the default prompt evaluates in under 1 us", "evaluate/default", Measure::CpuTime, "", 1e3, 1e3, "us"});
  addBudget({"the worst case evaluates in under 20 us", "evaluate/worst/", Measure::CpuTime, "", 20e3, 1e3, "us"});
  addBudget({"evaluation makes no heap allocation", "evaluate/", Measure::Counter, "allocs", 0, 1, "allocs/call"});
  addBudget({"computeCover under 1 ms per value for any preset", "cover/preset/", Measure::CpuTime, "", 1e6, 1e6,
             "ms"});
}

}  // namespace
}  // namespace knt

int main(int argc, char** argv) {
  knt::registerAll();
  return knt::runBenchmarks(argc, argv);
}
