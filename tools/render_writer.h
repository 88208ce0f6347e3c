// The writer thread of `kinetra render`: rendered frames go to the outputs beside the drawing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/image.h"
#include "tools/render_sinks.h"

namespace knt {

// Hands rendered frames to the sinks in order on a thread of its own, so that encoding and
// writing one frame overlaps drawing the next. Frames are read back into a few buffers that
// go round between the two threads. A failure of a sink ends the writing; the render thread
// meets it (with its type) at its next call.
class FrameWriter {
 public:
  explicit FrameWriter(const std::vector<FrameSink*>& fed) : sinks(fed), thread([this] { run(); }) {}
  ~FrameWriter();  // stops the thread; frames still queued are not written
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // A buffer to read the next frame into, once one is free.
  Image& buffer();
  // Queues the buffer last handed out, holding frame `index`.
  void submit(int index);
  // Waits until every queued frame is with the sinks.
  void finish();

 private:
  static constexpr size_t BUFFERS = 3;

  void rethrowFailure() {
    if (failure) std::rethrow_exception(failure);
  }
  void run();

  const std::vector<FrameSink*>& sinks;
  Image buffers[BUFFERS];
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<int> queued;  // frame indices, oldest first, in buffers[first], [first + 1], ...
  size_t first = 0;
  bool writing = false, stopping = false;
  std::exception_ptr failure;
  std::thread thread;  // last: starts once everything it uses exists
};

}  // namespace knt
