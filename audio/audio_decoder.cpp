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

ClaimedAudio claimedAudio(const std::string& program, const std::string& path) {
  ClaimedAudio claimed;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return claimed;
  Subprocess probe;
  std::string error;
  // With no output file ffmpeg describes the input on stderr, then exits with an error.
  if (!probe.start({program, "-hide_banner", "-nostdin", "-i", ffmpegFileName(path)}, Subprocess::Pipe::FromStdout,
                   error))
    return claimed;
  probe.finish();
  const std::string text = probe.errorOutput();
  std::smatch found;
  // "  Duration: 01:00:01.00, bitrate: 705 kb/s"
  static const std::regex duration(R"(Duration: (\d+):(\d\d):(\d\d(\.\d+)?))");
  if (std::regex_search(text, found, duration))
    claimed.seconds = std::stod(found[1].str()) * 3600 + std::stod(found[2].str()) * 60 + std::stod(found[3].str());
  // "  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 1 Hz, 1 channels, s16, 16 b/s"
  static const std::regex stream(R"(Stream #\d+:\d+[^:]*: Audio: [^\n]*?, (\d+) Hz)");
  if (std::regex_search(text, found, stream))
    claimed.sampleRate = int(std::min(std::strtoll(found[1].str().c_str(), nullptr, 10), (long long)INT_MAX));
  return claimed;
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
