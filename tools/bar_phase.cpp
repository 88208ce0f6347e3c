#include "tools/bar_phase.h"

#include <algorithm>
#include <cmath>

namespace knt {

namespace {

// How much each cue counts, against the others.
constexpr double HARMONY_WEIGHT = 1, BASS_WEIGHT = 1, ENERGY_WEIGHT = 0.5, KICK_WEIGHT = 0.5, SNARE_WEIGHT = 0.5;
// How much a bar starting where the music starts counts: it decides only between phases the
// music itself leaves close.
constexpr double START_WEIGHT = 0.2;
// The notes this many beats before a beat are compared with those as many beats from it.
constexpr size_t NOTE_SPAN = 2;

PitchClasses sumOver(const std::vector<PitchClasses>& notes, size_t from, size_t to) {
  PitchClasses sum{};
  for (size_t i = from; i < to; ++i)
    for (size_t c = 0; c < 12; ++c) sum[c] += notes[i][c];
  return sum;
}

// 1 - the cosine of the angle between two note profiles: 0 for the same notes, 1 for none
// in common; 0 when either is silent.
double noteChange(const PitchClasses& a, const PitchClasses& b) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t c = 0; c < 12; ++c) {
    ab += double(a[c]) * b[c];
    aa += double(a[c]) * a[c];
    bb += double(b[c]) * b[c];
  }
  return aa > 0 && bb > 0 ? 1 - ab / std::sqrt(aa * bb) : 0;
}

std::vector<double> noteChanges(const std::vector<PitchClasses>& notes) {
  std::vector<double> change(notes.size(), 0);
  for (size_t i = NOTE_SPAN; i + NOTE_SPAN <= notes.size(); ++i)
    change[i] = noteChange(sumOver(notes, i - NOTE_SPAN, i), sumOver(notes, i, i + NOTE_SPAN));
  return change;
}

double meanOf(const std::vector<double>& v, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += v[i];
  return to > from ? sum / double(to - from) : 0;
}

// The mean of `v` over the beats i = phase (mod 4), over the mean of all, less 1: how much
// more than usual those beats carry.
double contrast(const std::vector<double>& v, int phase) {
  const double all = meanOf(v, 0, v.size());
  if (!(all > 0)) return 0;
  double sum = 0;
  size_t count = 0;
  for (size_t i = size_t(phase); i < v.size(); i += 4, ++count) sum += v[i];
  return count > 0 ? sum / double(count) / all - 1 : 0;
}

}  // namespace

BarCues barCues(const BeatFeatures& f) {
  BarCues cues;
  cues.harmony = noteChanges(f.chroma);
  cues.bass = noteChanges(f.bass);
  const std::vector<double> loud(f.loudness.begin(), f.loudness.end());
  cues.energy.assign(loud.size(), 0);
  for (size_t i = 4; i + 4 <= loud.size(); ++i) {
    const double before = meanOf(loud, i - 4, i), after = meanOf(loud, i, i + 4);
    if (before > 0 && after > 0) cues.energy[i] = std::fabs(std::log(after / before));
  }
  return cues;
}

int chooseBarPhase(const BeatFeatures& f, size_t firstSounding) {
  if (f.size() < 8) return 0;
  const BarCues cues = barCues(f);
  const std::vector<double> kick(f.kick.begin(), f.kick.end()), snare(f.snare.begin(), f.snare.end());
  int best = 0;
  double bestScore = -HUGE_VAL;
  for (int phase = 0; phase < 4; ++phase) {
    const double backbeat = (contrast(snare, (phase + 1) % 4) + contrast(snare, (phase + 3) % 4) -
                             contrast(snare, phase) - contrast(snare, (phase + 2) % 4)) / 2;
    double score = HARMONY_WEIGHT * contrast(cues.harmony, phase) + BASS_WEIGHT * contrast(cues.bass, phase) +
                   ENERGY_WEIGHT * contrast(cues.energy, phase) + KICK_WEIGHT * contrast(kick, phase) +
                   SNARE_WEIGHT * backbeat;
    if (size_t(phase) == firstSounding % 4) score += START_WEIGHT;
    if (score > bestScore) {
      bestScore = score;
      best = phase;
    }
  }
  return best;
}

}  // namespace knt
