#include "audio/beat_grid.h"

#include <algorithm>
#include <cmath>

#include "audio/statistics.h"
#include "motion/meter.h"

namespace knt {

namespace {

// How far a tracked beat may stray from the line of its run and still belong to it.
constexpr double TOLERANCE = 0.04;
// A run starts from this many tracked beats in a row on a straight line, none further than
// SEED_TOLERANCE from it...
constexpr int SEED_BEATS = 4;
constexpr double SEED_TOLERANCE = 0.015;
// ...and counts once this many beats over this many seconds belong to it (a tracker's first
// guesses can be steady for a second or two).
constexpr int MIN_RUN_BEATS = 8;
constexpr double MIN_RUN_SECONDS = 4;
// Beats this close to their line are never strays.
constexpr double STRAY_FLOOR = 0.01;
// Stray or skipped beats in a row that end a run.
constexpr int MAX_MISSES = 3;
// Tempo and phase at a beat are fitted to the tracked beats of its run nearest to it, up to
// this many on either side: enough to average out the tracker's jitter, few enough to follow a
// tempo that drifts.
constexpr int WINDOW_BEATS = 8;
// Two runs whose tempos differ by a factor of two within this share are the same tempo heard
// in two octaves.
constexpr double OCTAVE_TOLERANCE = 0.08;
// How far back into a run its junction with the next one is looked for, in beats, and how
// close the beats of two runs come where they meet.
constexpr int JUNCTION_REACH = 16;
constexpr double JUNCTION_GAP = 0.02;
// Tempos a run may have; the caller judges whether the song's tempo is plausible.
constexpr double MIN_RUN_PERIOD = 60.0 / 600, MAX_RUN_PERIOD = 60.0 / 20;
// The grid reaches this share of a beat before the sound starts.
constexpr double EDGE_SLACK = 0.25;

// The finite times of `times`, ascending, each once.
std::vector<double> finiteSorted(const std::vector<double>& times) {
  std::vector<double> t;
  for (double v : times)
    if (std::isfinite(v)) t.push_back(v);
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
  return t;
}

// Beat k of a run is at start + period * k.
struct Line {
  double start = 0, period = 0;
  double at(long k) const { return start + period * double(k); }
  // The beat of the line nearest to time t.
  long nearest(double t) const { return std::lround((t - start) / period); }
};

struct Point {
  long k;    // beat number within the run
  double t;  // tracked time
};

// Least squares through points [first, last) as (k, t); needs two distinct k.
Line fitLine(std::vector<Point>::const_iterator first, std::vector<Point>::const_iterator last) {
  double n = 0, sk = 0, st = 0, skk = 0, skt = 0;
  for (auto p = first; p != last; ++p) {
    n += 1;
    sk += double(p->k);
    st += p->t;
    skk += double(p->k) * double(p->k);
    skt += double(p->k) * p->t;
  }
  Line line;
  line.period = (n * skt - sk * st) / (n * skk - sk * sk);
  line.start = (st - line.period * sk) / n;
  return line;
}

// A run of tracked beats with a steady spacing, numbered by beat (a missed beat leaves a gap).
struct Run {
  std::vector<Point> points;  // in order of k
  long from = 0, to = 0;      // the beats of the run that go into the grid
  bool steady = false;        // one tempo throughout: every beat lies on `whole`
  Line whole;

  // Whether one line through all the points holds them all within STEADY_SPREAD (see
  // settle); called again whenever the points change.
  void settle();

  // The line through the whole run when it is steady, else the line fitted to the
  // 2 * WINDOW_BEATS + 1 points nearest beat k (fewer in a short run).
  Line lineNear(long k) const {
    if (steady) return whole;
    const size_t window = std::min(points.size(), size_t(2 * WINDOW_BEATS + 1));
    const auto byBeat = [](const Point& p, long beat) { return p.k < beat; };
    const size_t at = size_t(std::lower_bound(points.begin(), points.end(), k, byBeat) - points.begin());
    const size_t first = std::min(at - std::min(at, size_t(WINDOW_BEATS)), points.size() - window);
    return fitLine(points.begin() + long(first), points.begin() + long(first + window));
  }
  double at(long k) const { return lineNear(k).at(k); }
};

// A run whose tracked beats all lie this close to one straight line keeps one tempo from end
// to end: its beats come from that line, fitted by least squares over the whole run, which
// averages the tracker's jitter (its beat times fall on 5.8 ms steps) over every beat instead
// of 17. Tuned on the rendered mma grooves of bench/material (steady MIDI tempos): the tempo
// found moved from within 0.1 bpm of the truth to within 0.01 bpm, while a song that drifts
// or changes phase (the mixes) keeps the window of WINDOW_BEATS.
constexpr double STEADY_SPREAD = 0.025;

void Run::settle() {
  steady = false;
  if (points.size() < size_t(MIN_RUN_BEATS)) return;
  const Line line = fitLine(points.begin(), points.end());
  for (const Point& p : points)
    if (std::fabs(p.t - line.at(p.k)) > STEADY_SPREAD) return;
  whole = line;
  steady = true;
}

// Drops the beats that stray clearly further from their lines than most (beyond three robust
// standard deviations, estimated from the median distance), twice, as the lines move with
// what is dropped.
void rejectStrays(Run& run) {
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<double> off;
    for (const Point& p : run.points) off.push_back(std::fabs(p.t - run.at(p.k)));
    const double limit = std::max(3 * 1.4826 * medianOf(off), STRAY_FLOOR);
    std::vector<Point> kept;
    for (size_t i = 0; i < run.points.size(); ++i)
      if (off[i] <= limit) kept.push_back(run.points[i]);
    if (kept.size() < size_t(MIN_RUN_BEATS) || kept.size() == run.points.size()) return;
    run.points = std::move(kept);
  }
}

// Grows a run from the tracked beat `first`: a seed of SEED_BEATS beats in a row with a
// steady spacing, then every later beat that lands where the run's latest beats lead. A stray
// beat or a beat the tracker skipped counts against the run, two beats in a row count for it;
// once the count against reaches 2 * MAX_MISSES the run ends where the trouble began. (A
// tracker reporting every other beat, or twice as many, has found another tempo, not missed
// beats.) `next` receives the index of the first tracked beat after the run.
Run growRun(const std::vector<double>& t, size_t first, size_t& next) {
  Run run;
  next = first + 1;
  if (first + SEED_BEATS > t.size()) return run;
  for (size_t i = 0; i < SEED_BEATS; ++i) run.points.push_back({long(i), t[first + i]});
  const Line seed = run.lineNear(0);
  bool steady = seed.period >= MIN_RUN_PERIOD && seed.period <= MAX_RUN_PERIOD;
  for (const Point& p : run.points) steady = steady && std::fabs(p.t - seed.at(p.k)) <= SEED_TOLERANCE;
  if (!steady) {
    run.points.clear();
    return run;
  }

  size_t solidPoints = run.points.size(), solidLast = first + SEED_BEATS - 1;
  long against = 0;
  for (size_t j = solidLast + 1; j < t.size() && against < 2 * MAX_MISSES; ++j) {
    const Line ahead = run.lineNear(run.points.back().k);
    const long k = ahead.nearest(t[j]);
    const long skipped = k - run.points.back().k - 1;
    if (skipped < 0 || std::fabs(t[j] - ahead.at(k)) > TOLERANCE) {
      against += 2;  // a stray beat, or one too close after the last
      continue;
    }
    run.points.push_back({k, t[j]});
    against = skipped > 0 ? against + 2 * skipped : std::max(0L, against - 1);
    if (against == 0) {
      solidPoints = run.points.size();
      solidLast = j;
    }
  }
  run.points.resize(solidPoints);
  next = solidLast + 1;
  rejectStrays(run);
  return run;
}

// Renumbers the beats of `run` to the tempo octave of `reference` when its tempo is twice or
// half the reference's: a tracker that switched octave halfway through the song. Of a run at
// twice the tempo, the beats that fall on the reference's beats are kept.
void matchOctave(Run& run, const Run& reference) {
  const long middle = (run.points.front().k + run.points.back().k) / 2;
  const Line line = reference.lineNear(reference.points.front().k);
  const double ratio = run.lineNear(middle).period / line.period;
  if (std::fabs(ratio - 2) < 2 * OCTAVE_TOLERANCE) {
    for (Point& p : run.points) p.k *= 2;
  } else if (std::fabs(ratio - 0.5) < 0.5 * OCTAVE_TOLERANCE) {
    double offBy[2] = {0, 0};
    long count[2] = {0, 0};
    for (const Point& p : run.points) {
      offBy[p.k % 2] += std::fabs(p.t - line.at(line.nearest(p.t)));
      ++count[p.k % 2];
    }
    const double mean0 = count[0] > 0 ? offBy[0] / double(count[0]) : HUGE_VAL;
    const double mean1 = count[1] > 0 ? offBy[1] / double(count[1]) : HUGE_VAL;
    const long parity = mean0 <= mean1 ? 0 : 1;
    std::vector<Point> kept;
    for (const Point& p : run.points)
      if (p.k % 2 == parity) kept.push_back({(p.k - parity) / 2, p.t});
    run.points = kept;
  }
}

// Where run a hands over to run b, looking from JUNCTION_REACH beats back from a's last
// tracked beat (not before a's own first grid beat) up to b's first tracked beat: where a beat
// of a comes within JUNCTION_GAP of a beat of b. Two tempos meet every few bars, and a causal
// tracker follows the old tempo for a while after a change, so of the meetings the one is
// taken whose grid over that stretch lies on the strongest onsets; with no meeting, the
// closest approach. Returns that beat of a and sets kb to b's.
long junction(const Run& a, const Run& b, const Onsets& onsets, long& kb) {
  const Line ahead = a.lineNear(a.points.back().k), behind = b.lineNear(b.points.front().k);
  const auto gap = [&](long k) { return std::fabs(ahead.at(k) - behind.at(behind.nearest(ahead.at(k)))); };
  const long lo = std::max(a.from, a.points.back().k - JUNCTION_REACH);
  long hi = lo, closest = lo;
  while (ahead.at(hi + 1) <= b.points.front().t) ++hi;
  std::vector<long> meetings;
  for (long k = lo; k <= hi; ++k) {
    if (gap(k) < gap(closest)) closest = k;
    if (gap(k) <= JUNCTION_GAP && (k == lo || gap(k) <= gap(k - 1)) && (k == hi || gap(k) <= gap(k + 1)))
      meetings.push_back(k);
  }
  if (meetings.empty()) meetings.push_back(closest);

  const long end = std::max(b.points.front().k, behind.nearest(ahead.at(hi)));
  long best = meetings.front();
  double bestStrength = -1;
  for (long meeting : meetings) {
    double sum = 0;
    long count = 0;
    for (long k = lo; k < meeting; ++k, ++count) sum += onsets(ahead.at(k), TOLERANCE);
    for (long k = behind.nearest(ahead.at(meeting)); k <= end; ++k, ++count) sum += onsets(behind.at(k), TOLERANCE);
    const double strength = sum / double(std::max(count, 1L));
    if (strength > bestStrength || (strength == bestStrength && gap(meeting) < gap(best))) {
      bestStrength = strength;
      best = meeting;
    }
  }
  kb = behind.nearest(ahead.at(best));
  return best;
}

// Two runs at one tempo: their tempos (at their facing ends) within this share.
constexpr double SAME_TEMPO = 0.02;
// Two runs at one tempo are in step when the beats of the first, carried on to the second,
// land within this share of a beat of its beats.
constexpr double IN_STEP = 0.15;
// Of two runs at one tempo out of step, the one whose beats carry onsets less than this share
// as strong as the other's is a tracker following something else; so is, of two runs at
// different tempos, one whose beats carry onsets less than the second share as strong.
constexpr double WEAKER = 0.8, MUCH_WEAKER = 0.5;

double medianStrength(const Run& run, const Onsets& onsets) {
  std::vector<double> strengths;
  for (const Point& p : run.points) strengths.push_back(onsets(p.t, TOLERANCE));
  return medianOf(strengths);
}

// How many beats on from a's last beat b's first beat lies, when the two runs keep one tempo
// and one phase across the gap between them; -1 when they do not.
long stepsBetween(const Run& a, const Run& b) {
  const Line ahead = a.lineNear(a.points.back().k), behind = b.lineNear(b.points.front().k);
  if (std::fabs(behind.period / ahead.period - 1) > SAME_TEMPO) return -1;
  const double period = (ahead.period + behind.period) / 2;
  const double beats = (b.points.front().t - a.points.back().t) / period;
  const long steps = std::lround(beats);
  return steps >= 1 && std::fabs(beats - double(steps)) <= IN_STEP ? steps : -1;
}

// Where no drums play (a breakdown, an intro of chords) a tracker often follows something else
// at the song's tempo, off its beat: the hats between the beats. The runs of a song at one
// tempo are joined into one wherever they keep in step across the gap between them, so the
// grid keeps the tempo and phase of the music around a break; a run out of step with its
// neighbour at the same tempo on clearly weaker onsets, or at another tempo on much weaker
// ones (a tracker guessing through chords without drums), is dropped first.
void keepInStep(std::vector<Run>& runs, const Onsets& onsets) {
  for (size_t i = 0; i + 1 < runs.size();) {
    Run& a = runs[i];
    Run& b = runs[i + 1];
    const long steps = stepsBetween(a, b);
    if (steps > 0) {
      const long shift = a.points.back().k + steps - b.points.front().k;
      for (Point p : b.points) a.points.push_back({p.k + shift, p.t});
      runs.erase(runs.begin() + long(i) + 1);
      continue;
    }
    const Line ahead = a.lineNear(a.points.back().k), behind = b.lineNear(b.points.front().k);
    const double strengthA = medianStrength(a, onsets), strengthB = medianStrength(b, onsets);
    const double weaker = std::fabs(behind.period / ahead.period - 1) <= SAME_TEMPO ? WEAKER : MUCH_WEAKER;
    if (std::min(strengthA, strengthB) < weaker * std::max(strengthA, strengthB)) {
      runs.erase(runs.begin() + long(strengthA < strengthB ? i : i + 1));
      if (i > 0) --i;
      continue;
    }
    ++i;
  }
}

}  // namespace

std::vector<double> ontoTheBass(const std::vector<double>& tracked, const Onsets& bass) {
  std::vector<double> t = finiteSorted(tracked);
  const size_t n = t.size();
  if (n < 2) return t;
  std::vector<double> half(n);
  std::vector<float> on(n), before(n);
  for (size_t i = 0; i < n; ++i) {
    std::vector<double> spacing;
    for (size_t j = i - std::min(i, size_t(4)); j < std::min(i + 4, n - 1); ++j) spacing.push_back(t[j + 1] - t[j]);
    half[i] = medianOf(spacing) / 2;
    on[i] = bass(t[i], half[i] / 2);
    before[i] = bass(t[i] - half[i], half[i] / 2);
  }
  std::vector<double> moved = t;
  for (size_t i = 0; i < n; ++i) {
    const size_t from = i - std::min(i, size_t(4)), to = std::min(i + 5, n);
    const double onBeat = medianOf(std::vector<float>(on.begin() + long(from), on.begin() + long(to)));
    const double halfway = medianOf(std::vector<float>(before.begin() + long(from), before.begin() + long(to)));
    if (halfway > 0 && halfway >= 3 * onBeat) moved[i] -= half[i];
  }
  std::sort(moved.begin(), moved.end());
  return moved;
}

std::vector<double> fitBeatGrid(const std::vector<double>& tracked, double soundStart, double soundEnd,
                                const Onsets& onsets) {
  // Beats reported before the sound starts or after it ends are the tracker's guesses.
  std::vector<double> t;
  for (double v : finiteSorted(tracked))
    if (v >= soundStart - TOLERANCE && v <= soundEnd + TOLERANCE) t.push_back(v);
  std::vector<Run> runs;
  for (size_t i = 0; i < t.size();) {
    size_t next;
    Run run = growRun(t, i, next);
    if (run.points.size() >= size_t(MIN_RUN_BEATS) && run.points.back().t - run.points.front().t >= MIN_RUN_SECONDS) {
      runs.push_back(std::move(run));
      i = next;
    } else {
      ++i;
    }
  }
  if (runs.empty()) return {};
  const Run& longest = *std::max_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
    return a.points.back().t - a.points.front().t < b.points.back().t - b.points.front().t;
  });
  for (Run& run : runs)
    if (&run != &longest) matchOctave(run, longest);
  // A run left with too few beats to fit a line by the renumbering does not count.
  runs.erase(std::remove_if(runs.begin(), runs.end(), [](const Run& r) { return r.points.size() < size_t(SEED_BEATS); }),
             runs.end());
  keepInStep(runs, onsets);
  for (Run& run : runs) run.settle();

  // The first run reaches back to the start of the sound, the last on to its end.
  Run& first = runs.front();
  const Line opening = first.lineNear(first.points.front().k);
  const double earliest = soundStart - EDGE_SLACK * opening.period;
  first.from = std::min(long(std::ceil((earliest - opening.start) / opening.period)), first.points.front().k);
  Run& last = runs.back();
  const Line closing = last.lineNear(last.points.back().k);
  last.to = std::max(long(std::floor((soundEnd - closing.start) / closing.period)), last.from);

  // Each run hands over to the next where their beats meet. Tracked beats of a run past that
  // point are a tracker still following the old tempo: the meeting is found again without them.
  std::vector<double> junctionTimes(runs.size(), 0);
  for (size_t r = 0; r + 1 < runs.size(); ++r) {
    Run& a = runs[r];
    Run& b = runs[r + 1];
    long kb = 0;
    long ka = junction(a, b, onsets, kb);
    const auto past = std::find_if(a.points.begin(), a.points.end(), [ka](const Point& p) { return p.k > ka; });
    if (past != a.points.end() && past - a.points.begin() >= SEED_BEATS) {
      a.points.erase(past, a.points.end());
      a.settle();
      ka = junction(a, b, onsets, kb);
    }
    a.to = ka - 1;
    b.from = kb + 1;
    junctionTimes[r] = (a.at(ka) + b.at(kb)) / 2;
  }

  std::vector<double> grid;
  for (size_t r = 0; r < runs.size(); ++r) {
    for (long k = runs[r].from; k <= runs[r].to; ++k) {
      // A beat a little before the start of the file is the file's first instant.
      const double beat = runs[r].at(k);
      if (beat >= -EDGE_SLACK * opening.period) grid.push_back(std::max(beat, 0.0));
    }
    if (r + 1 < runs.size()) grid.push_back(junctionTimes[r]);
  }
  return grid;
}

std::vector<double> withHalfBeats(const std::vector<double>& tracked) {
  const std::vector<double> t = finiteSorted(tracked);
  std::vector<double> out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i > 0) out.push_back((t[i - 1] + t[i]) / 2);
    out.push_back(t[i]);
  }
  return out;
}

bool halfwayAsStrong(const std::vector<float>& onBeats, const std::vector<float>& halfway) {
  const double on = medianOf(onBeats);
  return on > 0 && medianOf(halfway) >= 0.5 * on;
}

BeatGrid gridAtOctave(const BeatGrid& grid, int octave) {
  if (octave == 0 || grid.beats.size() < 2) return grid;
  BeatGrid out;
  if (octave > 0) {
    out.beats = withHalfBeats(grid.beats);
    out.downbeat = (2 * grid.downbeat) % BEATS_PER_BAR;
    for (size_t a : grid.anchors) out.anchors.push_back(2 * a);
  } else {
    const size_t parity = size_t(grid.downbeat) % 2;
    for (size_t i = parity; i < grid.beats.size(); i += 2) out.beats.push_back(grid.beats[i]);
    out.downbeat = int((size_t(grid.downbeat) - parity) / 2 % BEATS_PER_BAR);
    for (size_t a : grid.anchors)
      if (a % 2 == parity) out.anchors.push_back((a - parity) / 2);
  }
  return gridAtOctave(out, octave > 0 ? octave - 1 : octave + 1);
}

double fittedPeriod(const std::vector<double>& beats, size_t first, size_t last) {
  std::vector<Point> points;
  for (size_t i = first; i <= last; ++i) points.push_back({long(i - first), beats[i]});
  return fitLine(points.begin(), points.end()).period;
}

double gridTempo(const std::vector<double>& beats) {
  std::vector<double> spacing;
  for (size_t i = 1; i < beats.size(); ++i) spacing.push_back(beats[i] - beats[i - 1]);
  const double period = medianOf(spacing);
  return period > 0 ? 60.0 / period : 0;
}

double gridConfidence(const std::vector<double>& grid, const std::vector<double>& tracked) {
  const std::vector<double> t = finiteSorted(tracked);
  if (grid.empty() || t.empty()) return 0;
  size_t gridCount = 0, agreed = 0;
  for (double g : grid) {
    if (g < t.front() - TOLERANCE || g > t.back() + TOLERANCE) continue;
    ++gridCount;
    const auto near = std::lower_bound(t.begin(), t.end(), g - TOLERANCE);
    if (near != t.end() && *near <= g + TOLERANCE) ++agreed;
  }
  return double(agreed) / double(gridCount + t.size() - agreed);
}

size_t barAnchorAt(const BeatGrid& grid, double beat) {
  const auto after = std::upper_bound(grid.anchors.begin(), grid.anchors.end(), beat,
                                      [](double b, size_t anchor) { return b < double(anchor); });
  return after == grid.anchors.begin() ? size_t(grid.downbeat) : *(after - 1);
}

std::vector<size_t> barStarts(const BeatGrid& grid) {
  std::vector<size_t> starts;
  for (size_t i = size_t(grid.downbeat); i < grid.beats.size(); ++i)
    if ((i - barAnchorAt(grid, double(i))) % BEATS_PER_BAR == 0) starts.push_back(i);
  return starts;
}

GridPosition gridPosition(const BeatGrid& grid, double seconds) {
  const std::vector<double>& b = grid.beats;
  GridPosition p;
  if (b.size() < 2) return p;
  const size_t after = size_t(std::upper_bound(b.begin(), b.end(), seconds) - b.begin());
  const size_t i = std::min(after > 0 ? after - 1 : 0, b.size() - 2);
  const double spacing = b[i + 1] - b[i];
  p.beat = double(i) + (seconds - b[i]) / spacing;
  p.bpm = 60.0 / spacing;
  p.barPhase = std::fmod(p.beat - double(barAnchorAt(grid, p.beat)), double(BEATS_PER_BAR));
  if (p.barPhase < 0) p.barPhase += BEATS_PER_BAR;
  return p;
}

double gridTime(const BeatGrid& grid, double beat) {
  const std::vector<double>& b = grid.beats;
  if (b.size() < 2 || !std::isfinite(beat)) return 0;
  const size_t i = size_t(std::min(std::max(std::floor(beat), 0.0), double(b.size() - 2)));
  return b[i] + (beat - double(i)) * (b[i + 1] - b[i]);
}

}  // namespace knt
