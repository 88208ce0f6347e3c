// `kinetra beats`: the tempo, beat times, bar starts and confidence of a song.
#pragma once

#include <string>
#include <vector>

#include "audio/beat_analysis.h"

namespace knt {

// Runs `kinetra beats` on its arguments (without the command name); returns the exit code:
// 0 when a beat grid was found, 1 when the song has no usable beat or ffmpeg cannot be run.
// Throws UsageError for bad arguments or a file that cannot be read as audio.
int beatsCommand(const std::vector<std::string>& args);

// The text of `kinetra beats --help`.
extern const char* const BEATS_HELP;

// Listens to the song at `path` through `ffmpeg`, as `kinetra beats` and `kinetra render
// --audio` do; `reads` says whether it is read again afterwards. Throws UsageError when the
// file cannot be read as audio, NoBeatError when it has no usable beat, and
// std::runtime_error when ffmpeg cannot be run.
BeatAnalysis listenTo(const std::string& path, const std::string& ffmpeg, Reads reads = Reads::Once);

// Makes beat `number` of the grid (1 for its first beat) start a bar, as --downbeat asks.
// Throws UsageError, naming the song at `path`, when the grid has fewer beats.
void applyDownbeat(BeatGrid& grid, long number, const std::string& path);

}  // namespace knt
