// The input of `kinetra render`: the pictures fed to the plug-in, one per frame.
#pragma once

#include <string>
#include <vector>

#include "host/image.h"
#include "media/video_io.h"
#include "tools/render_options.h"

namespace knt {

// The test card, a still, or a video's frames (looped when the video is shorter than the
// clip).
class InputSource {
 public:
  // Opens the input at the render size and reads its first picture; UsageError when it
  // cannot be read.
  void open(const RenderOptions& o);

  bool isVideo() const { return !arguments.empty(); }

  // Starts again from the first picture.
  void rewind() {
    if (!isVideo() || firstPending) return;
    restart();
  }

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
};

}  // namespace knt
