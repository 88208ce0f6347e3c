#include "audio/audio_decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <regex>

#include "media/video_io.h"

namespace knt {

std::vector<std::string> audioDecoderArguments(const std::string& program, const std::string& path, int sampleRate) {
  return {program, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
          "-i",    ffmpegFileName(path),
          "-map",  "0:a:0",  // the first audio stream; none is an error, not an empty output
          "-vn",   "-sn",    "-dn",
          "-ac",   "1",      "-ar",      std::to_string(sampleRate),
          "-f",    "f32le",  "pipe:1"};
}

int claimedSampleRate(const std::string& program, const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  Subprocess probe;
  std::string error;
  // With no output file ffmpeg describes the input on stderr, then exits with an error.
  if (!probe.start({program, "-hide_banner", "-nostdin", "-i", ffmpegFileName(path)}, Subprocess::Pipe::FromStdout,
                   error))
    return 0;
  probe.finish();
  // "  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 1 Hz, 1 channels, s16, 16 b/s"
  static const std::regex stream(R"(Stream #\d+:\d+[^:]*: Audio: [^\n]*?, (\d+) Hz)");
  std::smatch found;
  const std::string text = probe.errorOutput();
  if (!std::regex_search(text, found, stream)) return 0;
  return int(std::min(std::strtoll(found[1].str().c_str(), nullptr, 10), (long long)INT_MAX));
}

bool AudioReader::open(const std::vector<std::string>& arguments, std::string& error) {
  return process.start(arguments, Subprocess::Pipe::FromStdout, error);
}

size_t AudioReader::read(float* samples, size_t count, std::string& error) {
  if (!process.running()) return 0;
  const size_t bytes = process.readFull(samples, count * sizeof(float));
  if (bytes == count * sizeof(float)) return count;
  const ExitStatus status = process.finish();
  if (!status.succeeded()) {
    const std::string line = ffmpegErrorLine(process.errorOutput());
    // ffmpeg fails the "-map" of the audio stream with "Stream map '0:a:0' matches no
    // streams.", followed by a hint about the map.
    if (line.find("matches no streams") != std::string::npos || line.find("to the map") != std::string::npos)
      error = "it has no audio stream";
    else
      error = "ffmpeg could not decode it (" + exitText(status) + ")" + (line.empty() ? "" : ": " + line);
    return 0;
  }
  return bytes / sizeof(float);
}

}  // namespace knt
