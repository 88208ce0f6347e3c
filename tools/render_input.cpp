/*
 * Supplies one picture per rendered frame: the test card when there is no input, a still when
 * loadStill succeeds, and otherwise decoded video frames. open reads the first frame at once, and
 * next hands it out first. next keeps decoded frames while they fit in memory. At the video's end
 * it loops from memory, or else reopens the decoder.
 */
#include "tools/render_input.h"

#include <stdexcept>

#include "host/test_card.h"
#include "media/interrupt.h"
#include "media/media_path.h"
#include "media/resample.h"
#include "tools/cli.h"

namespace knt {

void InputSource::open(const RenderOptions& o) {
  width = o.width;
  height = o.height;
  if (o.inputPath.empty()) {
    still = makeTestCard(width, height);
    return;
  }
  path = o.inputPath;
  try {
    // MissingFile passes through unchanged, and UnreadableFile becomes a UsageError with the same
    // message.
    checkInputPath(path);
  } catch (const MissingFile&) {
    throw;
  } catch (const UnreadableFile& e) {
    throw UsageError(e.what());
  }
  Image picture;
  if (loadStill(path, picture)) {
    still = fillTo(picture, width, height);
    return;
  }
  arguments = decoderArguments(o.ffmpeg, path, width, height, o.fps);
  std::string error;
  if (!reader.open(arguments, width, height, error))
    throw UsageError("cannot read input " + quotedName(path) + ": not a picture, and ffmpeg is needed for video: " +
                     error);
  // The first frame is read here, so a file ffmpeg cannot decode fails in open; an empty error
  // means the file has no frames.
  if (!reader.read(frame, error)) {
    throwIfInterrupted();
    throw UsageError("cannot read input " + quotedName(path) + ": " +
                     (error.empty() ? "no video frames in it"
                                    : "neither a picture nor a video that ffmpeg can decode (" + error + ")"));
  }
  // `frame` holds a picture that next has not returned yet.
  firstPending = true;
  kept = {frame};
}

void InputSource::rewind() {
  if (fromMemory) {
    played = 0;
  } else if (isVideo() && !firstPending) {
    restart();
  }
}

const Image& InputSource::next() {
  if (!isVideo()) return still;
  // The modulo loops the kept frames.
  if (fromMemory) return kept[played++ % kept.size()];
  if (firstPending) {
    firstPending = false;
    return frame;
  }
  std::string error;
  if (reader.read(frame, error)) {
    // Once the frames would outgrow the limit, keeping stays false and the kept frames are
    // dropped.
    keeping = keeping && (kept.size() + 1) * frame.pixels.size() <= VIDEO_MEMORY_BYTES;
    if (keeping)
      kept.push_back(frame);
    else
      kept.clear();
    return frame;
  }
  throwIfInterrupted();
  // A non-empty error is a failed read; an empty one is the end of the video.
  if (!error.empty()) throw std::runtime_error("cannot read input " + quotedName(path) + " further: " + error);
  // The end of the video: it loops, from memory when all of it is there.
  if (keeping) {
    reader.close();
    fromMemory = true;
    // kept.front() is returned now, so the count starts at 1.
    played = 1;
    return kept.front();
  }
  restart();
  // restart left the first frame pending, but it is returned here.
  firstPending = false;
  return frame;
}

void InputSource::restart() {
  reader.close();
  std::string error;
  if (!reader.open(arguments, width, height, error) || !reader.read(frame, error)) {
    throwIfInterrupted();
    throw std::runtime_error("cannot read input " + quotedName(path) + " again: " + error);
  }
  firstPending = true;
  // Keeping starts over from the first frame, so kept matches the video again from its start.
  if (keeping) kept = {frame};
}

}  // namespace knt
