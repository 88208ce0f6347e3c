#include "audio/bar_phase.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "motion/meter.h"

namespace knt {

namespace {

// How much each cue counts, against the others.
constexpr double HARMONY_WEIGHT = 1, BASS_WEIGHT = 1, ENERGY_WEIGHT = 0.5, KICK_WEIGHT = 0.5, SNARE_WEIGHT = 0.5;
// How much a bar starting where the music starts counts: it decides only between phases the
// music itself leaves close.
constexpr double START_WEIGHT = 0.2;
// The notes this many beats before a beat are compared with those as many beats from it.
constexpr size_t NOTE_SPAN = 2;
// The bars move only where the evidence favours each place over at least eight bars, by at
// least this share of the margin the whole song gives its own place; a cue counts at most
// MOST_RELATIVE times its mean there.
constexpr size_t MIN_CHANGE_BEATS = 32;
constexpr double FIRM_SHARE = 1, MOST_RELATIVE = 4;

PitchClasses sumOver(const std::vector<PitchClasses>& notes, size_t from, size_t to) {
  PitchClasses sum{};
  for (size_t i = from; i < to; ++i)
    for (size_t c = 0; c < 12; ++c) sum[c] += notes[i][c];
  return sum;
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

// The mean of `v` over the beats i = phase (mod BEATS_PER_BAR), over the mean of all, less 1:
// how much more than usual those beats carry.
double contrast(const std::vector<double>& v, int phase) {
  const double all = meanOf(v, 0, v.size());
  if (!(all > 0)) return 0;
  double sum = 0;
  size_t count = 0;
  for (size_t i = size_t(phase); i < v.size(); i += BEATS_PER_BAR, ++count) sum += v[i];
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

namespace {

// How much each beat looks like the first beat of a bar, for finding where the bars move: each
// cue against its mean over the song (at most MOST_RELATIVE, so that one loud moment does not
// outweigh bars of evidence), the loudness change only where it peaks, weighed, and the snare
// on the beats after it and after the next but one (2 and 4) rather than on it and the third.
std::vector<double> barStartEvidence(const BeatFeatures& f) {
  const BarCues cues = barCues(f);
  const auto relative = [](const std::vector<double>& v) {
    const double mean = meanOf(v, 0, v.size());
    std::vector<double> out(v.size(), 0);
    if (mean > 0)
      for (size_t i = 0; i < v.size(); ++i) out[i] = std::min(v[i] / mean, MOST_RELATIVE);
    return out;
  };
  std::vector<double> peaks(cues.energy.size(), 0);
  for (size_t i = 0; i < peaks.size(); ++i) {
    const size_t from = i - std::min(i, size_t(2)), to = std::min(peaks.size(), i + 3);
    if (cues.energy[i] == *std::max_element(cues.energy.begin() + long(from), cues.energy.begin() + long(to)))
      peaks[i] = cues.energy[i];
  }
  const std::vector<double> harmony = relative(cues.harmony), bass = relative(cues.bass), energy = relative(peaks),
                            kicks = relative(std::vector<double>(f.kick.begin(), f.kick.end())),
                            snares = relative(std::vector<double>(f.snare.begin(), f.snare.end()));
  const size_t n = f.size();
  const auto at = [&](size_t i) { return i < n ? snares[i] : 0.0; };
  std::vector<double> evidence(n);
  for (size_t i = 0; i < n; ++i)
    evidence[i] = HARMONY_WEIGHT * harmony[i] + BASS_WEIGHT * bass[i] + ENERGY_WEIGHT * energy[i] +
                  KICK_WEIGHT * kicks[i] + SNARE_WEIGHT * (at(i + 1) + at(i + 3) - at(i) - at(i + 2)) / 2;
  return evidence;
}

// Sums of the evidence over the beats of each phase, from the start: means over any span at once.
class PhaseSums {
 public:
  explicit PhaseSums(const std::vector<double>& evidence) : sums(evidence.size() + 1) {
    for (size_t i = 0; i < evidence.size(); ++i) {
      sums[i + 1] = sums[i];
      sums[i + 1][i % BEATS_PER_BAR] += evidence[i];
    }
  }
  // How much more than the mean of [from, to) its beats of `phase` carry.
  double score(size_t from, size_t to, int phase) const {
    double all = 0;
    for (size_t r = 0; r < BEATS_PER_BAR; ++r) all += sums[to][r] - sums[from][r];
    const auto below = [phase](size_t i) { return (i + BEATS_PER_BAR - 1 - size_t(phase)) / BEATS_PER_BAR; };  // beats of phase before i
    const size_t count = below(to) - below(from);
    const double own = sums[to][size_t(phase)] - sums[from][size_t(phase)];
    return count > 0 ? own / double(count) - all / double(to - from) : 0;
  }
  int best(size_t from, size_t to) const {
    int best = 0;
    for (int p = 1; p < BEATS_PER_BAR; ++p)
      if (score(from, to, p) > score(from, to, best)) best = p;
    return best;
  }

 private:
  std::vector<std::array<double, BEATS_PER_BAR>> sums;
};

// Where from `from` to `to` the bars move: the bar start k, at least MIN_CHANGE_BEATS from
// either end, before which the evidence favours one phase and after which another, each firmly
// (by `firm` a beat) and each the best on its side, with the most evidence for the two. A span
// that starts the song may start in any phase (set in `phase`); a later one starts in
// `phase`. Then again after k.
void findChanges(const PhaseSums& sums, size_t from, size_t to, int& phase, double firm,
                 std::vector<size_t>& anchors) {
  if (to < from + 2 * MIN_CHANGE_BEATS) return;
  size_t change = 0;
  int before = phase;
  double bestGain = 0;
  for (size_t k = from + MIN_CHANGE_BEATS; k + MIN_CHANGE_BEATS <= to; ++k) {
    const int p = from == 0 ? sums.best(from, k) : phase, q = int(k % BEATS_PER_BAR);
    if (q == p || sums.best(k, to) != q || sums.best(from, k) != p) continue;
    const double favourAfter = sums.score(k, to, q) - sums.score(k, to, p);
    const double favourBefore = sums.score(from, k, p) - sums.score(from, k, q);
    const double gain = favourAfter * double(to - k) + favourBefore * double(k - from);
    if (favourAfter >= firm && favourBefore >= firm && gain > bestGain) {
      bestGain = gain;
      change = k;
      before = p;
    }
  }
  if (bestGain <= 0) return;
  phase = before;
  anchors.push_back(change);
  int after = int(change % BEATS_PER_BAR);
  findChanges(sums, change, to, after, firm, anchors);
}

// The bar phase of the whole song: the phase whose beats carry the most of the cues.
int chooseBarPhase(const BeatFeatures& f, size_t firstSounding) {
  if (f.size() < 8) return 0;
  const BarCues cues = barCues(f);
  const std::vector<double> kick(f.kick.begin(), f.kick.end()), snare(f.snare.begin(), f.snare.end());
  int best = 0;
  double bestScore = -HUGE_VAL;
  for (int phase = 0; phase < BEATS_PER_BAR; ++phase) {
    const double backbeat = (contrast(snare, (phase + 1) % BEATS_PER_BAR) + contrast(snare, (phase + 3) % BEATS_PER_BAR) -
                             contrast(snare, phase) - contrast(snare, (phase + 2) % BEATS_PER_BAR)) / 2;
    double score = HARMONY_WEIGHT * contrast(cues.harmony, phase) + BASS_WEIGHT * contrast(cues.bass, phase) +
                   ENERGY_WEIGHT * contrast(cues.energy, phase) + KICK_WEIGHT * contrast(kick, phase) +
                   SNARE_WEIGHT * backbeat;
    if (size_t(phase) == firstSounding % BEATS_PER_BAR) score += START_WEIGHT;
    if (score > bestScore) {
      bestScore = score;
      best = phase;
    }
  }
  return best;
}

}  // namespace

BarPlacement placeBars(const BeatFeatures& f, size_t firstSounding) {
  BarPlacement placement;
  placement.downbeat = chooseBarPhase(f, firstSounding);
  if (f.size() < 2 * MIN_CHANGE_BEATS) return placement;
  const PhaseSums sums(barStartEvidence(f));
  // Firm: the margin by which the song as a whole favours its phase over the next best.
  double second = -HUGE_VAL;
  for (int p = 0; p < BEATS_PER_BAR; ++p)
    if (p != placement.downbeat) second = std::max(second, sums.score(0, f.size(), p));
  const double firm = FIRM_SHARE * (sums.score(0, f.size(), placement.downbeat) - second);
  if (firm > 0) findChanges(sums, 0, f.size(), placement.downbeat, firm, placement.anchors);
  placement.downbeat %= BEATS_PER_BAR;
  return placement;
}

}  // namespace knt
