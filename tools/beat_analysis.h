// From a song to its beat grid: decoding, tracking, refining the tracker's beats into a
// steady grid at the right tempo octave, and choosing the beat the bars start on.
#pragma once

#include <stdexcept>
#include <string>

#include "tools/beat_grid.h"
#include "tools/beat_tracker.h"
#include "tools/media_path.h"

namespace knt {

struct BeatAnalysis {
  BeatGrid grid;
  double bpm = 0;         // the song's main tempo (the median beat spacing)
  double confidence = 0;  // 0..1, how well the tracker's beats agree with the grid
  double duration = 0;    // seconds of audio
};

// The song has no usable beat: it is silent, no steady beat was found, or its tempo lies
// outside MIN_SONG_BPM..MAX_SONG_BPM. The message says which, for a user to read.
struct NoBeatError : std::runtime_error {
  NoBeatError(const std::string& message, double seconds) : std::runtime_error(message), duration(seconds) {}
  double duration;  // seconds of audio, for a caller that goes on without the beat
};

// The grid of a song from what the tracker heard. When the beats found are every other beat
// (the bass hits as hard halfway between them), the grid takes twice their tempo. Throws
// NoBeatError.
BeatAnalysis analyzeBeats(const BeatEvidence& evidence);

// Decodes `path` through `ffmpeg` and analyses it. Throws UsageError when the file cannot be
// read as audio (missing, a directory, no audio stream, not decodable, or a named pipe when
// the song is read again after this), NoBeatError when it has no usable beat, and
// std::runtime_error when ffmpeg cannot be run.
BeatAnalysis analyzeAudioFile(const std::string& path, const std::string& ffmpeg, Reads reads = Reads::Once);

// Makes beat `number` of the grid (1 for its first beat) start a bar, as --downbeat asks.
// Throws UsageError, naming the song at `path`, when the grid has fewer beats.
void startBarsOn(BeatGrid& grid, long number, const std::string& path);

}  // namespace knt
