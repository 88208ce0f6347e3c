#include <cerrno>
#include <iostream>
#include <optional>

#include "media/interrupt.h"
#include "media/media_path.h"
#include "media/pending_file.h"
#include "media/subprocess.h"
#include "media/video_io.h"
#include "tools/render_sinks.h"

namespace knt {

namespace {

class VideoSink : public FrameSink {
 public:
  VideoSink(const RenderOptions& o, const RenderPlan& plan)
      : options(o),
        frames(plan.frames),
        codec(o.codec),
        followAlpha(o.codecFollowsAlpha),
        // A GIF takes two: its palette, then its frames.
        passes(o.codec == Codec::Gif ? 2 : 1),
        sound{o.codec == Codec::Gif ? "" : o.audioPath, o.audioStart, double(plan.frames) / o.fps} {
    std::string error;
    if (!makeDirectories(directoryOf(o.outPath), error) || !file.create(o.outPath, error))
      throw std::runtime_error(error);
    // The palette lies beside the GIF's temporary file, where the GIF is sure to be written,
    // under a name of its own.
    const std::string palettePath = file.targetPath() + ".palette.png";
    removeStaleTemporaries(o.outPath);
    removeStaleTemporaries(palettePath);
    if (codec == Codec::Gif && !palette.create(palettePath, error)) throw std::runtime_error(error);
  }
  ~VideoSink() override { writer.abort(); }

  int passesLeft() const override { return passes - passesDone; }
  // ffmpeg starts (a sixth of a second) while the pass sets up its GL context.
  void beginPass() override { startEncoder(); }
  void add(int, const Image& frame) override {
    if (passDropped) return;
    // On the pass that finishes the video, the reader that checks it starts with the first
    // frame: beside the GL set-up too, it slowed that by as much as it saved.
    if (!check && passesDone + 1 == passes) startCheck();
    std::string error;
    if (!writer.write(frame, error)) failed(error);
    if (followAlpha && writer.sawTransparency()) {
      writer.abort();
      check.reset();
      codec = Codec::HapAlpha;
      followAlpha = false;
      passDropped = true;
      ++passes;
    }
  }
  void endPass() override {
    if (passDropped) {
      passDropped = false;
      ++passesDone;
      return;
    }
    finishEncoder();
    // A broken palette fails the GIF's pass, whose file is read back here.
    if (passesDone + 1 < passes) {
      ++passesDone;
      return;
    }
    std::string error;
    if (!check->finish(error)) failed("ffmpeg ended well, but what it wrote does not read back whole: " + error);
    if (!file.commit(error)) throw std::runtime_error(error);
    ++passesDone;
    if (writer.sawTransparency() && !codecInfo(codec).alpha)
      std::cerr << "kinetra: warning: the render has transparent pixels, which " << codecInfo(codec).name
                << " cannot keep (they show black); .mov with --codec hap-alpha or prores-4444, .webm, or PNG "
                   "frames keep them\n";
  }
  std::string kept() const override { return passesLeft() == 0 ? quotedName(options.outPath) : ""; }
  std::string codecName() const override { return codecInfo(codec).name; }

 private:
  // The encoder of this pass: the video's, or the GIF's palette and then the GIF itself.
  void startEncoder() {
    const RenderOptions& o = options;
    const std::vector<std::string> arguments =
        codec != Codec::Gif ? encoderArguments(o.ffmpeg, file.temporaryPath(), o.width, o.height, o.fps, codec, sound)
        : passesDone == 0
            ? paletteArguments(o.ffmpeg, palette.temporaryPath(), o.width, o.height, o.fps)
            : gifEncoderArguments(o.ffmpeg, file.temporaryPath(), palette.temporaryPath(), o.width, o.height, o.fps);
    std::string error;
    if (!writer.start(arguments, o.width, o.height, codecInfo(codec).alpha, error))
      throw EncoderError(error + " (ffmpeg writes " + lowerExtension(o.outPath) +
                         " files; on Debian: apt-get install ffmpeg)");
  }

  void startCheck() {
    const RenderOptions& o = options;
    std::string error;
    check.emplace();
    if (!check->start(o.ffmpeg, file.temporaryPath(),
                      {codec, frames, o.width, o.height, sound.path.empty() ? 0 : sound.seconds}, error))
      throw EncoderError(error);
  }

  // Ends ffmpeg's input and waits for it. ffmpeg may report a full disk and still end well.
  void finishEncoder() {
    std::string error;
    if (!writer.finish(error) || writer.ranOutOfSpace()) failed(error);
  }

  // A full disk ends the render: PNG frames beside the video would not fit either. Any other
  // failure is ffmpeg's own, and the frames are kept as PNG instead.
  [[noreturn]] void failed(const std::string& message) {
    throwIfInterrupted();
    if (writer.ranOutOfSpace())
      throw std::runtime_error("cannot write " + quotedName(options.outPath) + ": " +
                               writeErrorText(file.temporaryPath(), ENOSPC));
    throw EncoderError(message);
  }

  const RenderOptions& options;
  const int frames;
  Codec codec;
  bool followAlpha;
  bool passDropped = false;  // this pass found transparency too late: the next one has alpha
  int passes;
  const SoundTrack sound;  // the clip's part of the song; none for a GIF
  int passesDone = 0;
  SigpipeIgnored sigpipe;  // a dying ffmpeg makes write() fail instead of ending the tool
  PendingFile file, palette;
  VideoWriter writer;
  std::optional<VideoCheck> check;  // from the last pass's first frame, waiting for the finished video
};

}  // namespace

std::unique_ptr<FrameSink> makeVideoSink(const RenderOptions& options, const RenderPlan& plan) {
  return std::make_unique<VideoSink>(options, plan);
}

}  // namespace knt
