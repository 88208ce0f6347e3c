// From a song to its beat grid: decoding, tracking, refining the tracker's beats into a
// steady grid at the right tempo octave, and choosing the beat the bars start on.
#pragma once

#include <stdexcept>
#include <string>

#include "audio/beat_grid.h"
#include "audio/beat_tracker.h"
#include "media/media_path.h"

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

// The file cannot be read as audio: it is missing, unreadable, a directory or a socket, a
// named pipe that would be read twice, has no audio stream or cannot be decoded.
struct AudioFileError : UnreadableFile {
  using UnreadableFile::UnreadableFile;
};

// Decodes `path` through `ffmpeg` and analyses it; `reads` says whether the song is read again
// after this (as the sound of a video), which a named pipe cannot give. Throws UnreadableFile
// (an AudioFileError once the file is open) when it cannot be read as audio, NoBeatError when
// it has no usable beat, and std::runtime_error when ffmpeg cannot be run.
BeatAnalysis analyzeAudioFile(const std::string& path, const std::string& ffmpeg, Reads reads = Reads::Once);

// Makes beat `number` of the grid (1 for its first beat) start a bar. False, leaving the grid
// as it was, when the grid has fewer beats.
bool startBarsOn(BeatGrid& grid, long number);

}  // namespace knt
