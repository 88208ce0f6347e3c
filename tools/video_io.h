// Video in and out through the ffmpeg program: frames travel as raw RGBA on a pipe, ffmpeg is
// started without a shell, and every file name reaches it as "file:NAME", so that no name can
// be read as an option ("-y") or as another protocol ("http:...").
#pragma once

#include <string>
#include <vector>

#include "host/image.h"
#include "tools/subprocess.h"

namespace knt {

// The name ffmpeg is given for a file: the file protocol, which takes the rest verbatim.
std::string ffmpegFileName(const std::string& path);

// The ffmpeg command that reads width x height RGBA frames at `fps` on stdin and writes them
// to `path`: H.264 in MP4 (yuv420p, which most players need), or, with gif, an animated GIF
// with one palette made for the whole clip (palettegen and paletteuse in one filter graph).
// Alpha is not used: the frames are premultiplied, so their colours are the picture over black.
std::vector<std::string> encoderArguments(const std::string& program, const std::string& path, bool gif, int width,
                                          int height, int fps);

// The ffmpeg command that decodes `path` (video only, no audio), resamples it to `fps`, scales
// it to fill width x height keeping its aspect (centre kept, the overflow cropped) and writes
// raw RGBA frames to stdout.
std::vector<std::string> decoderArguments(const std::string& program, const std::string& path, int width, int height,
                                          int fps);

// Feeds frames to an ffmpeg encoder. Hold a SigpipeIgnored while it runs.
class VideoWriter {
 public:
  // Starts the encoder; false with the reason (from Subprocess::start) when it cannot run.
  bool start(const std::vector<std::string>& arguments, int width, int height, std::string& error);
  // Sends one frame of the started size; false, with ffmpeg's own last message, when the
  // encoder stopped taking frames.
  bool write(const Image& frame, std::string& error);
  // Ends the stream and waits for the encoder; false, with its message, unless it succeeded.
  bool finish(std::string& error);
  // Stops the encoder at once (its output is incomplete).
  void abort() { process.kill(); }

 private:
  std::string failure(const char* what);

  Subprocess process;
  int frameWidth = 0, frameHeight = 0;
  std::vector<uint8_t> opaque;  // the frame with alpha set to 255
};

// Reads a video's frames through an ffmpeg decoder, premultiplied as the host uploads them.
class VideoReader {
 public:
  bool open(const std::vector<std::string>& arguments, int width, int height, std::string& error);
  // The next frame into `frame`; false at the end of the video, or with `error` set when
  // the decoder failed before giving a whole frame.
  bool read(Image& frame, std::string& error);
  void close() { process.kill(); }

 private:
  Subprocess process;
  int frameWidth = 0, frameHeight = 0;
};

}  // namespace knt
