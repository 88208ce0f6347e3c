// The beat grid of a song: a steady sequence of beat times refined from what a beat tracker
// reported, the beat its bars start on, and what a host would report at any moment of the
// song. Everything here is a pure function of its arguments; times are in seconds.
#pragma once

#include <functional>
#include <vector>

namespace knt {

// The tempos a song may have, in beats per minute.
constexpr double MIN_SONG_BPM = 40, MAX_SONG_BPM = 240;

struct BeatGrid {
  std::vector<double> beats;  // ascending; empty when no beat was found
  int downbeat = 0;           // index of the first beat that starts a bar (below BEATS_PER_BAR)
  // Beats after `downbeat`, ascending, that start a bar anew wherever the count of bars from
  // the bar start before would not (a bar before one is shorter or longer than BEATS_PER_BAR).
  std::vector<size_t> anchors;
};

// The beats of `grid` that start a bar, ascending.
std::vector<size_t> barStarts(const BeatGrid& grid);

// The bar start (`downbeat` or an anchor) that counts the bars at beat `beat` (fractional): the
// last at or before it, `downbeat` before the first.
size_t barAnchorAt(const BeatGrid& grid, double beat);

// Where a moment of the song falls on the grid.
struct GridPosition {
  double beat = 0;      // beats since the grid's first beat, fractional; negative before it
  double bpm = 0;       // the tempo there, from the spacing of the two grid beats around it
  double barPhase = 0;  // beats since the last bar start, in [0, BEATS_PER_BAR)
};

// The strength of the strongest onset within `halfWidth` seconds of `seconds` (of any onset,
// or of the bass onsets: kick drums, bass notes); 0 where there is none.
using Onsets = std::function<float(double seconds, double halfWidth)>;

// The tracker's beats, in order, with those that follow the off-beat moved back half a beat
// onto the bass: a beat moves where, over the nine tracked beats around it, the bass halfway
// before them is at least three times as strong as on them.
std::vector<double> ontoTheBass(const std::vector<double>& tracked, const Onsets& bass);

// Refines a tracker's beat times (any order) into a steady grid. Runs of beats with a steady
// spacing become straight lines of beats, their tempo and phase fitted by least squares with
// stray beats rejected; a change of tempo starts a new run, and two runs meet where their
// beats coincide, at the meeting whose beats lie on the strongest `onsets`. The grid reaches
// back to `soundStart` and on to `soundEnd`, the span of the song that is not silent. Empty when no steady run of at least eight beats over four
// seconds is found.
std::vector<double> fitBeatGrid(const std::vector<double>& tracked, double soundStart, double soundEnd,
                                const Onsets& onsets);

// The tracker's beats with one more beat halfway between each two: what fitBeatGrid needs to
// give a grid at twice the tempo of the beats it was given.
std::vector<double> withHalfBeats(const std::vector<double>& tracked);

// True when the beats found are every other beat of the song: the onsets halfway between them
// are about as strong as the onsets on them (each list holds one strength per beat or
// halfway point, e.g. of the low-frequency onsets there).
bool halfwayAsStrong(const std::vector<float>& onBeats, const std::vector<float>& halfway);

// `grid` at another tempo octave on the same beats: with `octave` 1 each beat and the point
// halfway to the next, with -1 every other beat (those the bar starts fall on), 0 as it is.
// Bar starts stay where they are; a bar is four beats of the new grid. Other octaves: -2 to 2.
BeatGrid gridAtOctave(const BeatGrid& grid, int octave);

// The spacing of beats `first` to `last` of `beats` (first < last) by least squares: the
// period of the straight line that passes nearest them all.
double fittedPeriod(const std::vector<double>& beats, size_t first, size_t last);

// The tempo of a grid: the median spacing of its beats as beats per minute; 0 with fewer than
// two beats.
double gridTempo(const std::vector<double>& beats);

// How well the tracker and the grid agree, from 0 to 1: the share of beats, over the span
// where the tracker reported any, that both have within 40 ms of each other, among all the
// beats either has there.
double gridConfidence(const std::vector<double>& grid, const std::vector<double>& tracked);

// The grid position at `seconds`, before the first beat and after the last extrapolated with
// the nearest spacing. A grid of fewer than two beats gives all zeros.
GridPosition gridPosition(const BeatGrid& grid, double seconds);

// The moment of the song at `beat` beats since the grid's first beat: the inverse of
// gridPosition, extrapolated the same way. 0 for a grid of fewer than two beats.
double gridTime(const BeatGrid& grid, double beat);

}  // namespace knt
