/*
 * Runs FrameWriter's ring of BUFFERS images: buffer() hands out the slot after the queued ones,
 * submit() queues its frame index, and run(), on the writer thread, gives the oldest slot to each
 * sink with the mutex released and then frees it. All waits share one condition variable, and an
 * exception from a sink is stored and rethrown to the render thread at its next call.
 */
#include "tools/render_writer.h"

namespace knt {

FrameWriter::~FrameWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  thread.join();
}

Image& FrameWriter::buffer() {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return failure || queued.size() < BUFFERS; });
  rethrowFailure();
  // This is the slot just past the queued frames: with first = 2 and one frame queued, it is
  // buffers[0].
  return buffers[(first + queued.size()) % BUFFERS];
}

void FrameWriter::submit(int index) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    rethrowFailure();
    queued.push_back(index);
  }
  changed.notify_all();
}

void FrameWriter::finish() {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return failure || (queued.empty() && !writing); });
  rethrowFailure();
}

void FrameWriter::run() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return stopping || !queued.empty(); });
    // A stored failure ends the loop, so nothing more reaches the sinks and frames still queued
    // are dropped.
    if (stopping || failure) return;
    const int index = queued.front();
    Image& frame = buffers[first];
    writing = true;
    lock.unlock();
    std::exception_ptr failed;
    try {
      for (FrameSink* sink : sinks) sink->add(index, frame);
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    writing = false;
    failure = failed;
    queued.pop_front();
    first = (first + 1) % BUFFERS;
    changed.notify_all();
  }
}

}  // namespace knt
