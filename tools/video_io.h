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

// The sound of a video: `seconds` of the audio file at `path` from `start` seconds into it,
// padded with silence where the file ends sooner. No sound when `path` is empty.
struct SoundTrack {
  std::string path;
  double start = 0;
  double seconds = 0;
};

// The ffmpeg commands that read width x height RGBA frames at `fps` on stdin. Alpha is not
// used: the frames are premultiplied, so their colours are the picture over black.
//
// H.264 in MP4 (yuv420p, which most players need) into `path`, with `sound` as AAC. ffmpeg
// reads the sound straight from its file.
std::vector<std::string> mp4EncoderArguments(const std::string& program, const std::string& path, int width,
                                             int height, int fps, const SoundTrack& sound = {});
// An animated GIF takes two passes over the same frames, so that ffmpeg never holds the
// clip: the first makes one palette for the whole clip (a 16x16 PNG at `palettePath`), the
// second maps every frame to it into `path`.
std::vector<std::string> paletteArguments(const std::string& program, const std::string& palettePath, int width,
                                          int height, int fps);
std::vector<std::string> gifEncoderArguments(const std::string& program, const std::string& path,
                                             const std::string& palettePath, int width, int height, int fps);

// The ffmpeg command that decodes `path` (video only, no audio), resamples it to `fps`, scales
// it to fill width x height keeping its aspect (centre kept, the overflow cropped) and writes
// raw RGBA frames to stdout.
std::vector<std::string> decoderArguments(const std::string& program, const std::string& path, int width, int height,
                                          int fps);

// The line of ffmpeg's stderr that names what went wrong: the first that carries a system or
// data error ("No space left on device", "Invalid data found when processing input", ...),
// else the first that is not one of the generic lines ffmpeg adds after an error ("Conversion
// failed!", "To ignore this, add a trailing '?' to the map."), else the last. Without the
// "[gif @ 0x...] " prefix, at most 300 bytes; "" when there is none.
std::string ffmpegErrorLine(const std::string& stderrText);

// Whether ffmpeg's stderr says that it ran out of disk space (or quota).
bool ffmpegRanOutOfSpace(const std::string& stderrText);

// Reads `path` back through ffmpeg and checks that it holds `frames` frames of width x height
// and, when `soundSeconds` is above 0, a sound that lasts that long (within an audio packet or
// two): ffmpeg's exit code alone does not prove that a file is whole. False, with what was
// found, when it does not (or when this process was interrupted meanwhile).
bool verifyVideo(const std::string& program, const std::string& path, int frames, int width, int height,
                 std::string& error, double soundSeconds = 0);

// Feeds frames to an ffmpeg encoder. Hold a SigpipeIgnored while it runs.
class VideoWriter {
 public:
  // Starts the encoder; false with the reason (from Subprocess::start) when it cannot run.
  bool start(const std::vector<std::string>& arguments, int width, int height, std::string& error);
  // Sends one frame of the started size; false, with ffmpeg's message, when the encoder
  // stopped taking frames.
  bool write(const Image& frame, std::string& error);
  // Ends the stream and waits for the encoder; false, with its message, unless it succeeded.
  bool finish(std::string& error);
  // Stops the encoder at once (its output is incomplete).
  void abort() { process.stop(); }
  // Whether ffmpeg said it ran out of disk space, which may happen with exit status 0.
  bool ranOutOfSpace() const { return ffmpegRanOutOfSpace(process.errorOutput()); }

 private:
  std::string failure(const char* what, const ExitStatus& status) const;

  Subprocess process;
  int frameWidth = 0, frameHeight = 0;
  std::vector<uint8_t> opaque;  // the frame with alpha set to 255
};

// Reads a video's frames through an ffmpeg decoder, premultiplied as the host uploads them.
class VideoReader {
 public:
  bool open(const std::vector<std::string>& arguments, int width, int height, std::string& error);
  // The next frame into `frame`; false at the end of the video, or with `error` set ("ffmpeg
  // exit status 1: ...") when the decoder failed before giving a whole frame.
  bool read(Image& frame, std::string& error);
  void close() { process.stop(); }

 private:
  Subprocess process;
  int frameWidth = 0, frameHeight = 0;
};

}  // namespace knt
