#include "audio/tempo_choice.h"

#include <algorithm>
#include <cmath>

#include "audio/statistics.h"
#include "motion/meter.h"

namespace knt {

namespace {

// Onsets fall on the beats when the typical onset on a beat is at least PULSE_RATIO times the
// typical onset between the notes of a rhythm, and stronger than those on PULSE_SHARE of the
// beats. Tuned on bench/material against white and pink noise, a held tone and speech (espeak
// in English and Vietnamese): the songs' ratios lie mostly from 1.1 to 3 and their shares from
// 0.6 to 1 (five songs without drums, a hymn and a string ballad among them, fall below 1.05
// and are refused); noise has 1.0 and 0.43 to 0.5, the tone 1.03 and 0.76, speech 1.09 and
// 0.54. (A ratio of 1.5 between the onsets on the beat and those a quarter beat on refused a
// third of the songs: their sixteenths fall there.)
constexpr double PULSE_RATIO = 1.05, PULSE_SHARE = 0.6;
// A backbeat this strong is clear, and wins over the tracker's octave when it is this much
// stronger than the backbeat there.
constexpr double CLEAR_BACKBEAT = 0.5, BACKBEAT_MARGIN = 0.3;
// Without a backbeat to go by, the octave nearest this tempo (within the range) is the usual one.
constexpr double USUAL_BPM = 120;
// The tempi a listener taps, where the range asked for allows: a tracker's octave outside
// them gives way to one inside. Tuned on bench/material (MIDI tempos as truth): the octave was
// right on 57 % of the songs with the tracker's octave kept from 40 to 240 bpm, 83 % with it
// kept from 68 to 180 (held-out songs: 55 % to 86 %); 62 to 180 and 70 to 190 did worse, 70
// to 180 as well.
constexpr double TAP_MIN_BPM = 68, TAP_MAX_BPM = 180;

// The mean of `values` over each beat of a bar, relative to their overall mean; false when they
// are all 0 or there are fewer than two bars.
bool cycleMeans(const std::vector<float>& values, double (&mean)[BEATS_PER_BAR]) {
  if (values.size() < 2 * BEATS_PER_BAR) return false;
  double sum[BEATS_PER_BAR] = {}, all = 0;
  size_t count[BEATS_PER_BAR] = {};
  for (size_t i = 0; i < values.size(); ++i) {
    sum[i % BEATS_PER_BAR] += values[i];
    ++count[i % BEATS_PER_BAR];
    all += values[i];
  }
  if (!(all > 0)) return false;
  for (int r = 0; r < BEATS_PER_BAR; ++r) mean[r] = sum[r] / double(count[r]) / (all / double(values.size()));
  return true;
}

}  // namespace

bool onsetsFallOnTheBeats(const std::vector<float>& onBeats, const std::vector<float>& between) {
  const double on = upperMedianOf(onBeats);
  const size_t n = std::min(onBeats.size(), between.size());
  size_t stronger = 0;
  for (size_t i = 0; i < n; ++i) stronger += onBeats[i] > between[i] ? 1 : 0;
  return on > 0 && on >= PULSE_RATIO * upperMedianOf(between) && double(stronger) >= PULSE_SHARE * double(n);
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
  double snare[BEATS_PER_BAR], kick[BEATS_PER_BAR] = {1, 1, 1, 1};
  if (!cycleMeans(snareOnBeats, snare)) return 0;
  const bool kicks = cycleMeans(kickOnBeats, kick);
  double best = -HUGE_VAL;
  for (int q = 0; q < 2; ++q) {
    const double backbeat = std::min(snare[q], snare[q + 2]) - std::max(snare[q + 1], snare[(q + 3) % BEATS_PER_BAR]);
    const double kickOnBackbeat = kicks ? (kick[q] + kick[q + 2] - kick[q + 1] - kick[(q + 3) % BEATS_PER_BAR]) / 2 : 0;
    best = std::max(best, backbeat - std::max(0.0, kickOnBackbeat));
  }
  return best;
}

namespace {

// chooseOctave within one range.
int chooseWithin(const std::vector<OctaveCandidate>& candidates, double minBpm, double maxBpm) {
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

}  // namespace

int chooseOctave(const std::vector<OctaveCandidate>& candidates, double minBpm, double maxBpm) {
  const double tapMin = std::max(minBpm, TAP_MIN_BPM), tapMax = std::min(maxBpm, TAP_MAX_BPM);
  const int tapped = tapMin < tapMax ? chooseWithin(candidates, tapMin, tapMax) : -1;
  return tapped >= 0 ? tapped : chooseWithin(candidates, minBpm, maxBpm);
}

}  // namespace knt
