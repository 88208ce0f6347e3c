// `kinetra beats`: the tempo, beat times, bar starts and confidence of a song.
#pragma once

#include <string>
#include <vector>

namespace knt {

// Runs `kinetra beats` on its arguments (without the command name); returns the exit code:
// 0 when a beat grid was found, 1 when the song has no usable beat or ffmpeg cannot be run.
// Throws UsageError for bad arguments or a file that cannot be read as audio.
int beatsCommand(const std::vector<std::string>& args);

// The text of `kinetra beats --help`.
extern const char* const BEATS_HELP;

}  // namespace knt
