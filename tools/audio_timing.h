// A clip rendered to a song (`kinetra render --audio`): the simulated host plays the song's
// beat grid from where the clip begins in it, and the clip takes its length and tempo from the
// song. Times are in seconds.
#pragma once

#include "ffgl/ffgl_abi.h"
#include "tools/beat_grid.h"
#include "tools/render_options.h"

namespace knt {

// A clip's musical time, from a song's beat grid.
struct SongClock {
  BeatGrid grid;
  double start = 0;  // the song's time at the clip's first frame

  // What a host playing the song reports `seconds` into the clip: the tempo of the grid's
  // beats around that moment, and the bar phase (0..1) between them.
  BeatInfoStruct report(double seconds) const;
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

// Listens to the song of --audio and sets the clip to it: its length (the rest of the song
// from --start unless --bars or --seconds say otherwise), its tempo (the song's, or --bpm,
// which keeps the song's bars in place) and the beat --downbeat makes the bar start. A song
// without a usable beat is followed at --bpm from the clip's first frame, with a note on
// stderr; without --bpm that is an error (NoBeatError). Throws UsageError for a song it
// cannot read, a --start past its end, or too few frames a bar at its tempo.
SongClock followSong(RenderOptions& o);

}  // namespace knt
