/*
 * Reads a clip's musical time off a song's beat grid by shifting clip seconds by start into song
 * time and asking gridPosition or gridTime. steadyGrid and withTempo build evenly spaced grids
 * from a tempo and a bar anchor.
 */
#include "audio/song_clock.h"

#include <algorithm>
#include <cmath>

#include "motion/meter.h"

namespace knt {

BeatReport SongClock::report(double seconds) const {
  const GridPosition p = gridPosition(grid, start + seconds);
  BeatReport info{float(p.bpm), float(p.barPhase / BEATS_PER_BAR)};
  // The test also turns a NaN phase into 0.
  if (!(info.barPhase < 1.0f)) info.barPhase = 0.0f;  // rounding just below a bar line
  return info;
}

double SongClock::countedBeats(double seconds) const {
  // The counter begins at the first frame's phase in beats, then adds the grid beats passed since
  // the clip's start.
  return double(BEATS_PER_BAR) * report(0).barPhase + gridPosition(grid, start + seconds).beat - gridPosition(grid, start).beat;
}

double SongClock::secondsAfter(double beats) const {
  return gridTime(grid, gridPosition(grid, start).beat + beats) - start;
}

BeatGrid steadyGrid(double bpm, double barStart, double from, double to) {
  const double period = 60.0 / bpm;
  const long first = long(std::ceil((from - barStart) / period));
  // At 120 bpm, barStart 1.0, from 0, to 3: first = -2, last = 4, seven beats from 0 to 3 s; the
  // max keeps two beats even when the span is shorter.
  const long last = std::max(first + 1, long(std::floor((to - barStart) / period)));
  BeatGrid grid;
  for (long k = first; k <= last; ++k) grid.beats.push_back(barStart + double(k) * period);
  // Beat k starts a bar when k is a whole number of bars.
  grid.downbeat = int(((-first) % BEATS_PER_BAR + BEATS_PER_BAR) % BEATS_PER_BAR);
  return grid;
}

BeatGrid withTempo(const BeatGrid& grid, double bpm, double seconds, double duration) {
  // Visits every bar start of the grid and keeps the one nearest `seconds` as the new grid's
  // anchor.
  double barStart = gridTime(grid, grid.downbeat);
  for (size_t i = size_t(grid.downbeat); i < grid.beats.size(); i += BEATS_PER_BAR)
    if (std::fabs(grid.beats[i] - seconds) < std::fabs(barStart - seconds)) barStart = grid.beats[i];
  return steadyGrid(bpm, barStart, 0, duration);
}

}  // namespace knt
