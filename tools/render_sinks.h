// The outputs of `kinetra render`: where rendered frames go. An output appears under its final
// name only when it is complete; until then it lives in temporary files that go away with it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/image.h"
#include "tools/render_options.h"
#include "tools/render_plan.h"

namespace knt {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The rendering passes over the clip this output still needs: 0 once it is complete and in
  // place. Every pass feeds it every frame, in order.
  virtual int passesLeft() const = 0;
  // Called before a pass sets up its GL context, so that work which does not need the frames
  // (starting an encoder) runs beside that set-up.
  virtual void beginPass() {}
  // Called from the writer's thread, frame after frame.
  virtual void add(int index, const Image& frame) = 0;
  // Ends a pass; after the last one the output is complete and in place.
  virtual void endPass() = 0;
  // What the output has left under final names, for the report after a failure or an
  // interruption ("out/sheet.png", "14 of 225 frames in out/frames/"); "" for nothing.
  virtual std::string kept() const = 0;
  // The codec of a video as a user reads it ("HAP Alpha"): the one it has, or before it is
  // complete the one it is being written with; "" for an output that is not a video.
  virtual std::string codecName() const { return ""; }
};

// ffmpeg could not make the video for a reason of its own (it is missing, failed, or wrote a
// file that does not read back whole): the frames can be kept as PNG instead.
struct EncoderError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The requested outputs: the main one first, then the extra contact sheet.
using Sinks = std::vector<std::unique_ptr<FrameSink>>;
Sinks makeSinks(const RenderOptions& options, const RenderPlan& plan);

// The video at --out, through ffmpeg: in one pass with the song when there is one, a GIF in
// two (its palette, then the frames mapped to it). It replaces anything only once it reads
// back whole, with all its sound. A codec that follows the render's alpha starts without it,
// and at the first transparent pixel gives up that pass for one more with alpha.
std::unique_ptr<FrameSink> makeVideoSink(const RenderOptions& options, const RenderPlan& plan);

// A contact sheet at `path` of the frames on the beat grid of what the plug-in plays, or,
// when the motion stands still (frozen), of twelve evenly spaced.
std::unique_ptr<FrameSink> makeSheetSink(const RenderOptions& options, const RenderPlan& plan,
                                         const std::string& path);

// Numbered PNG frames in `directory`, each put in place as it is rendered. The frames of an
// incomplete clip stay (the frames the user asked for, each of them whole), or go (frames that
// stand in for a video, which only serve when all of them are there).
enum class IncompleteFrames { Keep, Remove };
std::unique_ptr<FrameSink> makeFramesSink(const std::string& directory, int frames, IncompleteFrames incomplete);

// Where the frames go when ffmpeg cannot write the video: "out/render.mp4" gives
// "out/render-frames/".
std::string fallbackDirectory(const std::string& videoPath);

}  // namespace knt
