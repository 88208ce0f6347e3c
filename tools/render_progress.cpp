/*
 * Draws the render's progress on stderr, and only when stderr is a terminal. `update` redraws one
 * line with a 24-cell bar, frames done, speed and time left. It redraws at most every 100 ms, but
 * always at the last frame. The destructor erases the line with a carriage return and
 * clear-to-end.
 */
#include "tools/render_progress.h"

#include <unistd.h>

#include <cmath>

#include "tools/cli.h"

namespace knt {

Progress::Progress(int frames)
    : total(frames),
      enabled(isatty(STDERR_FILENO) == 1),
      begun(std::chrono::steady_clock::now()),
      shown(begun - std::chrono::seconds(1)) {}

Progress::~Progress() {
  if (enabled) show("\r\033[K");
}

void Progress::update(int done) {
  if (!enabled) return;
  const auto now = std::chrono::steady_clock::now();
  if (done < total && now - shown < std::chrono::milliseconds(100)) return;
  shown = now;
  const double elapsed = std::chrono::duration<double>(now - begun).count();
  const double rate = elapsed > 0 ? done / elapsed : 0;
  // A total of 0 shows a full bar; 50 of 200 frames fills 50*24/200 = 6 cells.
  const int width = 24, filled = total > 0 ? done * width / total : width;
  std::string line = "\r[" + std::string(size_t(filled), '#') + std::string(size_t(width - filled), '.') + "] " +
                     std::to_string(done) + "/" + std::to_string(total) + " frames";
  if (rate > 0) {
    // For example, 150 frames left at 25 fps gives 6 s, shown as "0:06 left".
    const int left = int(std::lround((total - done) / rate));
    line += "  " + numberText(rate, "%.1f") + " fps  " + std::to_string(left / 60) + ":" +
            (left % 60 < 10 ? "0" : "") + std::to_string(left % 60) + " left";
  }
  line += "\033[K";
  show(line);
}

void Progress::show(const std::string& text) {
  ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

}  // namespace knt
