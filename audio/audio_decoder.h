// Audio in through the ffmpeg program: the first audio stream of any file ffmpeg reads (a
// song, or the sound of a video), mixed down to mono 32-bit float samples at a fixed rate and
// streamed on a pipe, so that a long song never has to sit in memory or on disk.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "media/subprocess.h"

namespace knt {

// The ffmpeg command that decodes the first audio stream of `path` to mono float samples
// (little-endian) at `sampleRate` on stdout.
std::vector<std::string> audioDecoderArguments(const std::string& program, const std::string& path, int sampleRate);

// What a file says of itself, as `program` (ffmpeg) describes it without decoding it: the
// sample rate of its first audio stream and its length. Each 0 when it does not say (no audio
// stream, a file it cannot read, which decoding then reports), and both for anything but a
// regular file, which may be read only once.
struct ClaimedAudio {
  int sampleRate = 0;
  double seconds = 0;
};
ClaimedAudio claimedAudio(const std::string& program, const std::string& path);

class AudioReader {
 public:
  // Starts the decoder; false with the reason (from Subprocess::start) when it cannot run.
  bool open(const std::vector<std::string>& arguments, std::string& error);
  // Reads up to `count` samples into `samples`; returns how many, 0 at the end of the audio.
  // At the end, `error` says why when the decoder failed: "it has no audio stream", or the
  // line of ffmpeg's message that names the error.
  size_t read(float* samples, size_t count, std::string& error);

 private:
  Subprocess process;
};

}  // namespace knt
