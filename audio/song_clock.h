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

// A clip's musical time, from a song's beat grid.
struct SongClock {
  BeatGrid grid;
  double start = 0;  // the song's time at the clip's first frame

  // What a host playing the song reports `seconds` into the clip: the tempo of the grid's
  // beats around that moment, and the bar phase between them.
  BeatReport report(double seconds) const;
  // The beats the host's bar counter has counted `seconds` into the clip. It starts from the
  // bar phase of the first frame, as the plug-in's counter does.
  double countedBeats(double seconds) const;
  // How far into the clip the counter has counted `beats` more beats than at its start.
  double secondsAfter(double beats) const;
};

// A steady grid of `bpm` with a bar starting at `barStart`, over the song's `from` to `to`
// (at least two beats).
BeatGrid steadyGrid(double bpm, double barStart, double from, double to);

// `grid` at the steady tempo `bpm` over the song's first `duration` seconds, keeping the bar
// start of `grid` nearest `seconds` where it is.
BeatGrid withTempo(const BeatGrid& grid, double bpm, double seconds, double duration);

}  // namespace knt
