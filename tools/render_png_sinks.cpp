// The outputs made of PNG files: numbered frames and the contact sheet.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <thread>

#include "media/contact_sheet.h"
#include "media/media_path.h"
#include "media/pending_file.h"
#include "motion/meter.h"
#include "tools/render_sinks.h"

namespace knt {

namespace {

// `image` as the bytes of a PNG file; `path` names it in the error.
std::vector<uint8_t> pngBytes(const Image& image, const std::string& path) {
  std::vector<uint8_t> png;
  if (!encodePng(image, png)) throw std::runtime_error("cannot encode " + quotedName(path) + " as PNG");
  return png;
}

// Writes `png` into `file` and puts it in place.
void commitPng(PendingFile& file, const std::vector<uint8_t>& png) {
  std::string error;
  if (!file.write(png.data(), png.size(), error) || !file.commit(error)) throw std::runtime_error(error);
}

class FramesSink : public FrameSink {
 public:
  FramesSink(const std::string& dir, int clipFrames, IncompleteFrames incomplete)
      : directory(dir), frames(clipFrames), onIncomplete(incomplete) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    createdDirectory = !isDirectory(directory);
    std::string error;
    if (!makeDirectories(directory, error)) throw std::runtime_error(error);
    lockDirectory();
    removeStaleTemporariesIn(directory, isFrameName);
  }
  ~FramesSink() override {
    encoding.clear();  // waits for the encodings under way; their frames are not written
    if (!complete) {
      if (onIncomplete == IncompleteFrames::Remove)
        for (const std::string& path : written) std::remove(path.c_str());
      if (createdDirectory && (onIncomplete == IncompleteFrames::Remove || written.empty())) rmdir(directory.c_str());
    }
    if (lock >= 0) close(lock);
  }

  int passesLeft() const override { return complete ? 0 : 1; }
  void add(int index, const Image& frame) override {
    if (index == 0) removeEarlierFrames();
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", index);
    std::string path = directory + (directory == "/" ? "" : "/") + name;
    auto png = std::async(std::launch::async, [frame, path] { return pngBytes(frame, path); });
    encoding.push_back(Encoding{std::move(path), std::move(png)});
    while (encoding.size() > encodersInFlight()) writeOldest();
  }
  void endPass() override {
    while (!encoding.empty()) writeOldest();
    complete = true;
  }
  std::string kept() const override {
    if (written.empty() || (!complete && onIncomplete == IncompleteFrames::Remove)) return "";
    return std::to_string(written.size()) + " of " + std::to_string(frames) + " frames in " + quotedName(directory + "/");
  }

 private:
  struct Encoding {
    std::string path;
    std::future<std::vector<uint8_t>> png;
  };

  // As many encodings at once as the machine has cores (2 to 8).
  static size_t encodersInFlight() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 8); }

  // "frame-00012.png".
  static bool isFrameName(const std::string& name) {
    const std::string PREFIX = "frame-", SUFFIX = ".png";
    if (name.size() <= PREFIX.size() + SUFFIX.size() || name.compare(0, PREFIX.size(), PREFIX) != 0 ||
        name.compare(name.size() - SUFFIX.size(), SUFFIX.size(), SUFFIX) != 0)
      return false;
    const std::string number = name.substr(PREFIX.size(), name.size() - PREFIX.size() - SUFFIX.size());
    return number.find_first_not_of("0123456789") == std::string::npos;
  }

  // The directory holds the frames of one render at a time: a render into it while another
  // writes there fails at once, before it writes anything. The lock goes with the process,
  // however it ends.
  void lockDirectory() {
    lock = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0) throw std::runtime_error("cannot write frames into " + quotedName(directory + "/") + ": " +
                                           std::strerror(errno));
    if (flock(lock, LOCK_EX | LOCK_NB) != 0)
      throw std::runtime_error(errno == EWOULDBLOCK
                                   ? "another render is writing frames into " + quotedName(directory + "/")
                                   : "cannot lock " + quotedName(directory + "/") + ": " + std::strerror(errno));
  }

  // The frames of an earlier render go once this one has its first frame, so that the
  // directory never mixes the frames of two clips; its other files stay.
  void removeEarlierFrames() {
    DIR* listing = opendir(directory.c_str());
    if (!listing) return;
    while (const dirent* e = readdir(listing)) {
      const std::string path = directory + (directory == "/" ? "" : "/") + e->d_name;
      struct stat info;
      if (isFrameName(e->d_name) && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(path.c_str());
    }
    closedir(listing);
  }

  void writeOldest() {
    Encoding oldest = std::move(encoding.front());
    encoding.pop_front();
    PendingFile file;
    std::string error;
    if (!file.create(oldest.path, error)) throw std::runtime_error(error);
    commitPng(file, oldest.png.get());
    written.push_back(oldest.path);
  }

  std::string directory;
  int frames;
  IncompleteFrames onIncomplete;
  bool createdDirectory = false, complete = false;
  int lock = -1;  // the directory, locked while the sink lives
  std::deque<Encoding> encoding;   // frames being encoded, in order
  std::vector<std::string> written;  // the frames in place, in order
};

// The sheet's frames: on the beat grid of what the plug-in plays, or, when the motion stands
// still (frozen), twelve evenly spaced. A loop's clip starts after its pre-roll, whose whole
// bars the labels leave out.
std::vector<SheetFrame> sheetFrames(const RenderPlan& plan, int fps) {
  const double preroll = plan.playedBeatsAt(plan.prerollSeconds) - plan.playedBeatsAt(0);
  const double bars = BEATS_PER_BAR * std::floor(preroll / BEATS_PER_BAR);
  std::vector<double> frameBeats(size_t(plan.frames));
  for (size_t n = 0; n < frameBeats.size(); ++n)
    frameBeats[n] = plan.playedBeatsAt(plan.prerollSeconds + double(n) / fps) - bars;
  std::vector<SheetFrame> grid = beatGridFrames(frameBeats);
  return grid.empty() ? evenFrames(plan.frames, 12, barBeatLabel(frameBeats.front())) : grid;
}

class SheetSink : public FrameSink {
 public:
  SheetSink(const RenderOptions& o, const RenderPlan& plan, const std::string& path)
      : sheet(sheetFrames(plan, o.fps), o.width, o.height) {
    std::string error;
    if (!makeDirectories(directoryOf(path), error) || !file.create(path, error)) throw std::runtime_error(error);
    removeStaleTemporaries(path);
  }
  int passesLeft() const override { return complete ? 0 : 1; }
  void add(int index, const Image& frame) override {
    sheet.add(index, frame);
  }
  void endPass() override {
    commitPng(file, pngBytes(sheet.compose(), file.finalPath()));
    complete = true;
  }
  std::string kept() const override { return complete ? quotedName(file.finalPath()) : ""; }

 private:
  ContactSheet sheet;
  PendingFile file;
  bool complete = false;
};

}  // namespace

std::unique_ptr<FrameSink> makeSheetSink(const RenderOptions& options, const RenderPlan& plan,
                                         const std::string& path) {
  return std::make_unique<SheetSink>(options, plan, path);
}

std::unique_ptr<FrameSink> makeFramesSink(const std::string& directory, int frames, IncompleteFrames incomplete) {
  return std::make_unique<FramesSink>(directory, frames, incomplete);
}

}  // namespace knt
