#include "tools/render_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "ffgl/log.h"
#include "ffgl/plug_main.h"
#include "host/gl_context.h"
#include "host/host.h"
#include "host/image.h"
#include "host/test_card.h"
#include "plugin/beat_clock.h"
#include "tools/cli.h"
#include "tools/contact_sheet.h"
#include "tools/pending_file.h"
#include "tools/render_options.h"
#include "tools/resample.h"
#include "tools/video_io.h"

namespace knt {

const char* const RENDER_HELP =
    "Usage: kinetra render [OPTIONS] PROMPT...\n"
    "\n"
    "Plays the Kinetra plug-in in a headless OpenGL host, as a VJ host drives it, and writes\n"
    "what it draws. Time is virtual: frame n is at n/fps seconds and the simulated host\n"
    "reports its tempo and bar phase from that time, so the same command gives the same\n"
    "pixels on any machine.\n"
    "\n"
    "Output:\n"
    "  --out FILE        .mp4 (H.264, through ffmpeg), .gif (through ffmpeg), .png (a contact\n"
    "                    sheet), or a directory for numbered PNG frames (a path ending in \"/\"\n"
    "                    or an existing directory); default out/render.mp4\n"
    "  --sheet FILE      also write a contact sheet (.png): 12 frames with their beat positions\n"
    "Clip:\n"
    "  --input FILE      a picture (PNG, JPEG) or a video (read through ffmpeg, looped), scaled\n"
    "                    to fill the frame; default the built-in test card\n"
    "  --size WxH        frame size, 16..8192 a side (1280x720)\n"
    "  --fps N           frames per second, 1..240 (30)\n"
    "  --bars N          length in bars of four beats (4), or\n"
    "  --seconds S       length in seconds\n"
    "  --bpm B           the host's tempo, 20..999 (128)\n"
    "Plug-in parameters (default in brackets):\n"
    "  --preset N        preset 1..30 replaces the prompt (kinetra presets lists them)\n"
    "  --intensity P     percent, 0..200 [100]\n"
    "  --speed S         x1/4, x1/2, x1, x2 or x4 [x1]\n"
    "  --sync M          host (the tempo above) or manual [host]\n"
    "  --manual-bpm B    tempo with --sync manual, 20..400 [120]\n"
    "  --beat-offset B   beats, -4..4 [0]\n"
    "  --smooth S        0..1 [0.25]\n"
    "  --edges E         auto, fill, mirror, repeat or transparent [auto]\n"
    "  --mix M           0..1 [1]\n"
    "  --quality Q       auto, best or fast [auto]\n"
    "  --freeze F        on or off [off]\n"
    "  --language L      vi, en or plain: the language of the \"AI Read\" line printed at the\n"
    "                    end [en]\n"
    "Other:\n"
    "  --module PATH     drive a built plug-in module (e.g. build/Kinetra.so) instead of the one\n"
    "                    inside the tool; it keeps its own clock, so beat-timed motion follows\n"
    "                    the clip but fades and timed motion follow the machine\n"
    "  --ffmpeg PROGRAM  the ffmpeg to run (default: ffmpeg found through PATH)\n"
    "\n"
    "Examples:\n"
    "  kinetra render \"zoom nhẹ theo nhịp, trôi nhẹ\"\n"
    "  kinetra render --preset 1 --bars 2 --out out/beat-zoom.gif --size 640x360\n"
    "  kinetra render --input clip.mp4 --out frames/ --sheet sheet.png \"pulse zoom on beat\"\n";

namespace {

// ffmpeg could not write the video: the frames are kept as PNG instead.
struct EncoderError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct Interrupted {};

volatile sig_atomic_t g_interrupted = 0;
void onInterrupt(int) { g_interrupted = 1; }

// Ctrl-C and SIGTERM end the render between frames, so that temporary files and ffmpeg are
// cleaned up; the previous handlers come back afterwards.
class InterruptGuard {
 public:
  InterruptGuard() {
    g_interrupted = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);
  }
  ~InterruptGuard() {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
  }

 private:
  struct sigaction oldInt, oldTerm;
};

// The virtual time the statically linked plug-in reads as its wall clock.
double g_renderSeconds = 0;
double renderClock() { return g_renderSeconds; }

class VirtualClock {
 public:
  explicit VirtualClock(bool use) : used(use) {
    if (!used) return;
    g_renderSeconds = 0;
    setVirtualClock(renderClock);
    g_beat.reset();  // a fresh host: no bars counted yet
  }
  ~VirtualClock() {
    if (used) setVirtualClock(nullptr);
  }

 private:
  bool used;
};

std::string numberText(double v, const char* format = "%g") {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

std::string sizeText(const RenderOptions& o) { return std::to_string(o.width) + "x" + std::to_string(o.height); }

float settingOr(const RenderOptions& o, const char* name, float fallback) {
  for (const PluginSetting& s : o.settings)
    if (s.name == name) return s.value;
  return fallback;
}

// The beat position the plug-in plays at `seconds` of the clip (its musical time with speed,
// offset, tempo source and freeze applied), for labels.
double playedBeats(const RenderOptions& o, double seconds) {
  static const double SPEED[5] = {0.25, 0.5, 1, 2, 4};
  const bool manual = settingOr(o, "Sync", 0) == 1;
  const double bpm = manual ? settingOr(o, "Manual BPM", 120) : o.bpm;
  if (settingOr(o, "Freeze", 0) == 1) seconds = 0;
  return settingOr(o, "Beat Offset", 0) + SPEED[int(settingOr(o, "Speed", 2))] * seconds * bpm / 60.0;
}

// A line of progress on the terminal: frames done, frames per second, time left. Written to
// the terminal itself, and only when stderr is one.
class Progress {
 public:
  explicit Progress(int frames) : total(frames), enabled(isatty(STDERR_FILENO) == 1) {}
  void start() {
    begun = std::chrono::steady_clock::now();
    shown = begun - std::chrono::seconds(1);
  }
  void update(int done) {
    if (!enabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (done < total && now - shown < std::chrono::milliseconds(100)) return;
    shown = now;
    const double elapsed = std::chrono::duration<double>(now - begun).count();
    const double rate = elapsed > 0 ? done / elapsed : 0;
    const int width = 24, filled = total > 0 ? done * width / total : width;
    std::string line = "\r[" + std::string(size_t(filled), '#') + std::string(size_t(width - filled), '.') + "] " +
                       std::to_string(done) + "/" + std::to_string(total) + " frames";
    if (rate > 0) {
      const int left = int(std::lround((total - done) / rate));
      line += "  " + numberText(rate, "%.1f") + " fps  " + std::to_string(left / 60) + ":" +
              (left % 60 < 10 ? "0" : "") + std::to_string(left % 60) + " left";
    }
    line += "\033[K";
    show(line);
  }
  void clear() {
    if (enabled) show("\r\033[K");
  }

 private:
  static void show(const std::string& text) {
    ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
  }
  int total;
  bool enabled;
  std::chrono::steady_clock::time_point begun, shown;
};

bool isDirectoryPath(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string lowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The pictures fed to the plug-in, one per frame: the test card, a still, or a video's frames
// (looped when the video is shorter than the clip).
class InputSource {
 public:
  // Opens the input at the render size and reads its first picture; UsageError when it
  // cannot be read.
  void open(const RenderOptions& o) {
    width = o.width;
    height = o.height;
    if (o.inputPath.empty()) {
      still = makeTestCard(width, height);
      return;
    }
    path = o.inputPath;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw UsageError("cannot read input " + path + ": " + std::strerror(errno));
    ::close(fd);
    if (isDirectoryPath(path)) throw UsageError("cannot read input " + path + ": it is a directory");
    Image picture;
    // A GIF may move, so it goes through the video decoder like any other video.
    if (lowerExtension(path) != ".gif" && loadImage(path, picture)) {
      still = fillTo(picture, width, height);
      return;
    }
    arguments = decoderArguments(o.ffmpeg, path, width, height, o.fps);
    std::string error;
    if (!reader.open(arguments, width, height, error))
      throw UsageError("cannot read input " + path + ": not a picture, and ffmpeg is needed for video: " + error);
    if (!reader.read(frame, error))
      throw UsageError("cannot read input " + path + ": " + (error.empty() ? "no video frames in it" : error));
    firstPending = true;
  }

  bool isVideo() const { return !arguments.empty(); }

  // Starts again from the first picture.
  void rewind() {
    if (!isVideo() || firstPending) return;
    restart();
  }

  const Image& next() {
    if (!isVideo()) return still;
    if (firstPending) {
      firstPending = false;
      return frame;
    }
    std::string error;
    if (reader.read(frame, error)) return frame;
    if (!error.empty()) throw std::runtime_error("reading input " + path + ": " + error);
    restart();  // the end of the video: loop
    firstPending = false;
    return frame;
  }

 private:
  void restart() {
    reader.close();
    std::string error;
    if (!reader.open(arguments, width, height, error) || !reader.read(frame, error))
      throw std::runtime_error("reading input " + path + " again: " + error);
    firstPending = true;
  }

  int width = 0, height = 0;
  std::string path;
  Image still;
  std::vector<std::string> arguments;  // the decoder's, for a video
  VideoReader reader;
  Image frame;
  bool firstPending = false;
};

// Where rendered frames go. A sink writes nothing under a final name until it is complete.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void add(int index, const Image& frame) = 0;
  // Completes the output and puts it in place.
  virtual void finish() = 0;
};

class VideoSink : public FrameSink {
 public:
  VideoSink(const RenderOptions& o, const std::string& path, bool gif) {
    std::string error;
    if (!makeDirectories(directoryOf(path), error) || !file.create(path, error)) throw std::runtime_error(error);
    if (!writer.start(encoderArguments(o.ffmpeg, file.temporaryPath(), gif, o.width, o.height, o.fps), o.width,
                      o.height, error))
      throw EncoderError(error + " (ffmpeg writes " + (gif ? ".gif" : ".mp4") +
                         " files; on Debian: apt-get install ffmpeg)");
  }
  ~VideoSink() override { writer.abort(); }
  void add(int, const Image& frame) override {
    std::string error;
    if (!writer.write(frame, error)) throw EncoderError(error);
  }
  void finish() override {
    std::string error;
    if (!writer.finish(error)) throw EncoderError(error);
    if (!file.commit(error)) throw std::runtime_error(error);
  }

 private:
  SigpipeIgnored sigpipe;  // a dying ffmpeg makes write() fail instead of ending the tool
  PendingFile file;
  VideoWriter writer;
};

class FramesSink : public FrameSink {
 public:
  explicit FramesSink(const std::string& dir) : directory(dir) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    std::string error;
    if (!makeDirectories(directory, error)) throw std::runtime_error(error);
  }
  void add(int index, const Image& frame) override {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", index);
    const std::string path = directory + (directory == "/" ? "" : "/") + name;
    PendingFile file;
    std::string error;
    if (!file.create(path, error)) throw std::runtime_error(error);
    if (!savePng(file.temporaryPath(), frame)) throw std::runtime_error("cannot write " + path);
    if (!file.commit(error)) throw std::runtime_error(error);
  }
  void finish() override {}

 private:
  std::string directory;
};

class SheetSink : public FrameSink {
 public:
  SheetSink(const RenderOptions& o, const std::string& path)
      : options(o), target(path), sheet(o.frameCount(), o.width, o.height) {
    std::string error;
    if (!makeDirectories(directoryOf(path), error) || !file.create(path, error)) throw std::runtime_error(error);
  }
  void add(int index, const Image& frame) override {
    if (sheet.wants(index))
      sheet.add(index, frame, "BEAT " + numberText(playedBeats(options, double(index) / options.fps), "%.2f"));
  }
  void finish() override {
    std::string error;
    if (!savePng(file.temporaryPath(), sheet.compose())) throw std::runtime_error("cannot write " + target);
    if (!file.commit(error)) throw std::runtime_error(error);
  }

 private:
  const RenderOptions& options;
  std::string target;
  ContactSheet sheet;
  PendingFile file;
};

// Where the frames go when ffmpeg cannot write the video: "out/render.mp4" gives
// "out/render-frames/".
std::string fallbackDirectory(const std::string& videoPath) {
  const size_t slash = videoPath.find_last_of('/');
  const size_t dot = videoPath.find_last_of('.');
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? videoPath.substr(0, dot) : videoPath;
  return stem + "-frames/";
}

// Sinks for the requested outputs; with framesInstead, a PNG frame directory replaces the
// video.
std::vector<std::unique_ptr<FrameSink>> makeSinks(const RenderOptions& o, const std::string& framesInstead) {
  std::vector<std::unique_ptr<FrameSink>> sinks;
  switch (o.outKind) {
    case OutputKind::Mp4:
    case OutputKind::Gif:
      if (!framesInstead.empty())
        sinks.push_back(std::make_unique<FramesSink>(framesInstead));
      else
        sinks.push_back(std::make_unique<VideoSink>(o, o.outPath, o.outKind == OutputKind::Gif));
      break;
    case OutputKind::Sheet:
      sinks.push_back(std::make_unique<SheetSink>(o, o.outPath));
      break;
    case OutputKind::Frames:
      sinks.push_back(std::make_unique<FramesSink>(o.outPath));
      break;
  }
  if (!o.sheetPath.empty()) sinks.push_back(std::make_unique<SheetSink>(o, o.sheetPath));
  return sinks;
}

uint32_t parameterNamed(HeadlessHost& host, const std::string& name) {
  const int index = host.parameterIndex(name);
  if (index < 0) throw std::runtime_error("the plug-in has no parameter \"" + name + "\"");
  return uint32_t(index);
}

// One pass over the clip: a fresh GL context, host and plug-in instance, every frame handed
// to every sink. Returns the "AI Read" text in the chosen language.
std::string renderClip(const RenderOptions& o, InputSource& input, const std::vector<std::unique_ptr<FrameSink>>& sinks,
                       Progress& progress) {
  std::string error;
  GlContext gl;
  if (!gl.create(error)) throw std::runtime_error("no OpenGL 4.1 core context: " + error);
  const bool linked = o.modulePath.empty();
  VirtualClock clock(linked);
  HeadlessHost host;
  HeadlessHost::takeLog();
  if (linked) {
    if (!host.attach(plugMain, SetLogCallback, error)) throw std::runtime_error(error);
  } else {
    // A bare name would make dlopen search the library path instead of this directory.
    const std::string path = o.modulePath.find('/') == std::string::npos ? "./" + o.modulePath : o.modulePath;
    if (!host.load(path, error)) throw std::runtime_error("cannot load " + o.modulePath + ": " + error);
  }
  if (!host.initialise(error) || !host.instantiate(o.width, o.height, error))
    throw std::runtime_error("the plug-in did not start: " + error);
  host.beat = BeatSimulation{o.bpm, 0.0};

  // Parameters as a host sets them, by the names the plug-in declares; the preset after the
  // prompt, which it replaces.
  if (!o.prompt.empty() && !host.setTextParameter(parameterNamed(host, "Prompt"), o.prompt.c_str()))
    throw std::runtime_error("the plug-in refused the prompt");
  if (o.preset > 0 && !host.setParameter(parameterNamed(host, "Preset"), float(o.preset)))
    throw std::runtime_error("the plug-in refused preset " + std::to_string(o.preset));
  for (const PluginSetting& s : o.settings)
    if (!host.setParameter(parameterNamed(host, s.name), s.value))
      throw std::runtime_error("the plug-in refused " + s.name);
  host.collectEvents();

  input.rewind();
  progress.start();
  const int frames = o.frameCount();
  Image output;
  for (int n = 0; n < frames; ++n) {
    if (g_interrupted) throw Interrupted{};
    const double seconds = double(n) / o.fps;
    g_renderSeconds = seconds;
    if (!host.processFrame(input.next(), seconds, &output))
      throw std::runtime_error("the plug-in failed frame " + std::to_string(n));
    for (const auto& sink : sinks) sink->add(n, output);
    progress.update(n + 1);
  }
  progress.clear();

  const float language = o.language == "vi" ? 0.0f : o.language == "plain" ? 2.0f : 1.0f;
  host.setParameter(parameterNamed(host, "AI Read Language"), language);
  host.collectEvents();
  const std::string aiRead = host.textParameter(parameterNamed(host, "AI Read"));
  host.deinstantiate();
  host.deinitialise();
  for (const std::string& line : HeadlessHost::takeLog()) std::cerr << line << "\n";
  return aiRead;
}

void finishAll(const std::vector<std::unique_ptr<FrameSink>>& sinks) {
  for (const auto& sink : sinks) sink->finish();
}

}  // namespace

int renderCommand(const std::vector<std::string>& args) {
  const RenderOptions o = parseRenderOptions(args);
  InputSource input;
  input.open(o);

  InterruptGuard interrupts;
  Progress progress(o.frameCount());
  std::string aiRead, fallback, encoderFailure;
  try {
    try {
      const auto sinks = makeSinks(o, "");
      aiRead = renderClip(o, input, sinks, progress);
      finishAll(sinks);
    } catch (const EncoderError& e) {
      // The video cannot be written: the clip goes to PNG frames instead. Rendering is exact,
      // so a second pass gives the very frames ffmpeg was sent.
      progress.clear();
      if (g_interrupted) throw Interrupted{};
      encoderFailure = e.what();
      fallback = fallbackDirectory(o.outPath);
      const auto sinks = makeSinks(o, fallback);
      aiRead = renderClip(o, input, sinks, progress);
      finishAll(sinks);
    }
  } catch (const Interrupted&) {
    progress.clear();
    std::cerr << "kinetra: interrupted; nothing was written\n";
    return 130;
  }

  std::string written = fallback.empty() ? o.outPath : fallback;
  if (!o.sheetPath.empty()) written += " and " + o.sheetPath;
  std::cout << "wrote " << written << " (" << o.frameCount() << " frames, " << sizeText(o) << ", " << lengthText(o)
            << " at " << numberText(o.bpm) << " bpm): " << aiRead << std::endl;
  if (fallback.empty()) return 0;
  std::cerr << "kinetra: could not write " << o.outPath << ": " << encoderFailure << "; the frames are kept as PNG in "
            << fallback << "\n";
  return 1;
}

}  // namespace knt
