// Video in and out through the ffmpeg program: frames travel as raw RGBA on a pipe, ffmpeg is
// started without a shell, and every file name reaches it as "file:NAME", so that no name can
// be read as an option ("-y") or as another protocol ("http:...").
#pragma once

#include <string>
#include <vector>

#include "host/image.h"
#include "media/subprocess.h"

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

// The codecs a video is written with.
enum class Codec { H264, Gif, Hap, HapAlpha, HapQ, ProRes, ProRes4444, Vp9 };

struct CodecInfo {
  Codec codec;
  const char* option;     // the --codec word
  const char* name;       // as a user reads it: "HAP Alpha"
  const char* extension;  // of the file that holds it: ".mov"
  bool alpha;             // keeps transparency
  int widthStep, heightStep;  // the width and the height must be multiples of these
  // The decoder that keeps the alpha plane when ffmpeg's default one drops it; "" for none.
  const char* alphaDecoder;
};

const CodecInfo& codecInfo(Codec codec);
// The codec a --codec word names, among those `extension` holds; false when there is none.
bool codecNamed(const std::string& option, const std::string& extension, Codec& codec);
// The --codec words `extension` takes, "hap, hap-alpha, ... or prores-4444"; "" when it takes none.
std::string codecOptions(const std::string& extension);
// Every --codec word, of every extension.
std::vector<std::string> codecWords();
// Every codec, in the order of codecWords().
std::vector<CodecInfo> allCodecs();

// The ffmpeg commands that read width x height RGBA frames at `fps` on stdin, one per format,
// each with `sound` when it has one (ffmpeg reads the sound straight from its file). A format
// without alpha gets the frames opaque (premultiplied, so their colours are the picture over
// black); one with alpha gets them straight, as ffmpeg expects.
//
// H.264 in MP4 (yuv420p, which most players need) into `path`, with `sound` as AAC. ffmpeg
// reads the sound straight from its file.
std::vector<std::string> mp4EncoderArguments(const std::string& program, const std::string& path, int width,
                                             int height, int fps, const SoundTrack& sound = {});
// HAP, HAP Alpha or HAP Q in QuickTime: what media servers decode on the GPU; sound as PCM.
std::vector<std::string> hapEncoderArguments(const std::string& program, const std::string& path, int width,
                                             int height, int fps, Codec variant, const SoundTrack& sound = {});
// ProRes 422 HQ, or ProRes 4444 with an alpha plane, in QuickTime; sound as PCM.
std::vector<std::string> proresEncoderArguments(const std::string& program, const std::string& path, int width,
                                                int height, int fps, Codec variant, const SoundTrack& sound = {});
// VP9 with alpha in WebM: what browsers and web-based players play with transparency; sound
// as Opus.
std::vector<std::string> webmEncoderArguments(const std::string& program, const std::string& path, int width,
                                              int height, int fps, const SoundTrack& sound = {});
// The single-pass encoder for `codec` (every codec but GIF).
std::vector<std::string> encoderArguments(const std::string& program, const std::string& path, int width, int height,
                                          int fps, Codec codec, const SoundTrack& sound = {});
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

// The frames the decoder of decoderArguments gives for `path` at `fps`; 0 when it cannot
// decode it.
int countVideoFrames(const std::string& program, const std::string& path, int fps);

// The line of ffmpeg's stderr that names what went wrong: the first that carries a system or
// data error ("No space left on device", "Invalid data found when processing input", ...),
// else the first that is not one of the generic lines ffmpeg adds after an error ("Conversion
// failed!", "To ignore this, add a trailing '?' to the map."), else the last. Without the
// "[gif @ 0x...] " prefix, at most 300 bytes; "" when there is none.
std::string ffmpegErrorLine(const std::string& stderrText);

// Whether ffmpeg's stderr says that it ran out of disk space (or quota).
bool ffmpegRanOutOfSpace(const std::string& stderrText);

// What a finished video must hold: `frames` frames of width x height, for a codec with alpha
// an alpha plane, and when `soundSeconds` is above 0, a sound that lasts that long (within an
// audio packet or two). ffmpeg's exit code alone does not prove that a file is whole.
struct ExpectedVideo {
  Codec codec = Codec::H264;
  int frames = 0, width = 0, height = 0;
  double soundSeconds = 0;
};

// Reads a video back through ffmpeg to prove it holds what was expected. The reader starts
// before the video is finished, loads (a sixth of a second, as long as the check itself) and
// waits; finish() lets it read the file, which is complete by then.
class VideoCheck {
 public:
  // False, with the reason, when ffmpeg cannot be started.
  bool start(const std::string& program, const std::string& path, const ExpectedVideo& expected, std::string& error);
  // Whether the file at the path holds what was expected; false with what was found
  // (or when this process was interrupted meanwhile).
  bool finish(std::string& error);

 private:
  Subprocess reader;
  std::string filePath;
  ExpectedVideo wanted;
};

// Feeds frames to an ffmpeg encoder. Hold a SigpipeIgnored while it runs.
class VideoWriter {
 public:
  // Starts the encoder; false with the reason (from Subprocess::start) when it cannot run.
  // With `alpha` the frames go with straight alpha, else opaque.
  bool start(const std::vector<std::string>& arguments, int width, int height, bool alpha, std::string& error);
  // Sends one frame of the started size; false, with ffmpeg's message, when the encoder
  // stopped taking frames.
  bool write(const Image& frame, std::string& error);
  // Ends the stream and waits for the encoder; false, with its message, unless it succeeded.
  bool finish(std::string& error);
  // Stops the encoder at once (its output is incomplete).
  void abort() { process.stop(); }
  // Whether ffmpeg said it ran out of disk space, which may happen with exit status 0.
  bool ranOutOfSpace() const { return ffmpegRanOutOfSpace(process.errorOutput()); }
  // Whether a frame sent since start() had a pixel that is not fully opaque.
  bool sawTransparency() const { return transparent; }

 private:
  std::string failure(const char* what, const ExitStatus& status) const;

  Subprocess process;
  int frameWidth = 0, frameHeight = 0;
  bool keepAlpha = false, transparent = false;
  std::vector<uint8_t> sent;  // the frame as ffmpeg gets it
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
