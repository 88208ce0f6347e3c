#include "audio/audio_decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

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

namespace {

// The seconds of ffmpeg's "  Duration: 01:00:01.00, bitrate: 705 kb/s" line; 0 without one
// ("Duration: N/A").
double durationIn(const std::string& text) {
  const std::string label = "Duration: ";
  const size_t at = text.find(label);
  if (at == std::string::npos) return 0;
  int hours = 0, minutes = 0;
  double seconds = 0;
  if (std::sscanf(text.c_str() + at + label.size(), "%d:%d:%lf", &hours, &minutes, &seconds) != 3) return 0;
  return hours * 3600.0 + minutes * 60.0 + seconds;
}

// The sample rate of the first audio stream ffmpeg describes, as in
// "  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 1 Hz, 1 channels, s16, 16 b/s";
// 0 without one.
int sampleRateIn(const std::string& text) {
  for (size_t at = text.find("Stream #"); at != std::string::npos; at = text.find("Stream #", at + 1)) {
    const std::string line = text.substr(at, text.find('\n', at) - at);
    const size_t audio = line.find(": Audio: ");
    if (audio == std::string::npos) continue;
    for (size_t hz = line.find(" Hz", audio); hz != std::string::npos; hz = line.find(" Hz", hz + 1)) {
      size_t digits = hz;
      while (digits > audio && std::isdigit(static_cast<unsigned char>(line[digits - 1]))) --digits;
      if (digits < hz && line.compare(digits - 2, 2, ", ") == 0)
        return int(std::min(std::strtoll(line.c_str() + digits, nullptr, 10), (long long)INT_MAX));
    }
    return 0;
  }
  return 0;
}

}  // namespace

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
  claimed.seconds = durationIn(text);
  claimed.sampleRate = sampleRateIn(text);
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
