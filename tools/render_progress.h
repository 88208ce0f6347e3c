// The progress line of `kinetra render` on the terminal.
#pragma once

#include <chrono>
#include <string>

namespace knt {

// A line of progress on the terminal: frames done, frames per second, time left. Written to
// the terminal itself, and only when stderr is one; cleared when it ends.
class Progress {
 public:
  explicit Progress(int frames);
  ~Progress();  // clears the line
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void extend(int frames) { total += frames; }

  // Shows `done` frames of the total, at most ten times a second (and always the last).
  void update(int done);

 private:
  static void show(const std::string& text);
  int total;
  bool enabled;
  std::chrono::steady_clock::time_point begun, shown;
};

}  // namespace knt
