#include "tools/beat_grid.h"

#include <algorithm>
#include <cmath>

namespace knt {

namespace {

// How far a tracked beat may stray from the line of its run and still belong to it.
constexpr double TOLERANCE = 0.04;
// A run starts from this many tracked beats in a row with a steady spacing...
constexpr int SEED_BEATS = 4;
// ...and counts once this many beats belong to it.
constexpr int MIN_RUN_BEATS = 8;
// Tracked beats in a row off the line that end a run.
constexpr int MAX_MISSES = 3;
// Tempo and phase at a beat are fitted to the tracked beats of its run nearest to it, up to
// this many on either side: enough to average out the tracker's jitter, few enough to follow a
// tempo that drifts.
constexpr int WINDOW_BEATS = 8;
// How far back into a run its junction with the next one is looked for, in beats.
constexpr int JUNCTION_REACH = 8;
// Tempos a run may have; the caller judges whether the song's tempo is plausible.
constexpr double MIN_RUN_PERIOD = 60.0 / 600, MAX_RUN_PERIOD = 60.0 / 20;
// The grid reaches this share of a beat before the sound starts.
constexpr double EDGE_SLACK = 0.25;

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

  // The line fitted to the 2 * WINDOW_BEATS + 1 points nearest beat k (fewer in a short run).
  Line lineNear(long k) const {
    const size_t window = std::min(points.size(), size_t(2 * WINDOW_BEATS + 1));
    const auto byBeat = [](const Point& p, long beat) { return p.k < beat; };
    const size_t at = size_t(std::lower_bound(points.begin(), points.end(), k, byBeat) - points.begin());
    const size_t first = std::min(at - std::min(at, size_t(WINDOW_BEATS)), points.size() - window);
    return fitLine(points.begin() + long(first), points.begin() + long(first + window));
  }
  double at(long k) const { return lineNear(k).at(k); }
};

// Drops the beats that stray clearly further from their lines than the others.
void rejectStrays(Run& run) {
  std::vector<double> residuals;
  double sum = 0;
  for (const Point& p : run.points) {
    residuals.push_back(std::fabs(p.t - run.at(p.k)));
    sum += residuals.back() * residuals.back();
  }
  const double limit = std::max(3.0 * std::sqrt(sum / double(run.points.size())), 0.01);
  std::vector<Point> kept;
  for (size_t i = 0; i < run.points.size(); ++i)
    if (residuals[i] <= limit) kept.push_back(run.points[i]);
  if (kept.size() >= size_t(MIN_RUN_BEATS)) run.points = std::move(kept);
}

// Grows a run from the tracked beat `first`: a seed of SEED_BEATS beats with a steady
// spacing, then every later beat that lands where the run's latest beats lead, until
// MAX_MISSES beats in a row do not. `next` receives the index of the first tracked beat after
// the run.
Run growRun(const std::vector<double>& t, size_t first, size_t& next) {
  Run run;
  next = first + 1;
  if (first + SEED_BEATS > t.size()) return run;
  const double period = (t[first + SEED_BEATS - 1] - t[first]) / (SEED_BEATS - 1);
  if (period < MIN_RUN_PERIOD || period > MAX_RUN_PERIOD) return run;
  for (size_t i = 1; i < SEED_BEATS; ++i)
    if (std::fabs(t[first + i] - t[first + i - 1] - period) > TOLERANCE) return run;
  for (size_t i = 0; i < SEED_BEATS; ++i) run.points.push_back({long(i), t[first + i]});

  int misses = 0;
  size_t last = first + SEED_BEATS - 1;
  for (size_t j = last + 1; j < t.size() && misses < MAX_MISSES; ++j) {
    const Line ahead = run.lineNear(run.points.back().k);
    const long k = ahead.nearest(t[j]);
    if (k > run.points.back().k && std::fabs(t[j] - ahead.at(k)) <= TOLERANCE) {
      run.points.push_back({k, t[j]});
      last = j;
      misses = 0;
    } else {
      ++misses;  // a stray beat, or one too close after the last
    }
  }
  next = last + 1;
  rejectStrays(run);
  return run;
}

// Where run a hands over to run b: the beat of a (at most JUNCTION_REACH beats back from
// its last tracked beat, and not before a's own first grid beat) that comes closest to a beat
// of b, before b's first tracked beat. Returns that beat of a and sets kb to b's.
long junction(const Run& a, const Run& b, long& kb) {
  const Line ahead = a.lineNear(a.points.back().k), behind = b.lineNear(b.points.front().k);
  const long lo = std::max(a.from, a.points.back().k - JUNCTION_REACH);
  const double end = b.points.front().t;
  long best = lo;
  double bestGap = HUGE_VAL;
  for (long k = lo; k == lo || ahead.at(k) <= end; ++k) {
    const long nb = behind.nearest(ahead.at(k));
    const double gap = std::fabs(ahead.at(k) - behind.at(nb));
    if (gap <= bestGap) {
      bestGap = gap;
      best = k;
      kb = nb;
    }
  }
  return best;
}

}  // namespace

std::vector<double> fitBeatGrid(const std::vector<double>& tracked, double soundStart, double soundEnd) {
  std::vector<double> t;
  for (double v : tracked)
    if (std::isfinite(v)) t.push_back(v);
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());

  std::vector<Run> runs;
  for (size_t i = 0; i < t.size();) {
    size_t next;
    Run run = growRun(t, i, next);
    if (run.points.size() >= size_t(MIN_RUN_BEATS)) {
      runs.push_back(std::move(run));
      i = next;
    } else {
      ++i;
    }
  }
  if (runs.empty()) return {};

  // The first run reaches back to the start of the sound, the last on to its end.
  Run& first = runs.front();
  const Line opening = first.lineNear(first.points.front().k);
  const double earliest = soundStart - EDGE_SLACK * opening.period;
  first.from = std::min(long(std::ceil((earliest - opening.start) / opening.period)), first.points.front().k);
  Run& last = runs.back();
  const Line closing = last.lineNear(last.points.back().k);
  last.to = std::max(long(std::floor((soundEnd - closing.start) / closing.period)), last.points.back().k);

  // Each run hands over to the next where their beats come closest. Tracked beats of a run
  // past that point are a tracker still following the old tempo: the junction is found again
  // without them.
  std::vector<double> junctionTimes(runs.size(), 0);
  for (size_t r = 0; r + 1 < runs.size(); ++r) {
    Run& a = runs[r];
    Run& b = runs[r + 1];
    long kb = 0;
    long ka = junction(a, b, kb);
    const auto past = std::find_if(a.points.begin(), a.points.end(), [ka](const Point& p) { return p.k > ka; });
    if (past != a.points.end() && past - a.points.begin() >= SEED_BEATS) {
      a.points.erase(past, a.points.end());
      ka = junction(a, b, kb);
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
  std::vector<double> t = tracked;
  std::sort(t.begin(), t.end());
  std::vector<double> out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i > 0) out.push_back((t[i - 1] + t[i]) / 2);
    out.push_back(t[i]);
  }
  return out;
}

namespace {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + long(mid), values.end());
  const double upper = values[mid];
  if (values.size() % 2 == 1) return upper;
  return (*std::max_element(values.begin(), values.begin() + long(mid)) + upper) / 2;
}

double medianOf(const std::vector<float>& values) { return median(std::vector<double>(values.begin(), values.end())); }

}  // namespace

bool halfwayAsStrong(const std::vector<float>& onBeats, const std::vector<float>& halfway) {
  const double on = medianOf(onBeats);
  return on > 0 && medianOf(halfway) >= 0.5 * on;
}

int chooseDownbeat(const std::vector<float>& strengths) {
  int best = 0;
  double bestStrength = -HUGE_VAL;
  for (int phase = 0; phase < 4; ++phase) {
    std::vector<double> bar;
    for (size_t i = size_t(phase); i < strengths.size(); i += 4) bar.push_back(strengths[i]);
    if (bar.empty()) continue;
    const double strength = median(bar);
    if (strength > bestStrength) {
      bestStrength = strength;
      best = phase;
    }
  }
  return best;
}

double gridTempo(const std::vector<double>& beats) {
  std::vector<double> spacing;
  for (size_t i = 1; i < beats.size(); ++i) spacing.push_back(beats[i] - beats[i - 1]);
  const double period = median(spacing);
  return period > 0 ? 60.0 / period : 0;
}

double gridConfidence(const std::vector<double>& grid, const std::vector<double>& tracked) {
  std::vector<double> t;
  for (double v : tracked)
    if (std::isfinite(v)) t.push_back(v);
  if (grid.empty() || t.empty()) return 0;
  std::sort(t.begin(), t.end());
  size_t gridCount = 0, agreed = 0;
  for (double g : grid) {
    if (g < t.front() - TOLERANCE || g > t.back() + TOLERANCE) continue;
    ++gridCount;
    const auto near = std::lower_bound(t.begin(), t.end(), g - TOLERANCE);
    if (near != t.end() && *near <= g + TOLERANCE) ++agreed;
  }
  return double(agreed) / double(gridCount + t.size() - agreed);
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
  p.barPhase = std::fmod(p.beat - grid.downbeat, 4.0);
  if (p.barPhase < 0) p.barPhase += 4.0;
  return p;
}

}  // namespace knt
