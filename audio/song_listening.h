// Listening to a song as `kinetra beats` and `kinetra render --audio` do: its analysis, and what
// a user should know about it before trusting the beat.
#pragma once

#include <ostream>
#include <string>

#include "audio/beat_analysis.h"

namespace knt {

// Listens to the song at `path` through `ffmpeg` within the tempos of `options`; `reads` says
// whether it is read again afterwards. Says on `notes`, one line each, when only part of the
// song has a steady beat and when the beat found is unsure (a low confidence), naming the song.
// Throws as analyzeAudioFile does.
BeatAnalysis listenTo(const std::string& path, const std::string& ffmpeg, Reads reads, const BeatOptions& options,
                      std::ostream& notes);

}  // namespace knt
