#include "audio/tempo_choice.h"

#include <algorithm>
#include <cmath>

namespace knt {

namespace {

// On-beat onsets at least this many times as strong as those between the beats make a beat.
constexpr double PULSE_RATIO = 1.5;
// A backbeat this strong is clear, and wins over the tracker's octave when it is this much
// stronger than the backbeat there.
constexpr double CLEAR_BACKBEAT = 0.5, BACKBEAT_MARGIN = 0.3;
// Without a backbeat to go by, the octave nearest this tempo (within the range) is the usual one.
constexpr double USUAL_BPM = 120;

double medianOf(std::vector<float> values) {
  if (values.empty()) return 0;
  const size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + long(mid), values.end());
  return values[mid];
}

// The mean of `values` over each beat of a four-beat cycle, relative to their overall mean;
// false when they are all 0 or there are fewer than two cycles.
bool cycleMeans(const std::vector<float>& values, double (&mean)[4]) {
  if (values.size() < 8) return false;
  double sum[4] = {0, 0, 0, 0}, all = 0;
  size_t count[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < values.size(); ++i) {
    sum[i % 4] += values[i];
    ++count[i % 4];
    all += values[i];
  }
  if (!(all > 0)) return false;
  for (int r = 0; r < 4; ++r) mean[r] = sum[r] / double(count[r]) / (all / double(values.size()));
  return true;
}

}  // namespace

bool onsetsFallOnTheBeats(const std::vector<float>& onBeats, const std::vector<float>& between) {
  const double on = medianOf(onBeats);
  return on > 0 && on >= PULSE_RATIO * medianOf(between);
}

BeatSpan steadySpan(const std::vector<float>& onBeats, const std::vector<float>& between, size_t window) {
  const size_t n = std::min(onBeats.size(), between.size());
  BeatSpan span{1, 0};
  for (size_t i = 0; i < n; ++i) {
    const size_t from = i - std::min(i, window / 2), to = std::min(n, from + window);
    const std::vector<float> on(onBeats.begin() + long(from), onBeats.begin() + long(to));
    const std::vector<float> off(between.begin() + long(from), between.begin() + long(to));
    if (!onsetsFallOnTheBeats(on, off)) continue;
    if (span.first > span.last) span.first = i;
    span.last = i;
  }
  return span;
}

double backbeatStrength(const std::vector<float>& snareOnBeats, const std::vector<float>& kickOnBeats) {
  double snare[4], kick[4] = {1, 1, 1, 1};
  if (!cycleMeans(snareOnBeats, snare)) return 0;
  const bool kicks = cycleMeans(kickOnBeats, kick);
  double best = -HUGE_VAL;
  for (int q = 0; q < 2; ++q) {
    const double backbeat = std::min(snare[q], snare[q + 2]) - std::max(snare[q + 1], snare[(q + 3) % 4]);
    const double kickOnBackbeat = kicks ? (kick[q] + kick[q + 2] - kick[q + 1] - kick[(q + 3) % 4]) / 2 : 0;
    best = std::max(best, backbeat - std::max(0.0, kickOnBackbeat));
  }
  return best;
}

int chooseOctave(const std::vector<OctaveCandidate>& candidates, double minBpm, double maxBpm) {
  const auto within = [&](const OctaveCandidate& c) { return c.bpm >= minBpm && c.bpm <= maxBpm; };
  int strongest = -1;
  for (size_t i = 0; i < candidates.size(); ++i)
    if (within(candidates[i]) && (strongest < 0 || candidates[i].backbeat > candidates[size_t(strongest)].backbeat))
      strongest = int(i);
  if (strongest < 0) return -1;
  const double strongestBackbeat = candidates[size_t(strongest)].backbeat;
  if (within(candidates[0])) {
    const bool clearlyStronger =
        strongestBackbeat >= CLEAR_BACKBEAT && strongestBackbeat >= candidates[0].backbeat + BACKBEAT_MARGIN;
    return clearlyStronger ? strongest : 0;
  }
  if (strongestBackbeat >= CLEAR_BACKBEAT) return strongest;
  const double middle = USUAL_BPM >= minBpm && USUAL_BPM <= maxBpm ? USUAL_BPM : std::sqrt(minBpm * maxBpm);
  int nearest = -1;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!within(candidates[i])) continue;
    const double off = std::fabs(std::log(candidates[i].bpm / middle));
    if (nearest < 0 || off < std::fabs(std::log(candidates[size_t(nearest)].bpm / middle))) nearest = int(i);
  }
  return nearest;
}

}  // namespace knt
