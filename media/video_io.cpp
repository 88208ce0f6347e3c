#include "media/video_io.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace knt {

std::string ffmpegFileName(const std::string& path) { return "file:" + path; }

namespace {

// Options every run shares: no banner, no statistics, errors only, never read the terminal.
std::vector<std::string> quietFfmpeg(const std::string& program) {
  return {program, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error"};
}

// ffmpeg allocates every frame afresh. With glibc's defaults a frame-sized block (3.7 MB at
// 720p) is mapped from the system and returned to it each time, and faulting its pages in again
// cost more than encoding HAP: 1.7 s instead of 0.4 s for 120 frames of 1280x720. Blocks up
// to 32 MiB (a 4K RGBA frame) come from the heap, which keeps freed memory for the next frame;
// and memory in huge pages where the system allows it (x264 alone touches 140 MB of new
// frame buffers as it starts: 1.1 s instead of 0.76 s for the same clip). Settings the user
// gave come after ours and win.
std::vector<std::string> ffmpegEnvironment() {
  std::string tunables =
      "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456:"
      "glibc.malloc.hugetlb=1";
  if (const char* own = std::getenv("GLIBC_TUNABLES"); own && *own) tunables += std::string(":") + own;
  return {tunables};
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

// Sound in QuickTime: uncompressed, as media servers and editors take it best.
const std::initializer_list<const char*> PCM_SOUND = {"-c:a", "pcm_s16le", "-ar", "48000", "-ac", "2"};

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

const CodecInfo CODECS[] = {
    {Codec::H264, "h264", "H.264", ".mp4", false, 2, 2, ""},
    {Codec::Gif, "gif", "GIF", ".gif", false, 1, 1, ""},
    {Codec::Hap, "hap", "HAP", ".mov", false, 4, 4, ""},
    {Codec::HapAlpha, "hap-alpha", "HAP Alpha", ".mov", true, 4, 4, ""},
    {Codec::HapQ, "hap-q", "HAP Q", ".mov", false, 4, 4, ""},
    // ffmpeg's ProRes encoder takes whole pairs of columns, even in 4444.
    {Codec::ProRes, "prores", "ProRes 422 HQ", ".mov", false, 2, 1, ""},
    {Codec::ProRes4444, "prores-4444", "ProRes 4444", ".mov", true, 2, 1, ""},
    // ffmpeg's own VP9 decoder ignores the alpha that WebM keeps beside the picture.
    {Codec::Vp9, "vp9", "VP9 with alpha", ".webm", true, 1, 1, "libvpx-vp9"},
};

void append(std::vector<std::string>& a, std::initializer_list<const char*> items) {
  for (const char* s : items) a.push_back(s);
}

}  // namespace

const CodecInfo& codecInfo(Codec codec) {
  for (const CodecInfo& c : CODECS)
    if (c.codec == codec) return c;
  return CODECS[0];
}

bool codecNamed(const std::string& option, const std::string& extension, Codec& codec) {
  for (const CodecInfo& c : CODECS)
    if (option == c.option && extension == c.extension) {
      codec = c.codec;
      return true;
    }
  return false;
}

std::string codecOptions(const std::string& extension) {
  std::vector<std::string> words;
  for (const CodecInfo& c : CODECS)
    if (extension == c.extension) words.push_back(c.option);
  std::string list;
  for (size_t i = 0; i < words.size(); ++i) list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return list;
}

std::vector<CodecInfo> allCodecs() { return std::vector<CodecInfo>(std::begin(CODECS), std::end(CODECS)); }

std::vector<std::string> codecWords() {
  std::vector<std::string> words;
  for (const CodecInfo& c : CODECS) words.push_back(c.option);
  return words;
}

std::vector<std::string> mp4EncoderArguments(const std::string& program, const std::string& path, int width,
                                             int height, int fps, const SoundTrack& sound) {
  std::vector<std::string> a = rawFramesIn(program, width, height, fps);
  addSound(a, sound, {"-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-ac", "2"});
  for (const char* s : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-movflags",
                        "+faststart", "-f", "mp4"})
    a.push_back(s);
  return into(a, path);
}

std::vector<std::string> hapEncoderArguments(const std::string& program, const std::string& path, int width,
                                             int height, int fps, Codec variant, const SoundTrack& sound) {
  std::vector<std::string> a = rawFramesIn(program, width, height, fps);
  addSound(a, sound, PCM_SOUND);
  append(a, {"-c:v", "hap", "-format"});
  a.push_back(variant == Codec::HapAlpha ? "hap_alpha" : variant == Codec::HapQ ? "hap_q" : "hap");
  // Frames in four chunks, which the encoder compresses (and a deck decodes) on four threads:
  // a fifth of the time of one chunk.
  append(a, {"-chunks", "4", "-f", "mov"});
  return into(a, path);
}

std::vector<std::string> proresEncoderArguments(const std::string& program, const std::string& path, int width,
                                                int height, int fps, Codec variant, const SoundTrack& sound) {
  std::vector<std::string> a = rawFramesIn(program, width, height, fps);
  addSound(a, sound, PCM_SOUND);
  // ffmpeg's prores_aw: the same profiles as prores_ks at about a third of its time, which
  // keeps encoding from slowing the render. Profile 3 is 422 HQ, 4 is 4444.
  append(a, {"-c:v", "prores_aw", "-vendor", "apl0"});
  if (variant == Codec::ProRes4444)
    append(a, {"-profile:v", "4", "-pix_fmt", "yuva444p10le"});
  else
    append(a, {"-profile:v", "3", "-pix_fmt", "yuv422p10le"});
  append(a, {"-f", "mov"});
  return into(a, path);
}

std::vector<std::string> webmEncoderArguments(const std::string& program, const std::string& path, int width,
                                              int height, int fps, const SoundTrack& sound) {
  std::vector<std::string> a = rawFramesIn(program, width, height, fps);
  addSound(a, sound, {"-c:a", "libopus", "-b:a", "160k", "-ar", "48000", "-ac", "2"});
  // Constant quality at libvpx's realtime speed, with row threads: the "good" deadline takes
  // four times the CPU and would slow the render.
  append(a, {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-b:v", "0", "-crf", "30", "-deadline", "realtime",
             "-cpu-used", "8", "-row-mt", "1", "-f", "webm"});
  return into(a, path);
}

std::vector<std::string> encoderArguments(const std::string& program, const std::string& path, int width, int height,
                                          int fps, Codec codec, const SoundTrack& sound) {
  switch (codec) {
    case Codec::Hap:
    case Codec::HapAlpha:
    case Codec::HapQ:
      return hapEncoderArguments(program, path, width, height, fps, codec, sound);
    case Codec::ProRes:
    case Codec::ProRes4444:
      return proresEncoderArguments(program, path, width, height, fps, codec, sound);
    case Codec::Vp9:
      return webmEncoderArguments(program, path, width, height, fps, sound);
    default:
      return mp4EncoderArguments(program, path, width, height, fps, sound);
  }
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

int countVideoFrames(const std::string& program, const std::string& path, int fps) {
  // The count does not depend on the size, so the frames are decoded small.
  constexpr int SIDE = 16;
  VideoReader reader;
  std::string error;
  Image frame;
  if (!reader.open(decoderArguments(program, path, SIDE, SIDE, fps), SIDE, SIDE, error)) return 0;
  int frames = 0;
  while (reader.read(frame, error)) ++frames;
  return error.empty() ? frames : 0;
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

bool VideoCheck::start(const std::string& program, const std::string& path, const ExpectedVideo& expected,
                       std::string& error) {
  filePath = path;
  wanted = expected;
  // The first input is an empty metadata file on stdin, which ffmpeg reads to its end before it
  // opens the video: closing stdin lets it go on.
  //
  // framecrc prints each stream's parameters in its header and one line per frame or audio
  // packet: "stream, dts, pts, duration, size, crc". Every frame's packet is read as stored,
  // and one the file holds only in part is dropped (discardcorrupt), so a clip cut short
  // anywhere counts fewer frames; the sound, when there should be one, is decoded to PCM,
  // whose packets last as long as their samples. A second reading of the file decodes its
  // first frame alone, which proves the stream is what its header says; with alpha,
  // alphaextract takes that frame's alpha plane and fails when there is none. Decoding every
  // frame would prove no more about what ffmpeg's own encoder wrote, and took as long as
  // encoding HAP.
  const CodecInfo& info = codecInfo(expected.codec);
  std::vector<std::string> a = quietFfmpeg(program);
  append(a, {"-f", "ffmetadata", "-i", "pipe:0", "-fflags", "+discardcorrupt", "-i"});
  a.push_back(ffmpegFileName(path));
  // 5 ms holds the first frame alone up to 200 fps, two at most beyond; at 1 ms, which a GIF's
  // centisecond clock rounds to nothing, ffmpeg went on to decode the whole GIF.
  append(a, {"-threads", "1", "-t", "0.005"});
  if (*info.alphaDecoder) append(a, {"-c:v", info.alphaDecoder});
  a.push_back("-i");
  a.push_back(ffmpegFileName(path));
  append(a, {"-map", "1:v:0", "-c:v", "copy"});
  if (expected.soundSeconds > 0) append(a, {"-map", "1:a:0?", "-c:a", "pcm_s16le"});
  append(a, {"-f", "framecrc", "pipe:1", "-map", "2:v:0", "-frames:v", "1"});
  if (info.alpha) append(a, {"-vf", "alphaextract"});
  append(a, {"-f", "null", "-"});
  return reader.start(a, Subprocess::Pipe::Both, error, ffmpegEnvironment());
}

bool VideoCheck::finish(std::string& error) {
  struct stat file;
  if (stat(filePath.c_str(), &file) == 0 && file.st_size == 0) {
    reader.stop();
    error = "it is empty";
    return false;
  }
  reader.closeInput();
  std::string listing;
  char chunk[4096];
  for (size_t n; (n = reader.readFull(chunk, sizeof chunk)) > 0;) listing.append(chunk, n);
  const ExitStatus status = reader.finish();
  const CodecInfo& info = codecInfo(wanted.codec);
  if (!status.succeeded()) {
    const std::string line = ffmpegErrorLine(reader.errorOutput());
    const bool noAlpha = info.alpha && line.find("Requested planes not available") != std::string::npos;
    error = noAlpha ? "it reads back without its alpha plane"
                    : "ffmpeg cannot read it back (" + exitText(status) + ")" + (line.empty() ? "" : ": " + line);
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
  const std::string expected = std::to_string(wanted.width) + "x" + std::to_string(wanted.height);
  if (size != expected) {
    error = "it reads back as " + (size.empty() ? std::string("no video") : size + " frames") + ", not " + expected;
    return false;
  }
  if (counted != wanted.frames) {
    error = "it holds " + std::to_string(counted) + " of " + std::to_string(wanted.frames) + " frames";
    return false;
  }
  // An AAC packet holds 1024 samples, 21 ms at 48 kHz; the last one is padded whole.
  constexpr double SOUND_TOLERANCE = 0.05;
  const double heard = double(soundTicks) * soundTick;
  if (wanted.soundSeconds > 0 && !(std::fabs(heard - wanted.soundSeconds) <= SOUND_TOLERANCE)) {
    char found[96];
    std::snprintf(found, sizeof found, "its sound lasts %.3f s, not %.3f s", heard, wanted.soundSeconds);
    error = heard > 0 ? found : "it has no sound";
    return false;
  }
  return true;
}

bool VideoWriter::start(const std::vector<std::string>& arguments, int width, int height, bool alpha,
                        std::string& error) {
  frameWidth = width;
  frameHeight = height;
  keepAlpha = alpha;
  transparent = false;
  return process.start(arguments, Subprocess::Pipe::ToStdin, error, ffmpegEnvironment());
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
  sent = frame.pixels;
  for (size_t i = 0; i < sent.size(); i += 4) {
    const unsigned a = sent[i + 3];
    if (a == 255) continue;
    transparent = true;
    if (!keepAlpha) {
      sent[i + 3] = 255;
    } else if (a == 0) {
      sent[i] = sent[i + 1] = sent[i + 2] = 0;
    } else {
      // Premultiplied to straight, rounded; a colour above its alpha cannot come from a
      // premultiplied picture, and is clamped.
      for (int c = 0; c < 3; ++c) sent[i + c] = uint8_t(std::min(255u, (sent[i + c] * 255u + a / 2) / a));
    }
  }
  if (process.writeAll(sent.data(), sent.size())) return true;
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
  return process.start(arguments, Subprocess::Pipe::FromStdout, error, ffmpegEnvironment());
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
