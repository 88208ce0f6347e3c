// Prompt compilation and frame evaluation, timed with a plain clock so that the very same
// program runs natively and as WebAssembly under Node (`make web-bench` runs both and prints
// the ratio). Each figure is the median of five runs of at least 0.2 s.
//
// Output, one line per figure: "<name> <nanoseconds per call>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "lang/parser.h"
#include "lang/presets.h"
#include "motion/frame_state.h"
#include "motion/timeline.h"
#include "plugin/params.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds per call of `body` (which makes `calls` calls), the median of five runs.
template <typename Body>
double nanosPerCall(size_t calls, Body&& body) {
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run) {
    size_t done = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration elapsed{};
    do {
      body();
      done += calls;
      elapsed = Clock::now() - start;
    } while (elapsed < std::chrono::milliseconds(200));
    runs.push_back(std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(done));
  }
  std::sort(runs.begin(), runs.end());
  return runs[2];
}

// Frame times over four bars at 120 bpm, 30 frames a second.
std::vector<knt::TimeCtx> fourBars() {
  std::vector<knt::TimeCtx> times(240);
  for (size_t i = 0; i < times.size(); ++i) {
    times[i].seconds = static_cast<double>(i) / 30.0;
    times[i].beats = times[i].localBeats = times[i].seconds * 2.0;
  }
  return times;
}

}  // namespace

int main() {
  std::vector<std::string> prompts = {knt::DEFAULT_PROMPT};
  for (const knt::Preset& p : knt::presets()) prompts.emplace_back(p.prompt);

  volatile size_t sink = 0;
  const double compile = nanosPerCall(prompts.size(), [&] {
    for (const std::string& prompt : prompts) sink = sink + knt::parsePrompt(prompt).steps.size();
  });

  std::vector<knt::Program> programs;
  for (const std::string& prompt : prompts) programs.push_back(knt::parsePrompt(prompt));
  const std::vector<knt::TimeCtx> times = fourBars();
  knt::State state;
  volatile float zoom = 0;
  const double evaluate = nanosPerCall(programs.size() * times.size(), [&] {
    for (const knt::Program& program : programs)
      for (const knt::TimeCtx& time : times) {
        knt::evaluate(program, time, state);
        zoom = zoom + state.zoom;
      }
  });

  std::printf("compile_prompt %.1f\nevaluate_frame %.1f\n", compile, evaluate);
  return 0;
}
