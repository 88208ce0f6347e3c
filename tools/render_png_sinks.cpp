// The outputs made of PNG files: numbered frames and the contact sheet.
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <future>
#include <thread>

#include "media/contact_sheet.h"
#include "media/pending_file.h"
#include "motion/meter.h"
#include "tools/render_sinks.h"

namespace knt {

namespace {

// `image` as the bytes of a PNG file; `path` names it in the error.
std::vector<uint8_t> pngBytes(const Image& image, const std::string& path) {
  std::vector<uint8_t> png;
  if (!encodePng(image, png)) throw std::runtime_error("cannot encode " + path + " as PNG");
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
  }
  ~FramesSink() override {
    encoding.clear();  // waits for the encodings under way; their frames are not written
    if (complete) return;
    if (onIncomplete == IncompleteFrames::Remove)
      for (const std::string& path : written) std::remove(path.c_str());
    if (createdDirectory && (onIncomplete == IncompleteFrames::Remove || written.empty())) rmdir(directory.c_str());
  }

  int passesLeft() const override { return complete ? 0 : 1; }
  void add(int index, const Image& frame) override {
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
    return std::to_string(written.size()) + " of " + std::to_string(frames) + " frames in " + directory + "/";
  }

 private:
  struct Encoding {
    std::string path;
    std::future<std::vector<uint8_t>> png;
  };

  // As many encodings at once as the machine has cores (2 to 8).
  static size_t encodersInFlight() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 8); }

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
  }
  int passesLeft() const override { return complete ? 0 : 1; }
  void add(int index, const Image& frame) override {
    sheet.add(index, frame);
  }
  void endPass() override {
    commitPng(file, pngBytes(sheet.compose(), file.finalPath()));
    complete = true;
  }
  std::string kept() const override { return complete ? file.finalPath() : ""; }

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
