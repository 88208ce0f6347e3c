// From a song to its beat grid: decoding, tracking, refining the tracker's beats into a
// steady grid at the right tempo octave, and choosing the beat the bars start on.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "audio/beat_features.h"
#include "audio/beat_grid.h"
#include "audio/beat_tracker.h"
#include "audio/song_sections.h"
#include "media/media_path.h"

namespace knt {

struct BeatAnalysis {
  BeatGrid grid;
  double bpm = 0;         // the song's main tempo (its longest stretch's, see mainTempo)
  double confidence = 0;  // 0..1, how well the tracker's beats agree with the grid
  double duration = 0;    // seconds of audio
  std::vector<TempoChange> tempos;    // the tempo map: the first tempo, then each change
  std::vector<SongSection> sections;  // from the first downbeat on
  BeatFeatures heard;                 // what sounds on each beat of the grid
  // When only part of the song has a steady beat (speech or noise before or after it): what
  // the grid follows, in words ("a steady beat only from 31.2 s to 180.4 s"); else empty.
  std::string partNote;
};

// The song has no usable beat: it is silent, no steady beat was found (a held tone, noise,
// speech), or no octave of its tempo lies within the range asked for. The message says which,
// for a user to read.
struct NoBeatError : std::runtime_error {
  NoBeatError(const std::string& message, double seconds) : std::runtime_error(message), duration(seconds) {}
  double duration;  // seconds of audio, for a caller that goes on without the beat
};

// What the user says about the song: the tempos they mean (--bpm-range).
struct BeatOptions {
  double minBpm = MIN_SONG_BPM, maxBpm = MAX_SONG_BPM;
};

// The grid of a song from what the tracker heard. Its tempo octave is the one whose beats
// carry a backbeat (a snare on 2 and 4) when one does, else the tracker's (doubled when the
// bass hits as hard halfway between its beats), within the range of `options`; its bars start
// where the chords, the bass and the drums say. Throws NoBeatError.
BeatAnalysis analyzeBeats(const BeatEvidence& evidence, const BeatOptions& options = {});

// The file cannot be read as audio: it is missing, unreadable, a directory or a socket, a
// named pipe that would be read twice, has no audio stream or cannot be decoded.
struct AudioFileError : UnreadableFile {
  using UnreadableFile::UnreadableFile;
};

// Decodes `path` through `ffmpeg` and analyses it within the tempos of `options`; `reads` says
// whether the song is read again after this (as the sound of a video), which a named pipe
// cannot give. Throws UnreadableFile (an AudioFileError once the file is open) when it cannot
// be read as audio or claims a sample rate below 4 kHz, NoBeatError when it has no usable beat
// (a song whose first five minutes are silent is not read further: its NoBeatError duration is
// the length the file claims, or those five minutes), and std::runtime_error when ffmpeg
// cannot be run.
BeatAnalysis analyzeAudioFile(const std::string& path, const std::string& ffmpeg, Reads reads = Reads::Once,
                              const BeatOptions& options = {});

// A bar start the user gives (--downbeat): a beat of the grid counted from 1 (`beat`), or a
// time in seconds (`beat` 0), which is the beat of the grid nearest it.
struct BarMark {
  long beat = 0;       // 0: a time
  double seconds = 0;
};

// Bars start on the beats `marks` name: the first sets the count of four for the whole grid,
// each later one starts a bar anew where the count would not (re-anchoring the bars after a
// break). False, leaving the grid as it was, when a mark names a beat past the grid's last.
bool startBarsOn(BeatGrid& grid, const std::vector<BarMark>& marks);

// Finds the tempo map and the sections of `analysis` from its grid and its bars (again after
// its bars moved).
void findSongShape(BeatAnalysis& analysis);

}  // namespace knt
