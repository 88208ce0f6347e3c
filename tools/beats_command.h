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

// Reads a --bpm-range value, "LO-HI" within MIN_SONG_BPM..MAX_SONG_BPM; throws UsageError for
// anything else.
BeatOptions parseBpmRange(const std::string& text);

// Reads a --downbeat value: a beat number from 1 ("7") or a time of 0 seconds or more ("64.5",
// "64s"); throws UsageError for anything else.
BarMark parseBarMark(const std::string& text);

// Throws UsageError, naming the song at `path` and its `duration` in seconds, when a --downbeat
// time of `marks` is past the song's end.
void checkDownbeatTimes(const std::vector<BarMark>& marks, double duration, const std::string& path);


// Makes the beats `marks` name start a bar, as --downbeat asks (see startBarsOn). Throws
// UsageError, naming the song at `path`, when a mark names a beat past the grid's last.
void applyDownbeats(BeatGrid& grid, const std::vector<BarMark>& marks, const std::string& path);

}  // namespace knt
