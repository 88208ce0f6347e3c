#include "tools/video_io.h"

namespace knt {

std::string ffmpegFileName(const std::string& path) { return "file:" + path; }

namespace {

// Options every run shares: no banner, no statistics, errors only, never read the terminal.
std::vector<std::string> quietFfmpeg(const std::string& program) {
  return {program, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error"};
}

}  // namespace

std::vector<std::string> encoderArguments(const std::string& program, const std::string& path, bool gif, int width,
                                          int height, int fps) {
  std::vector<std::string> a = quietFfmpeg(program);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  for (const char* s : {"-f", "rawvideo", "-pix_fmt", "rgba", "-s"}) a.push_back(s);
  a.push_back(size);
  a.push_back("-framerate");
  a.push_back(std::to_string(fps));
  for (const char* s : {"-i", "pipe:0", "-an"}) a.push_back(s);
  if (gif) {
    // One palette for the whole clip; ordered dithering keeps still areas from crawling.
    for (const char* s : {"-filter_complex",
                          "[0:v]format=rgb24,split[a][b];[a]palettegen=stats_mode=full[p];"
                          "[b][p]paletteuse=dither=bayer:bayer_scale=4",
                          "-loop", "0", "-f", "gif"})
      a.push_back(s);
  } else {
    for (const char* s : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-movflags",
                          "+faststart", "-f", "mp4"})
      a.push_back(s);
  }
  a.push_back("-y");  // the output is our own fresh temporary file
  a.push_back(ffmpegFileName(path));
  return a;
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

bool VideoWriter::start(const std::vector<std::string>& arguments, int width, int height, std::string& error) {
  frameWidth = width;
  frameHeight = height;
  return process.start(arguments, Subprocess::Pipe::ToStdin, error);
}

std::string VideoWriter::failure(const char* what) {
  // A child that closed its input is ending or has ended; one that has not is stopped.
  const int code = process.kill();
  const std::string line = process.lastErrorLine();
  return std::string("ffmpeg ") + what + " (" + exitText(code) + ")" + (line.empty() ? "" : ": " + line);
}

bool VideoWriter::write(const Image& frame, std::string& error) {
  if (frame.width != frameWidth || frame.height != frameHeight) {
    error = "a frame of the wrong size";
    return false;
  }
  opaque = frame.pixels;
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  if (process.writeAll(opaque.data(), opaque.size())) return true;
  error = failure("stopped taking frames");
  return false;
}

bool VideoWriter::finish(std::string& error) {
  const int code = process.finish();
  if (code == 0) return true;
  const std::string line = process.lastErrorLine();
  error = "ffmpeg failed (" + exitText(code) + ")" + (line.empty() ? "" : ": " + line);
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
  const int code = process.finish();
  if (got != 0 || code != 0) {
    const std::string line = process.lastErrorLine();
    error = "ffmpeg could not decode it (" + exitText(code) + ")" + (line.empty() ? "" : ": " + line);
  }
  return false;
}

}  // namespace knt
