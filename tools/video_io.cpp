#include "tools/video_io.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace knt {

std::string ffmpegFileName(const std::string& path) { return "file:" + path; }

namespace {

// Options every run shares: no banner, no statistics, errors only, never read the terminal.
std::vector<std::string> quietFfmpeg(const std::string& program) {
  return {program, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error"};
}

// An encoder's first arguments: raw RGBA frames of the given size and rate on stdin.
std::vector<std::string> rawFramesIn(const std::string& program, int width, int height, int fps) {
  std::vector<std::string> a = quietFfmpeg(program);
  for (const char* s : {"-f", "rawvideo", "-pix_fmt", "rgba", "-s"}) a.push_back(s);
  a.push_back(std::to_string(width) + "x" + std::to_string(height));
  a.push_back("-framerate");
  a.push_back(std::to_string(fps));
  for (const char* s : {"-i", "pipe:0"}) a.push_back(s);
  return a;
}

// Seconds as ffmpeg reads a duration, to the microsecond.
std::string durationText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

// The sound of an encoder whose first input is the frames: the song as its second input, cut
// to the clip and padded with silence to its end, then encoded with `codec`; no sound at all
// without a song.
void addSound(std::vector<std::string>& a, const SoundTrack& sound, std::initializer_list<const char*> codec) {
  if (sound.path.empty()) {
    a.push_back("-an");
    return;
  }
  const std::string length = durationText(sound.seconds);
  for (const std::string& s : {std::string("-ss"), durationText(sound.start), std::string("-t"), length,
                               std::string("-i"), ffmpegFileName(sound.path)})
    a.push_back(s);
  for (const char* s : {"-map", "0:v:0", "-map", "1:a:0", "-af"}) a.push_back(s);
  a.push_back("apad=whole_dur=" + length);
  for (const char* s : codec) a.push_back(s);
}

// An encoder's last arguments: the output, our own fresh temporary file.
std::vector<std::string> into(std::vector<std::string> a, const std::string& path) {
  a.push_back("-y");
  a.push_back(ffmpegFileName(path));
  return a;
}

// Texts of errors that name a cause, as ffmpeg prints them (it uses the C library's words).
bool namesACause(const std::string& line) {
  for (int code : {ENOSPC, EDQUOT, ENOMEM, EACCES, EPERM, EROFS, EFBIG, EIO, ENOENT})
    if (line.find(std::strerror(code)) != std::string::npos) return true;
  return line.find("Invalid data found when processing input") != std::string::npos;
}

// Lines ffmpeg adds after the one that says what went wrong.
bool isAftermath(const std::string& line) {
  static const char* const GENERIC[] = {
      "To ignore this, add a trailing '?' to the map",
      "Error marking filters as finished",
      "Conversion failed",
      "Last message repeated",
      "Error closing file",
      "Error writing trailer",
      "Failed to flush",
      "Terminating thread with return code",
      "Nothing was written into output file",
      "Finishing stream",
      "Exiting normally",
      "Error while filtering",
      "Error while processing the decoded data",
      "Error submitting",
  };
  for (const char* g : GENERIC)
    if (line.find(g) != std::string::npos) return true;
  return false;
}

// "[gif @ 0x55d5c0a3e2c0] frame too large" gives "frame too large".
std::string withoutContext(std::string line) {
  if (line.size() > 2 && line[0] == '[') {
    const size_t close = line.find("] ");
    if (close != std::string::npos && line.find(" @ 0x") < close) line.erase(0, close + 2);
  }
  return line;
}

}  // namespace

std::vector<std::string> mp4EncoderArguments(const std::string& program, const std::string& path, int width,
                                             int height, int fps, const SoundTrack& sound) {
  std::vector<std::string> a = rawFramesIn(program, width, height, fps);
  addSound(a, sound, {"-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-ac", "2"});
  for (const char* s : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-movflags",
                        "+faststart", "-f", "mp4"})
    a.push_back(s);
  return into(a, path);
}

std::vector<std::string> paletteArguments(const std::string& program, const std::string& palettePath, int width,
                                          int height, int fps) {
  std::vector<std::string> a = rawFramesIn(program, width, height, fps);
  for (const char* s :
       {"-an", "-vf", "format=rgb24,palettegen=stats_mode=full", "-f", "image2", "-c:v", "png", "-update", "1"})
    a.push_back(s);
  return into(a, palettePath);
}

std::vector<std::string> gifEncoderArguments(const std::string& program, const std::string& path,
                                             const std::string& palettePath, int width, int height, int fps) {
  std::vector<std::string> a = rawFramesIn(program, width, height, fps);
  a.push_back("-i");
  a.push_back(ffmpegFileName(palettePath));
  // Ordered dithering keeps still areas from crawling.
  for (const char* s : {"-an", "-filter_complex",
                        "[0:v]format=rgb24[frames];[frames][1:v]paletteuse=dither=bayer:bayer_scale=4",
                        "-loop", "0", "-f", "gif"})
    a.push_back(s);
  return into(a, path);
}

std::vector<std::string> decoderArguments(const std::string& program, const std::string& path, int width, int height,
                                          int fps) {
  std::vector<std::string> a = quietFfmpeg(program);
  const std::string w = std::to_string(width), h = std::to_string(height);
  for (const char* s : {"-i"}) a.push_back(s);
  a.push_back(ffmpegFileName(path));
  for (const char* s : {"-map", "0:v:0", "-an", "-sn", "-vf"}) a.push_back(s);
  a.push_back("fps=" + std::to_string(fps) + ",scale=" + w + ":" + h +
              ":force_original_aspect_ratio=increase,crop=" + w + ":" + h + ",setsar=1,format=rgba");
  for (const char* s : {"-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"}) a.push_back(s);
  return a;
}

std::string ffmpegErrorLine(const std::string& stderrText) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < stderrText.size()) {
    size_t stop = stderrText.find_first_of("\r\n", begin);
    if (stop == std::string::npos) stop = stderrText.size();
    std::string line = stderrText.substr(begin, stop - begin);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) lines.push_back(withoutContext(line));
    begin = stop + 1;
  }
  if (lines.empty()) return "";
  std::string chosen = lines.back();
  bool found = false;
  for (const std::string& line : lines)
    if (namesACause(line)) {
      chosen = line;
      found = true;
      break;
    }
  for (size_t i = 0; !found && i < lines.size(); ++i)
    if (!isAftermath(lines[i])) {
      chosen = lines[i];
      found = true;
    }
  if (chosen.size() > 300) chosen.resize(300);
  return chosen;
}

bool ffmpegRanOutOfSpace(const std::string& stderrText) {
  return stderrText.find(std::strerror(ENOSPC)) != std::string::npos ||
         stderrText.find(std::strerror(EDQUOT)) != std::string::npos;
}

bool verifyVideo(const std::string& program, const std::string& path, int frames, int width, int height,
                 std::string& error, double soundSeconds) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && info.st_size == 0) {
    error = "it is empty";
    return false;
  }
  // framecrc prints each stream's parameters in its header and one line per decoded frame or
  // audio packet: "stream, dts, pts, duration, size, crc". Every frame is decoded, and handed
  // on as it is (wrapped_avframe) rather than copied out; the sound, when there should be one,
  // is decoded to PCM, whose packets last as long as their samples.
  std::vector<std::string> a = quietFfmpeg(program);
  a.push_back("-i");
  a.push_back(ffmpegFileName(path));
  for (const char* s : {"-map", "0:v:0", "-c:v", "wrapped_avframe"}) a.push_back(s);
  if (soundSeconds > 0)
    for (const char* s : {"-map", "0:a:0?", "-c:a", "pcm_s16le"}) a.push_back(s);
  for (const char* s : {"-f", "framecrc", "pipe:1"}) a.push_back(s);
  Subprocess reader;
  if (!reader.start(a, Subprocess::Pipe::FromStdout, error)) return false;
  std::string listing;
  char chunk[4096];
  for (size_t n; (n = reader.readFull(chunk, sizeof chunk)) > 0;) listing.append(chunk, n);
  const ExitStatus status = reader.finish();
  if (!status.succeeded()) {
    const std::string line = ffmpegErrorLine(reader.errorOutput());
    error = "ffmpeg cannot read it back (" + exitText(status) + ")" + (line.empty() ? "" : ": " + line);
    return false;
  }
  int counted = 0;
  long long soundTicks = 0;
  double soundTick = 0;  // seconds per tick of the sound's time base
  std::string size;
  size_t begin = 0;
  while (begin < listing.size()) {
    size_t stop = listing.find('\n', begin);
    if (stop == std::string::npos) stop = listing.size();
    const std::string line = listing.substr(begin, stop - begin);
    const std::string DIMENSIONS = "#dimensions 0: ", SOUND_TIME_BASE = "#tb 1: ";
    long long numerator = 0, denominator = 0, duration = 0;
    if (line.compare(0, DIMENSIONS.size(), DIMENSIONS) == 0) size = line.substr(DIMENSIONS.size());
    if (line.compare(0, SOUND_TIME_BASE.size(), SOUND_TIME_BASE) == 0 &&
        std::sscanf(line.c_str() + SOUND_TIME_BASE.size(), "%lld/%lld", &numerator, &denominator) == 2 &&
        denominator > 0)
      soundTick = double(numerator) / double(denominator);
    if (!line.empty() && line[0] == '0') ++counted;
    if (!line.empty() && line[0] == '1' && std::sscanf(line.c_str(), "1, %*[^,], %*[^,], %lld", &duration) == 1)
      soundTicks += duration;
    begin = stop + 1;
  }
  const std::string expected = std::to_string(width) + "x" + std::to_string(height);
  if (size != expected) {
    error = "it reads back as " + (size.empty() ? std::string("no video") : size + " frames") + ", not " + expected;
    return false;
  }
  if (counted != frames) {
    error = "it holds " + std::to_string(counted) + " of " + std::to_string(frames) + " frames";
    return false;
  }
  // An AAC packet holds 1024 samples, 21 ms at 48 kHz; the last one is padded whole.
  constexpr double SOUND_TOLERANCE = 0.05;
  const double heard = double(soundTicks) * soundTick;
  if (soundSeconds > 0 && !(std::fabs(heard - soundSeconds) <= SOUND_TOLERANCE)) {
    char found[96];
    std::snprintf(found, sizeof found, "its sound lasts %.3f s, not %.3f s", heard, soundSeconds);
    error = heard > 0 ? found : "it has no sound";
    return false;
  }
  return true;
}

bool VideoWriter::start(const std::vector<std::string>& arguments, int width, int height, std::string& error) {
  frameWidth = width;
  frameHeight = height;
  return process.start(arguments, Subprocess::Pipe::ToStdin, error);
}

std::string VideoWriter::failure(const char* what, const ExitStatus& status) const {
  const std::string line = ffmpegErrorLine(process.errorOutput());
  return std::string("ffmpeg ") + what + " (" + exitText(status) + ")" + (line.empty() ? "" : ": " + line);
}

bool VideoWriter::write(const Image& frame, std::string& error) {
  if (frame.width != frameWidth || frame.height != frameHeight) {
    error = "a frame of the wrong size";
    return false;
  }
  opaque = frame.pixels;
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  if (process.writeAll(opaque.data(), opaque.size())) return true;
  // A child that closed its input is ending or has ended: a moment to end by itself keeps
  // its own exit status, which may tell why.
  error = failure("stopped taking frames", process.stop(1000));
  return false;
}

bool VideoWriter::finish(std::string& error) {
  const ExitStatus status = process.finish();
  if (status.succeeded()) return true;
  error = failure("failed", status);
  return false;
}

bool VideoReader::open(const std::vector<std::string>& arguments, int width, int height, std::string& error) {
  frameWidth = width;
  frameHeight = height;
  return process.start(arguments, Subprocess::Pipe::FromStdout, error);
}

bool VideoReader::read(Image& frame, std::string& error) {
  if (frame.width != frameWidth || frame.height != frameHeight) frame = Image(frameWidth, frameHeight);
  const size_t got = process.readFull(frame.pixels.data(), frame.pixels.size());
  if (got == frame.pixels.size()) {
    // ffmpeg gives straight alpha; the host uploads premultiplied pictures.
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
      const unsigned a = frame.pixels[i + 3];
      if (a == 255) continue;
      for (int c = 0; c < 3; ++c) frame.pixels[i + c] = uint8_t((frame.pixels[i + c] * a + 127u) / 255u);
    }
    return true;
  }
  const ExitStatus status = process.finish();
  if (got != 0 || !status.succeeded()) {
    const std::string line = ffmpegErrorLine(process.errorOutput());
    error = "ffmpeg " + exitText(status) + (line.empty() ? "" : ": " + line);
  }
  return false;
}

}  // namespace knt
