// A clip played to a song: the musical time a host playing the song reports, frame by frame,
// from where the clip begins in it. Times are in seconds.
#pragma once

#include "audio/beat_grid.h"

namespace knt {

// What a host reports of the music at a moment, in the single precision it sends.
struct BeatReport {
  float bpm = 0;
  float barPhase = 0;  // 0..1 over a bar, below 1
};

// A clip's musical time, from a song's beat grid, as a host playing the song from `start`
// reports it.
struct SongClock {
  BeatGrid grid;
  double start = 0;  // the song's time at the host's time 0 (a render's first, maybe unseen, frame)

  // What the host reports `seconds` after `start`: the tempo of the grid's beats around that
  // moment, and the bar phase between them.
  BeatReport report(double seconds) const;
  // The beats the plug-in's bar counter has counted `seconds` after `start`: it starts from the
  // bar phase of the first report and counts a bar each time the phase wraps.
  double countedBeats(double seconds) const;
  // How far after `start` the counter has counted `beats` more beats than at its start.
  double secondsAfter(double beats) const;
};

// A steady grid of `bpm` with a bar starting at `barStart`, over the song's `from` to `to`
// (at least two beats).
BeatGrid steadyGrid(double bpm, double barStart, double from, double to);

// `grid` at the steady tempo `bpm` over the song's first `duration` seconds, keeping the bar
// start of `grid` nearest `seconds` where it is.
BeatGrid withTempo(const BeatGrid& grid, double bpm, double seconds, double duration);

// `grid`, heard at `heardBpm`, played at `bpm`: the grid's own beats at that octave (every
// other beat, or the beats and the points halfway between them) when `bpm` is within about
// 4 % of an octave of `heardBpm` (up to two octaves either way), else withTempo.
BeatGrid atTempo(const BeatGrid& grid, double heardBpm, double bpm, double seconds, double duration);

}  // namespace knt
