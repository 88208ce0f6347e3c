// The input of `kinetra render`: the pictures fed to the plug-in, one per frame.
#pragma once

#include <string>
#include <vector>

#include "host/image.h"
#include "media/video_io.h"
#include "tools/render_options.h"

namespace knt {

// The test card, a still, or a video's frames (looped when the video is shorter than the
// clip). A video whose frames fit in VIDEO_MEMORY_BYTES is decoded once and then looped from
// memory; a longer one is decoded again for each loop.
class InputSource {
 public:
  static constexpr size_t VIDEO_MEMORY_BYTES = size_t(256) << 20;

  // Opens the input at the render size and reads its first picture; UsageError when it
  // cannot be read.
  void open(const RenderOptions& o);

  bool isVideo() const { return !arguments.empty(); }

  // Starts again from the first picture.
  void rewind();

  // The next picture; std::runtime_error when a video cannot be read further.
  const Image& next();

 private:
  void restart();

  int width = 0, height = 0;
  std::string path;
  Image still;
  std::vector<std::string> arguments;  // the decoder's, for a video
  VideoReader reader;
  Image frame;
  bool firstPending = false;
  // The video's frames as decoded, while they fit in VIDEO_MEMORY_BYTES; once its end is read
  // with all of them kept, it plays from here, `played` of them in this loop.
  std::vector<Image> kept;
  bool keeping = true, fromMemory = false;
  size_t played = 0;
};

}  // namespace knt
