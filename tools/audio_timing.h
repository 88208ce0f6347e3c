// A clip rendered to a song (`kinetra render --audio`): the simulated host plays the song's
// beat grid from where the clip begins in it, and the clip takes its length and tempo from the
// song. Times are in seconds.
#pragma once

#include "ffgl/ffgl_abi.h"
#include "tools/beat_grid.h"
#include "tools/song_sections.h"
#include "tools/render_options.h"

namespace knt {

// A clip's musical time, from a song's beat grid, as a host playing the song from `start`
// reports it. The song's bars count from its first downbeat (bar 1): before it the host holds
// the bar phase at 0, as a transport waiting for bar 1 does, so that a program's steps line up
// with the song's bars.
struct SongClock {
  BeatGrid grid;
  double start = 0;
  std::vector<SongSection> sections;  // the song's, for the contact sheet  // the song's time at the host's time 0 (a render's first, maybe unseen, frame)

  // What the host reports `seconds` after `start`: the tempo of the grid's beats around that
  // moment, and the bar phase (0..1) between them, 0 before the first downbeat.
  BeatInfoStruct report(double seconds) const;
  // The beats the plug-in's bar counter has counted `seconds` after `start`: it starts from the
  // bar phase of the first report and counts a bar each time the phase wraps.
  double countedBeats(double seconds) const;
  // How far after `start` the counter has counted `beats` more beats than at its start.
  double secondsAfter(double beats) const;

 private:
  double countFrom() const;  // the song's time the counter starts to move: start, or bar 1 after it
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

// Listens to the song of --audio and sets the clip to it: its length (the rest of the song
// from --start unless --bars or --seconds say otherwise), its tempo (the song's, or --bpm: the
// song's beats at that octave, or its bars in place at another tempo) and the beats --downbeat
// makes start a bar. A song
// without a usable beat is followed at --bpm from the clip's first frame, with a note on
// stderr; without --bpm that is an error (NoBeatError). Throws UsageError for a song it
// cannot read, a --start past its end, or too few frames a bar at its tempo.
SongClock followSong(RenderOptions& o);

}  // namespace knt
