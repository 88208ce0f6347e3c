// Fuzz target: evaluation of a program compiled from a fuzzed prompt at fuzzed times,
// tempos and intensities (NaN and infinities included). Every evaluated state, every blend
// once sanitized and any state of raw floats once sanitized lies inside the frame state's
// ranges; the cover zoom is finite and within [0, log2(4)] (log2(1.5) in auto mode).
//
// Input: the numbers are taken from the end of the input, the prompt is what remains at the
// front; the first bytes are also read as a raw state of 84 floats.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz/fuzz_check.h"
#include "lang/parser.h"
#include "motion/cover.h"
#include "motion/frame_state.h"
#include "motion/timeline.h"
#include "tests/support/state_ranges.h"

using namespace knt;

namespace {

const double SPECIAL[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 4.0, 16.0, 120.0, 1e-300, -1e-300, 1e9, -1e9, 1e15, 1e300, -1e300,
    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
    static_cast<double>(std::numeric_limits<float>::max()), 1024.0, 4096.0, 999.0, 20.0};

// A number as a host or a clock might produce it: a special value, any bit pattern, or an
// ordinary value in a range.
double number(FuzzedDataProvider& in, double lo, double hi) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return in.PickValueInArray(SPECIAL);
    case 1: {
      const uint64_t bits = in.ConsumeIntegral<uint64_t>();
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    default: return in.ConsumeFloatingPointInRange<double>(lo, hi);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // Any 84 floats, sanitized.
  State raw;
  std::memcpy(&raw, data, std::min(size, sizeof raw));
  sanitizeState(raw);
  fuzzNone(stateViolations(raw), "sanitized raw state", input);

  FuzzedDataProvider in(data, size);
  TimeCtx times[2];
  for (TimeCtx& t : times) {
    t.beats = number(in, -1e6, 1e6);
    t.localBeats = in.ConsumeBool() ? t.beats : number(in, -1e6, 1e6);
    t.seconds = number(in, -1e5, 1e5);
    t.bpm = number(in, 0, 1200);
    t.intensity = static_cast<float>(number(in, -1, 5));
  }
  const float weight = static_cast<float>(number(in, -1, 2));
  const float coverIntensity = static_cast<float>(number(in, -1, 5));
  const float aspect = static_cast<float>(number(in, 0, 10));
  const int requestedEdge = in.ConsumeIntegralInRange<int>(-2, 6);
  const bool withCover = in.ConsumeIntegralInRange<int>(0, 3) == 0;  // the search is costly
  const std::string prompt = in.ConsumeRemainingBytesAsString();

  const Program program = parsePrompt(prompt);
  State states[2];
  for (int k = 0; k < 2; ++k) {
    evaluate(program, times[k], states[k]);
    fuzzNone(stateViolations(states[k]), "evaluated state", input);
    fuzzCheck(states[k].cover == 0, "evaluation wrote the cover", input);
  }
  State blend;
  lerpState(states[0], states[1], weight, blend);
  sanitizeState(blend);
  fuzzNone(stateViolations(blend), "sanitized blend", input);

  if (withCover) {
    const int edge = effectiveEdge(program, requestedEdge);
    const float cover = computeCover(program, coverIntensity, aspect, edge, times[0].bpm);
    fuzzCheck(std::isfinite(cover) && cover >= 0 && cover <= 2.0f,
              "cover " + std::to_string(cover) + " in edge mode " + std::to_string(edge), input);
    if (edge == EdgeAuto) fuzzCheck(cover <= std::log2(1.5f) + 1e-6f, "auto cover above log2(1.5)", input);
    if (edge >= EdgeMirror && edge <= EdgeTransparent) fuzzCheck(cover == 0, "cover in a non-covering mode", input);
  }
  return 0;
}
