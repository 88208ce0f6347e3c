#include "audio/song_sections.h"

#include <algorithm>
#include <cmath>

#include "motion/meter.h"

namespace knt {

namespace {

// A tempo change counts when the tempo moves by more than this share.
constexpr double TEMPO_STEP = 0.02;
// Sections are compared over this many bars either side of a bar line, and last at least as
// many bars.
constexpr int SPAN = 4;
// A change of this much (the sum of the changes in log loudness, share of bars with a kick,
// brightness and notes) starts a section.
constexpr double NEW_SECTION = 0.35;
constexpr double BRIGHTNESS_WEIGHT = 3, NOTES_WEIGHT = 0.5;
// A bar has a kick when its bass onsets reach this share of the song's strong ones.
constexpr double KICK_SHARE = 0.3;
// A section is quieter than another below this share of its energy; loud at this energy.
constexpr double QUIETER = 0.85, LOUD = 0.8;
// A bar whose onsets are below this share of the median bar's only rings on.
constexpr double RINGING = 0.1;
// Where the kick plays on, only a section this much less energetic than the music around it is
// a breakdown, and only one this much more energetic than the section before it a drop: set
// between a level that moves by 5 dB with the same notes (an energy ratio of 0.73: one steady
// song) and the made house track's intro of kick and hats against its drop (0.59 from samples
// in memory, about 0.61 through ffmpeg).
constexpr double MUCH_QUIETER = 0.66;
// A section rises when its last bar is this much louder than its first.
constexpr double RISING = 1.25;

struct Span {
  double loudness = 0, onsets = 0, notes = 0, kicked = 0, brightness = 0;
  PitchClasses chroma{};
};

Span spanOf(const std::vector<BarSound>& bars, size_t from, size_t to, double kickFloor) {
  Span s;
  for (size_t i = from; i < to; ++i) {
    s.loudness += bars[i].loudness;
    s.onsets += bars[i].onsets;
    for (float c : bars[i].chroma) s.notes += c;
    s.kicked += bars[i].kick >= kickFloor ? 1 : 0;
    s.brightness += bars[i].brightness;
    for (size_t c = 0; c < 12; ++c) s.chroma[c] += bars[i].chroma[c];
  }
  const double n = double(std::max<size_t>(to - from, 1));
  s.loudness /= n;
  s.onsets /= n;
  s.notes /= n;
  s.kicked /= n;
  s.brightness /= n;
  return s;
}

double change(const Span& a, const Span& b) {
  const double loud = a.loudness > 0 && b.loudness > 0 ? std::fabs(std::log(b.loudness / a.loudness)) : 0;
  return loud + std::fabs(b.kicked - a.kicked) + BRIGHTNESS_WEIGHT * std::fabs(b.brightness - a.brightness) +
         NOTES_WEIGHT * noteChange(a.chroma, b.chroma);
}

// The bars where sections start: 0, then the strongest changes that peak within SPAN - 1 bars
// either side, each at least SPAN bars from the others.
std::vector<size_t> sectionStarts(const std::vector<BarSound>& bars, double kickFloor) {
  std::vector<double> novelty(bars.size(), 0);
  for (size_t j = SPAN; j + SPAN <= bars.size(); ++j)
    novelty[j] = change(spanOf(bars, j - SPAN, j, kickFloor), spanOf(bars, j, j + SPAN, kickFloor));
  // A change counts where it peaks: inside a build that rises bar by bar, the bars near its
  // start and end see more change than its middle.
  std::vector<size_t> order;
  for (size_t j = SPAN; j + SPAN <= bars.size(); ++j) {
    const size_t from = j - std::min(j, size_t(SPAN - 1)), to = std::min(bars.size(), j + SPAN);
    const double peak = *std::max_element(novelty.begin() + long(from), novelty.begin() + long(to));
    if (novelty[j] >= NEW_SECTION && novelty[j] == peak) order.push_back(j);
  }
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return novelty[a] > novelty[b]; });
  std::vector<size_t> starts = {0};
  for (size_t j : order) {
    const bool apart = std::all_of(starts.begin(), starts.end(),
                                   [j](size_t s) { return (j > s ? j - s : s - j) >= size_t(SPAN); });
    if (apart) starts.push_back(j);
  }
  std::sort(starts.begin(), starts.end());
  return starts;
}

struct Piece {
  double energy;
  bool kick, rising;
};

std::string labelOf(const std::vector<Piece>& p, size_t i) {
  const size_t n = p.size();
  const auto louder = [&](size_t j) { return p[i].energy < QUIETER * p[j].energy; };  // section j is louder
  if (n > 1 && i == 0 && (louder(1) || (!p[0].kick && p[1].kick))) return "intro";
  if (n > 1 && i == n - 1 && (louder(i - 1) || (!p[i].kick && p[i - 1].kick))) return "outro";
  // Without a kick, quieter than the music before and after it; with one, much quieter.
  const auto dips = [&](size_t j) {
    return p[i].kick ? p[i].energy < MUCH_QUIETER * p[j].energy : louder(j);
  };
  if (i > 0 && i + 1 < n && (!p[i].kick || p[i].energy < LOUD)) {
    bool before = false, after = false;
    for (size_t j = 0; j < i; ++j) before = before || dips(j);
    for (size_t j = i + 1; j < n; ++j) after = after || dips(j);
    if (before && after) return "breakdown";
  }
  const auto drop = [&](size_t j) {
    return j > 0 && p[j].kick && p[j].energy >= LOUD &&
           (!p[j - 1].kick || p[j - 1].energy < MUCH_QUIETER * p[j].energy || p[j - 1].rising);
  };
  if (drop(i)) return "drop";
  if (i + 1 < n && p[i].rising && drop(i + 1)) return "build";
  return "section";
}

}  // namespace

std::vector<TempoChange> tempoMap(const BeatGrid& grid) {
  const std::vector<double>& b = grid.beats;
  std::vector<TempoChange> map;
  if (b.size() < 2) return map;
  const auto barTempo = [&](size_t i) {
    const size_t end = std::min(i + BEATS_PER_BAR, b.size() - 1);
    return 60.0 * double(end - i) / (b[end] - b[i]);
  };
  // Where each stretch of one tempo starts, found bar by bar...
  std::vector<size_t> starts = {0};
  double current = barTempo(0);
  const auto differ = [](double a, double b) { return std::fabs(a / b - 1) > TEMPO_STEP; };
  for (size_t i = 0; i + 8 < b.size(); ++i) {
    const double bpm = barTempo(i);
    if (differ(bpm, current) && !differ(barTempo(i + BEATS_PER_BAR), bpm)) {
      starts.push_back(i);
      current = bpm;
    }
  }
  // ...and its tempo fitted over all its beats: the spacing of a bar or two rounds to the
  // tracker's steps, a stretch of many bars does not.
  for (size_t s = 0; s < starts.size(); ++s) {
    const size_t last = s + 1 < starts.size() ? starts[s + 1] : b.size() - 1;
    map.push_back({b[starts[s]], 60.0 / fittedPeriod(b, starts[s], last)});
  }
  return map;
}

double mainTempo(const std::vector<TempoChange>& tempos, double end) {
  double bpm = 0, longest = -1;
  for (size_t i = 0; i < tempos.size(); ++i) {
    const double until = i + 1 < tempos.size() ? tempos[i + 1].time : end;
    if (until - tempos[i].time > longest) {
      longest = until - tempos[i].time;
      bpm = tempos[i].bpm;
    }
  }
  return bpm;
}

std::vector<BarSound> barSounds(const BeatGrid& grid, const BeatFeatures& heard) {
  std::vector<BarSound> bars;
  const std::vector<size_t> starts = barStarts(grid);
  const size_t beats = std::min(grid.beats.size(), heard.size());
  for (size_t s = 0; s < starts.size(); ++s) {
    const size_t first = starts[s], end = s + 1 < starts.size() ? starts[s + 1] : first + BEATS_PER_BAR;
    if (end > beats) break;
    BarSound bar;
    bar.time = grid.beats[first];
    const double n = double(end - first);
    for (size_t i = first; i < end; ++i) {
      bar.loudness += heard.loudness[i] / n;
      bar.onsets += (heard.onset[i] + heard.between[i]) / n;
      bar.kick += heard.kick[i] / n;
      bar.brightness += heard.brightness[i] / n;
      for (size_t c = 0; c < 12; ++c) bar.chroma[c] += heard.chroma[i][c] * BEATS_PER_BAR / float(n);
    }
    bars.push_back(bar);
  }
  return bars;
}

std::vector<SongSection> songSections(const std::vector<BarSound>& heard) {
  // The bars at the end that only ring on (no onsets to speak of) belong to the last section.
  std::vector<double> onsets;
  for (const BarSound& b : heard) onsets.push_back(b.onsets);
  std::sort(onsets.begin(), onsets.end());
  std::vector<BarSound> bars = heard;
  while (!bars.empty() && bars.back().onsets < RINGING * onsets[onsets.size() / 2]) bars.pop_back();
  if (bars.empty()) return {};
  std::vector<double> kicks;
  for (const BarSound& b : bars) kicks.push_back(b.kick);
  std::sort(kicks.begin(), kicks.end());
  const double kickFloor = KICK_SHARE * kicks[kicks.size() * 9 / 10];
  const std::vector<size_t> starts = sectionStarts(bars, kickFloor);

  // A section's energy: its loudness, its onsets and its notes, each against the most any
  // section has, averaged, then against the most energetic section.
  std::vector<Span> spans;
  Span most;
  for (size_t s = 0; s < starts.size(); ++s) {
    spans.push_back(spanOf(bars, starts[s], s + 1 < starts.size() ? starts[s + 1] : bars.size(), kickFloor));
    most.loudness = std::max(most.loudness, spans.back().loudness);
    most.onsets = std::max(most.onsets, spans.back().onsets);
    most.notes = std::max(most.notes, spans.back().notes);
  }
  const auto share = [](double v, double max) { return max > 0 ? v / max : 0; };
  std::vector<Piece> pieces;
  double strongest = 0;
  for (size_t s = 0; s < starts.size(); ++s) {
    const size_t from = starts[s], to = s + 1 < starts.size() ? starts[s + 1] : bars.size();
    const double energy = (share(spans[s].loudness, most.loudness) + share(spans[s].onsets, most.onsets) +
                           share(spans[s].notes, most.notes)) / 3;
    pieces.push_back({energy, spans[s].kicked >= 0.5, bars[to - 1].loudness >= RISING * bars[from].loudness});
    strongest = std::max(strongest, energy);
  }
  std::vector<SongSection> sections;
  for (size_t s = 0; s < starts.size(); ++s) {
    pieces[s].energy = share(pieces[s].energy, strongest);
    sections.push_back({bars[starts[s]].time, int(starts[s]) + 1, "", pieces[s].energy});
  }
  for (size_t s = 0; s < starts.size(); ++s) sections[s].label = labelOf(pieces, s);
  return sections;
}

}  // namespace knt
