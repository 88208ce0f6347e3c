#include "tools/render_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "ffgl/log.h"
#include "ffgl/plug_main.h"
#include "host/gl_context.h"
#include "host/host.h"
#include "host/image.h"
#include "host/test_card.h"
#include "lang/parser.h"
#include "lang/presets.h"
#include "plugin/beat_clock.h"
#include "plugin/effect_variants.h"
#include "tools/audio_timing.h"
#include "tools/cli.h"
#include "tools/contact_sheet.h"
#include "tools/interrupt.h"
#include "tools/media_path.h"
#include "tools/pending_file.h"
#include "tools/render_options.h"
#include "tools/resample.h"
#include "tools/video_io.h"

namespace knt {

std::string renderHelp() {
  return std::string(
    "Usage: kinetra render [OPTIONS] PROMPT...\n"
    "\n"
    "Plays the Kinetra plug-in in a headless OpenGL host, as a VJ host drives it, and writes\n"
    "what it draws. Time is virtual: frame n is at n/fps seconds, and the simulated host\n"
    "sends the plug-in that time and reports its tempo and bar phase from it, so the same\n"
    "command gives the same pixels on any machine.\n"
    "\n"
    "Output:\n"
    "  --out FILE        .mov (HAP or ProRes, for VJ hosts), .webm (VP9 with alpha), .mp4\n"
    "                    (H.264), .gif, .png (a contact sheet), or a directory for numbered PNG\n"
    "                    frames (a path ending in \"/\" or an existing directory); videos go\n"
    "                    through ffmpeg, with the song's sound when --audio gives one; default\n"
    "                    out/render.mp4\n"
    "  --codec C         for a .mov: hap, hap-alpha, hap-q, prores or prores-4444 (default hap,\n"
    "                    or hap-alpha when the render has transparent pixels, which takes a\n"
    "                    second rendering pass)\n"
    "  --sheet FILE      also write a contact sheet (.png): frames on the beat grid (each beat,\n"
    "                    or half beat, or bar, up to 16), labelled bar.beat (\"2.3+\" is half a\n"
    "                    beat after the third beat of bar 2)\n"
    "Clip:\n"
    "  --input FILE      a picture (PNG, JPEG) or a video (read through ffmpeg, looped), scaled\n"
    "                    to fill the frame; default the built-in test card\n"
    "  --size WxH        frame size, 16..8192 a side, or 720p, 1080p, 4k, square (1080x1080),\n"
    "                    vertical (1080x1920) (1280x720)\n"
    "  --fps N           frames per second, 1..240 (30)\n"
    "  --bars N          length in bars of four beats (4; with --audio the rest of the song), or\n"
    "  --seconds S       length in seconds\n"
    "  --loop            make the clip loop seamlessly: a whole number of the shortest span\n"
    "                    after which the picture repeats (at least --bars or --seconds), and\n"
    "                    of a video input's frames where it can, the tempo nudged so that the\n"
    "                    frames hold them exactly; says what it chose\n"
    "  --bpm B           the host's tempo, 20..999 (") + numberText(defaultTempo()) + ", as the plug-in's Manual BPM); with\n"
    "                    --audio it replaces the song's tempo, keeping its bars where they\n"
    "                    start, and stands in for a song without a beat\n"
    "Music (a music video: the clip moves on the song's beats and carries the song):\n"
    "  --audio FILE      a song (any audio ffmpeg reads, or the sound of a video); the host\n"
    "                    reports its tempo and bar phase from the song's beat, frame by frame\n"
    "                    and, for a prompt with section clauses (\"drop: ...\"), sets each\n"
    "                    section's clause as the prompt at the section's first bar\n"
    "  --start S         begin S seconds into the song (0)\n"
    "  --downbeat N      beat N of the song's beats (1, 2, ...; kinetra beats lists them)\n"
    "                    starts a bar, whatever the bass says\n"
    "Plug-in parameters (default in brackets; kinetra parameters says what each does;\n"
    "--speed also takes 2, 2x or 1/2, --intensity also 150%):\n"
    "  --preset N        preset 1.." + std::to_string(presets().size()) + " replaces the prompt (kinetra presets lists them)\n" +
    parameterOptionsHelp() +
    "  --lang L          vi, en or plain: the language of the \"AI Read\" line printed at the\n"
    "                    end (--language is the same) [" + langWord(defaultLanguage()) + "]\n" +
    "Other:\n"
    "  --module PATH     drive a built plug-in module (e.g. build/Kinetra.so) instead of the one\n"
    "                    inside the tool, on the same clock: the same build renders the same\n"
    "                    pixels either way\n"
    "  --ffmpeg PROGRAM  the ffmpeg to run (default: ffmpeg found through PATH)\n"
    "\n"
    "Files appear whole or not at all: each is written beside its name and checked (every\n"
    "write; a video is read back through ffmpeg), then renamed over it, keeping the old\n"
    "file's mode and writing through a symlink. A GIF takes two rendering passes (its palette,\n"
    "then the frames). If ffmpeg is missing or fails, the frames are kept as PNG in\n"
    "NAME-frames/ beside the video instead.\n"
    "\n"
    "Exit codes: 0 all written; 1 a failure (the message names the cause and what was kept);\n"
    "2 bad arguments; 128 + the signal when interrupted (130 for Ctrl-C), after stopping\n"
    "ffmpeg and removing temporary files.\n"
    "\n"
    "Examples:\n"
    "  kinetra render \"zoom nhẹ theo nhịp, trôi nhẹ\"\n"
    "  kinetra render --preset 1 --bars 2 --out out/beat-zoom.gif --size 640x360\n"
    "  kinetra render --input clip.mp4 --out frames/ --sheet sheet.png \"pulse zoom on beat\"\n"
    "  kinetra render --audio song.mp3 --input clip.mp4 --out out.mp4 \"zoom đập theo nhịp\"\n";
}

namespace {

// ffmpeg could not make the video for a reason of its own (it is missing, failed, or wrote a
// file that does not read back whole): the frames can be kept as PNG instead.
struct EncoderError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string sizeText(const RenderOptions& o) { return std::to_string(o.width) + "x" + std::to_string(o.height); }

// The beat position the plug-in plays at `seconds` of host time (a loop's clip starts after its
// pre-roll), for the sheet: the clock's tempo, speed and offset applied to the beats counted
// since the start, which a freeze from the start holds at 0. The host of the clip reports a
// steady tempo, whose counted beats are its own, or a song's beat, whose beats its bar counter
// counts.
double playedBeatsAt(const RenderOptions& o, const std::optional<SongClock>& song, double seconds) {
  const ClockSettings settings = clockSettingsOf(o.parameterValues());
  double counted = 0;
  if (settings.freeze <= 0.5f)
    counted = song && followsHostTempo(settings, o.bpm) ? song->countedBeats(seconds)
                                                        : seconds * clockTempo(settings, o.bpm) / 60.0;
  return playedBeats(counted, settings);
}

// A line of progress on the terminal: frames done, frames per second, time left. Written to
// the terminal itself, and only when stderr is one; cleared when it ends.
class Progress {
 public:
  explicit Progress(int frames)
      : total(frames),
        enabled(isatty(STDERR_FILENO) == 1),
        begun(std::chrono::steady_clock::now()),
        shown(begun - std::chrono::seconds(1)) {}
  ~Progress() {
    if (enabled) show("\r\033[K");
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void extend(int frames) { total += frames; }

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
    checkInputPath(path);
    Image picture;
    if (loadStill(path, picture)) {
      still = fillTo(picture, width, height);
      return;
    }
    arguments = decoderArguments(o.ffmpeg, path, width, height, o.fps);
    std::string error;
    if (!reader.open(arguments, width, height, error))
      throw UsageError("cannot read input " + quotedName(path) + ": not a picture, and ffmpeg is needed for video: " + error);
    if (!reader.read(frame, error)) {
      throwIfInterrupted();
      throw UsageError("cannot read input " + quotedName(path) + ": " +
                       (error.empty() ? "no video frames in it"
                                      : "neither a picture nor a video that ffmpeg can decode (" + error + ")"));
    }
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
    throwIfInterrupted();
    if (!error.empty()) throw std::runtime_error("cannot read input " + quotedName(path) + " further: " + error);
    restart();  // the end of the video: loop
    firstPending = false;
    return frame;
  }

 private:
  void restart() {
    reader.close();
    std::string error;
    if (!reader.open(arguments, width, height, error) || !reader.read(frame, error)) {
      throwIfInterrupted();
      throw std::runtime_error("cannot read input " + quotedName(path) + " again: " + error);
    }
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

// Where rendered frames go. An output appears under its final name only when it is complete;
// until then it lives in temporary files that go away with the sink.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The rendering passes over the clip this output still needs: 0 once it is complete and in
  // place. Every pass feeds it every frame, in order.
  virtual int passesLeft() const = 0;
  // Called before a pass sets up its GL context, so that work which does not need the frames
  // (starting an encoder) runs beside that set-up.
  virtual void beginPass() {}
  virtual void add(int index, const Image& frame) = 0;
  // Ends a pass; after the last one the output is complete and in place.
  virtual void endPass() = 0;
  // What the output has left under final names, for the report after a failure or an
  // interruption ("out/sheet.png", "14 of 225 frames in out/frames/"); "" for nothing.
  virtual std::string kept() const = 0;
};

// The output through ffmpeg: a video in one pass, with the song when there is one, a GIF in two
// (its palette, then the frames mapped to it). Whatever ffmpeg says, the file only replaces
// anything once it reads back whole, with all its sound. A codec that follows the render's
// alpha starts without it, and at the first transparent pixel gives up that pass for one more
// with alpha.
class VideoSink : public FrameSink {
 public:
  explicit VideoSink(const RenderOptions& o)
      : options(o),
        codec(o.codec),
        followAlpha(o.codecFollowsAlpha),
        passes(o.codec == Codec::Gif ? 2 : 1),
        sound{o.codec == Codec::Gif ? "" : o.audioPath, o.audioStart, double(o.frameCount()) / o.fps} {
    std::string error;
    if (!makeDirectories(directoryOf(o.outPath), error) || !file.create(o.outPath, error))
      throw std::runtime_error(error);
    // The palette lies beside the GIF's temporary file, where the GIF is sure to be written,
    // under a name of its own.
    const std::string palettePath = file.targetPath() + ".palette.png";
    removeStaleTemporaries(o.outPath);
    removeStaleTemporaries(palettePath);
    if (passes == 2 && !palette.create(palettePath, error)) throw std::runtime_error(error);
  }
  ~VideoSink() override { writer.abort(); }

  int passesLeft() const override { return passes - passesDone; }
  // ffmpeg starts (a sixth of a second) while the pass sets up its GL context.
  void beginPass() override { startEncoder(); }
  void add(int, const Image& frame) override {
    if (passDropped) return;
    // On the pass that finishes the video, the reader that checks it starts with the first
    // frame: beside the GL set-up too, it slowed that by as much as it saved.
    if (!check && passesDone + 1 == passes) startCheck();
    std::string error;
    if (!writer.write(frame, error)) failed(error);
    if (followAlpha && writer.sawTransparency()) {
      writer.abort();
      check.reset();
      codec = Codec::HapAlpha;
      followAlpha = false;
      passDropped = true;
      ++passes;
    }
  }
  void endPass() override {
    if (passDropped) {
      passDropped = false;
      ++passesDone;
      return;
    }
    finishEncoder();
    // A broken palette fails the GIF's pass, whose file is read back here.
    if (passesDone + 1 < passes) {
      ++passesDone;
      return;
    }
    std::string error;
    if (!check->finish(error)) failed("ffmpeg ended well, but what it wrote does not read back whole: " + error);
    if (!file.commit(error)) throw std::runtime_error(error);
    ++passesDone;
    if (writer.sawTransparency() && !codecInfo(codec).alpha)
      std::cerr << "kinetra: warning: the render has transparent pixels, which " << codecInfo(codec).name
                << " cannot keep (they show black); .mov with --codec hap-alpha or prores-4444, .webm, or PNG "
                   "frames keep them\n";
  }
  std::string kept() const override { return passesLeft() == 0 ? quotedName(options.outPath) : ""; }
  // The codec the video has (or, before it is complete, is being written with).
  Codec writtenCodec() const { return codec; }

 private:
  // The encoder of this pass: the video's, or the GIF's palette and then the GIF itself.
  void startEncoder() {
    const RenderOptions& o = options;
    const std::vector<std::string> arguments =
        codec != Codec::Gif ? encoderArguments(o.ffmpeg, file.temporaryPath(), o.width, o.height, o.fps, codec, sound)
        : passesDone == 0
            ? paletteArguments(o.ffmpeg, palette.temporaryPath(), o.width, o.height, o.fps)
            : gifEncoderArguments(o.ffmpeg, file.temporaryPath(), palette.temporaryPath(), o.width, o.height, o.fps);
    std::string error;
    if (!writer.start(arguments, o.width, o.height, codecInfo(codec).alpha, error))
      throw EncoderError(error + " (ffmpeg writes " + lowerExtension(o.outPath) +
                         " files; on Debian: apt-get install ffmpeg)");
  }

  void startCheck() {
    const RenderOptions& o = options;
    std::string error;
    check.emplace();
    if (!check->start(o.ffmpeg, file.temporaryPath(),
                      {codec, o.frameCount(), o.width, o.height, sound.path.empty() ? 0 : sound.seconds}, error))
      throw EncoderError(error);
  }

  // Ends ffmpeg's input and waits for it. ffmpeg may report a full disk and still end well.
  void finishEncoder() {
    std::string error;
    if (!writer.finish(error) || writer.ranOutOfSpace()) failed(error);
  }

  // A full disk ends the render: PNG frames beside the video would not fit either. Any other
  // failure is ffmpeg's own, and the frames are kept as PNG instead.
  [[noreturn]] void failed(const std::string& message) {
    throwIfInterrupted();
    if (writer.ranOutOfSpace())
      throw std::runtime_error("cannot write " + quotedName(options.outPath) + ": " +
                               writeErrorText(file.temporaryPath(), ENOSPC));
    throw EncoderError(message);
  }

  const RenderOptions& options;
  Codec codec;
  bool followAlpha;
  bool passDropped = false;  // this pass found transparency too late: the next one has alpha
  int passes;
  const SoundTrack sound;  // the clip's part of the song; none for a GIF
  int passesDone = 0;
  SigpipeIgnored sigpipe;  // a dying ffmpeg makes write() fail instead of ending the tool
  PendingFile file, palette;
  VideoWriter writer;
  std::optional<VideoCheck> check;  // from the last pass's first frame, waiting for the finished video
};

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

// Numbered PNG frames in a directory, each put in place as it is rendered. Frames are encoded
// on threads of their own, several at once, and written in order as their encodings finish.
// What happens to the frames of an incomplete clip is the caller's choice: they stay (the
// frames the user asked for, each of them whole), or they go (frames that stand in for a
// video, which only serve when all of them are there).
class FramesSink : public FrameSink {
 public:
  enum class Incomplete { Keep, Remove };

  FramesSink(const std::string& dir, int clipFrames, Incomplete incomplete)
      : directory(dir), frames(clipFrames), onIncomplete(incomplete) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    createdDirectory = !isDirectoryPath(directory);
    std::string error;
    if (!makeDirectories(directory, error)) throw std::runtime_error(error);
    lockDirectory();
    removeStaleTemporariesIn(directory, isFrameName);
  }
  ~FramesSink() override {
    encoding.clear();  // waits for the encodings under way; their frames are not written
    if (!complete) {
      if (onIncomplete == Incomplete::Remove)
        for (const std::string& path : written) std::remove(path.c_str());
      if (createdDirectory && (onIncomplete == Incomplete::Remove || written.empty())) rmdir(directory.c_str());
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
    if (written.empty() || (!complete && onIncomplete == Incomplete::Remove)) return "";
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
  Incomplete onIncomplete;
  bool createdDirectory = false, complete = false;
  int lock = -1;  // the directory, locked while the sink lives
  std::deque<Encoding> encoding;   // frames being encoded, in order
  std::vector<std::string> written;  // the frames in place, in order
};

// The sheet's frames: on the beat grid of what the plug-in plays, or, when the motion stands
// still (frozen), twelve evenly spaced. A loop's clip starts after its pre-roll, whose whole
// bars the labels leave out.
std::vector<SheetFrame> sheetFrames(const RenderOptions& o, const std::optional<SongClock>& song) {
  const double preroll = playedBeatsAt(o, song, o.prerollSeconds) - playedBeatsAt(o, song, 0);
  const double bars = 4 * std::floor(preroll / 4);
  std::vector<double> frameBeats(size_t(o.frameCount()));
  for (size_t n = 0; n < frameBeats.size(); ++n)
    frameBeats[n] = playedBeatsAt(o, song, o.prerollSeconds + double(n) / o.fps) - bars;
  std::vector<SheetFrame> grid = beatGridFrames(frameBeats);
  return grid.empty() ? evenFrames(o.frameCount(), 12, barBeatLabel(frameBeats.front())) : grid;
}

class SheetSink : public FrameSink {
 public:
  SheetSink(const RenderOptions& o, const std::optional<SongClock>& song, const std::string& path)
      : sheet(sheetFrames(o, song), o.width, o.height) {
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

// Where the frames go when ffmpeg cannot write the video: "out/render.mp4" gives
// "out/render-frames/".
std::string fallbackDirectory(const std::string& videoPath) {
  const size_t slash = videoPath.find_last_of('/');
  const size_t dot = videoPath.find_last_of('.');
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? videoPath.substr(0, dot) : videoPath;
  return stem + "-frames/";
}

// The requested outputs: the main one first, then the extra contact sheet.
using Sinks = std::vector<std::unique_ptr<FrameSink>>;

Sinks makeSinks(const RenderOptions& o, const std::optional<SongClock>& song) {
  Sinks sinks;
  switch (o.outKind) {
    case OutputKind::Mp4:
    case OutputKind::Mov:
    case OutputKind::Webm:
    case OutputKind::Gif:
      sinks.push_back(std::make_unique<VideoSink>(o));
      break;
    case OutputKind::Sheet:
      sinks.push_back(std::make_unique<SheetSink>(o, song, o.outPath));
      break;
    case OutputKind::Frames:
      sinks.push_back(std::make_unique<FramesSink>(o.outPath, o.frameCount(), FramesSink::Incomplete::Keep));
      break;
  }
  if (!o.sheetPath.empty()) sinks.push_back(std::make_unique<SheetSink>(o, song, o.sheetPath));
  return sinks;
}

uint32_t parameterNamed(HeadlessHost& host, const std::string& name) {
  const int index = host.parameterIndex(name);
  if (index < 0) throw std::runtime_error("the plug-in has no parameter \"" + name + "\"");
  return uint32_t(index);
}

// Hands rendered frames to the sinks in order on a thread of its own, so that encoding and
// writing one frame overlaps drawing the next. Frames are read back into a few buffers that
// go round between the two threads. A failure of a sink ends the writing; the render thread
// meets it (with its type) at its next call.
class FrameWriter {
 public:
  explicit FrameWriter(const std::vector<FrameSink*>& fed) : sinks(fed), thread([this] { run(); }) {}
  ~FrameWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    thread.join();
  }
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // A buffer to read the next frame into, once one is free.
  Image& buffer() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return failure || queued.size() < BUFFERS; });
    rethrowFailure();
    return buffers[(first + queued.size()) % BUFFERS];
  }
  // Queues the buffer last handed out, holding frame `index`.
  void submit(int index) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      rethrowFailure();
      queued.push_back(index);
    }
    changed.notify_all();
  }
  // Waits until every queued frame is with the sinks.
  void finish() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return failure || (queued.empty() && !writing); });
    rethrowFailure();
  }

 private:
  static constexpr size_t BUFFERS = 3;

  void rethrowFailure() {
    if (failure) std::rethrow_exception(failure);
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || !queued.empty(); });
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

// Plays a loop's pre-roll, unseen, and starts the input again. Frames come often enough for
// the host's bar counter (a beat apart at most) and the plug-in's own clock (which counts at
// most a quarter second a frame).
void playPreroll(const RenderOptions& o, HeadlessHost& host, InputSource& input) {
  if (o.prerollSeconds <= 0) return;
  Image unseen;
  const int steps = int(std::ceil(o.prerollSeconds / std::min(0.25, 60.0 / o.bpm)));
  for (int k = 0; k < steps; ++k) {
    throwIfInterrupted();
    if (!host.processFrame(input.next(), o.prerollSeconds * k / steps, &unseen))
      throw std::runtime_error("the plug-in failed before the clip");
  }
  input.rewind();
}

// One pass over the clip: a fresh GL context, host and plug-in instance, every frame handed
// to every sink. The host reports the song's beat when there is a song, else a steady tempo.
// `done` is the number of frames earlier passes rendered, for the progress line. Returns the
// "AI Read" text in the chosen language.
std::string renderClip(const RenderOptions& o, const std::optional<SongClock>& song, InputSource& input,
                       const std::vector<FrameSink*>& sinks, Progress& progress, int done) {
  std::string error;
  GlContext gl;
  if (!gl.create(error)) throw std::runtime_error("no OpenGL 4.1 core context: " + error);
  const bool linked = o.modulePath.empty();
  // Offline, a frame may wait: the plug-in builds its effect shader for the program up front.
  setVariantPolicy(linked ? VariantPolicy::Blocking : VariantPolicy::Driver);
  HeadlessHost host;
  HeadlessHost::takeLog();
  if (linked) {
    if (!host.attach(plugMain, SetLogCallback, error)) throw std::runtime_error(error);
  } else {
    // A bare name would make dlopen search the library path instead of this directory.
    const std::string path = o.modulePath.find('/') == std::string::npos ? "./" + o.modulePath : o.modulePath;
    if (!host.load(path, error)) throw std::runtime_error("cannot load " + quotedName(o.modulePath) + ": " + error);
  }
  if (!host.initialise(error) || !host.instantiate(o.width, o.height, error))
    throw std::runtime_error("the plug-in did not start: " + error);
  if (song)
    host.beat = [&song](double seconds) { return song->report(seconds); };
  else
    host.beat = BeatSimulation{o.bpm, 0.0};

  // Parameters as a host sets them, by the names the plug-in declares; the preset after the
  // prompt, which it replaces. A song's sections set the prompt part by part.
  SectionPlayer sections(host, o.promptChanges);
  if (o.promptChanges.empty() && !o.prompt.empty() &&
      !host.setTextParameter(parameterNamed(host, "Prompt"), o.prompt.c_str()))
    throw std::runtime_error("the plug-in refused the prompt");
  if (o.preset > 0 && !host.setParameter(parameterNamed(host, "Preset"), float(o.preset)))
    throw std::runtime_error("the plug-in refused preset " + std::to_string(o.preset));
  for (const PluginSetting& s : o.settings)
    if (!host.setParameter(parameterNamed(host, PARAMS[s.param].name), s.value))
      throw std::runtime_error(std::string("the plug-in refused ") + PARAMS[s.param].name);
  host.collectEvents();

  input.rewind();
  playPreroll(o, host, input);
  const int frames = o.frameCount();
  {
    FrameWriter writer(sinks);
    for (int n = 0; n < frames; ++n) {
      throwIfInterrupted();
      const double seconds = o.prerollSeconds + double(n) / o.fps;
      sections.before(seconds);
      if (!host.processFrame(input.next(), seconds, &writer.buffer()))
        throw std::runtime_error("the plug-in failed frame " + std::to_string(n));
      sections.after();
      writer.submit(n);
      progress.update(done + n + 1);
    }
    writer.finish();
  }

  // What was understood of the whole prompt, not of the section playing last.
  if (!o.promptChanges.empty()) host.setTextParameter(parameterNamed(host, "Prompt"), o.prompt.c_str());
  // The parameter's options are the languages in their own order.
  host.setParameter(parameterNamed(host, "AI Read Language"), float(int(o.language)));
  host.collectEvents();
  const std::string aiRead = host.textParameter(parameterNamed(host, "AI Read"));
  host.deinstantiate();
  host.deinitialise();
  for (const std::string& line : HeadlessHost::takeLog()) std::cerr << line << "\n";
  return aiRead;
}

// Renders the clip as often as the outputs need (a GIF takes two passes; rendering is exact,
// so every pass gives the same frames), each pass feeding the outputs not yet complete.
// Returns the "AI Read" text.
std::string renderOutputs(const RenderOptions& o, const std::optional<SongClock>& song, InputSource& input,
                          const Sinks& sinks) {
  int passes = 0;
  for (const auto& sink : sinks) passes = std::max(passes, sink->passesLeft());
  Progress progress(passes * o.frameCount());
  std::string aiRead;
  // A sink may ask for one more pass than it first said (a video that turns out to need alpha).
  for (int pass = 0;; ++pass) {
    std::vector<FrameSink*> fed;
    for (const auto& sink : sinks)
      if (sink->passesLeft() > 0) fed.push_back(sink.get());
    if (fed.empty()) break;
    if (pass >= passes) progress.extend(o.frameCount());
    passes = std::max(passes, pass + 1);
    for (FrameSink* sink : fed) sink->beginPass();
    aiRead = renderClip(o, song, input, fed, progress, pass * o.frameCount());
    for (FrameSink* sink : fed) sink->endPass();
  }
  return aiRead;
}

// What the outputs have left under their final names, as the end of a report.
std::string keptText(const Sinks& sinks) {
  std::string list;
  for (const auto& sink : sinks) {
    const std::string kept = sink->kept();
    if (!kept.empty()) list += (list.empty() ? "" : " and ") + kept;
  }
  return list.empty() ? "nothing was written" : "kept " + list;
}

// Says, once, that the song of --audio sets the beat of an output that cannot carry sound.
void noteSilentOutput(const RenderOptions& o) {
  const char* output = o.outKind == OutputKind::Gif     ? "a GIF has"
                       : o.outKind == OutputKind::Sheet  ? "a contact sheet has"
                       : o.outKind == OutputKind::Frames ? "PNG frames have"
                                                         : nullptr;
  if (output)
    std::cerr << "kinetra: note: " << output << " no sound: the clip follows " << quotedName(o.audioPath)
              << " but does not carry it (.mp4, .mov or .webm would)\n";
}

// Says what an interruption left; the exit code is the shell's for a death by `signal`.
int reportInterruption(int signal, const Sinks& sinks) {
  std::cerr << "kinetra: interrupted; " << keptText(sinks) << "\n";
  return 128 + signal;
}

}  // namespace

int renderCommand(const std::vector<std::string>& args) { return render(parseRenderOptions(args)); }

int render(RenderOptions o) {
  if (!o.loopText.empty()) std::cout << o.loopText << std::endl;
  InterruptGuard interrupts;
  std::optional<SongClock> song;  // before the sinks, which read it
  Sinks sinks;
  std::string aiRead, fallback, encoderFailure;
  try {
    InputSource input;
    input.open(o);
    if (!o.audioPath.empty()) {
      song = followSong(o);
      noteSilentOutput(o);
    }
    if (song && o.preset == 0) o.promptChanges = followSections(parsePrompt(o.prompt), o.songSections, song->start);
    sinks = makeSinks(o, song);
    try {
      aiRead = renderOutputs(o, song, input, sinks);
    } catch (const EncoderError& e) {
      // The video cannot be written: the clip goes to PNG frames instead, in place of the
      // video (whose temporary files go with it).
      throwIfInterrupted();
      encoderFailure = e.what();
      fallback = fallbackDirectory(o.outPath);
      sinks.front() = std::make_unique<FramesSink>(fallback, o.frameCount(), FramesSink::Incomplete::Remove);
      aiRead = renderOutputs(o, song, input, sinks);
    }
  } catch (const Interrupted& interruption) {
    return reportInterruption(interruption.signal, sinks);
  } catch (const UsageError&) {
    // The input or the song cannot be read: nothing was started. A signal may be why.
    if (interruptSignal() != 0) return reportInterruption(interruptSignal(), sinks);
    throw;
  } catch (const std::exception& e) {
    // A signal makes whatever was under way fail; the signal is what the user hears about.
    if (interruptSignal() != 0) return reportInterruption(interruptSignal(), sinks);
    std::cerr << "kinetra: ";
    if (!fallback.empty())
      std::cerr << "could not write " << quotedName(o.outPath) << ": " << encoderFailure << "; keeping the frames as PNG failed too: ";
    // The tool's own allocations fail when the system or its limit has no memory left.
    std::cerr << (dynamic_cast<const std::bad_alloc*>(&e) ? "out of memory" : e.what()) << "; " << keptText(sinks)
              << "\n";
    return 1;
  }

  std::string written = quotedName(fallback.empty() ? o.outPath : fallback);
  if (!o.sheetPath.empty()) written += " and " + quotedName(o.sheetPath);
  std::string timing = lengthText(o) + " at " + numberText(std::round(o.bpm * 100) / 100) + " bpm";
  if (song)
    timing += ", following " + quotedName(o.audioPath) +
              (o.audioStart > 0 ? " from " + numberText(o.audioStart) + " s" : "");
  const auto* video = dynamic_cast<const VideoSink*>(sinks.front().get());
  const std::string codec = video && fallback.empty() ? std::string(codecInfo(video->writtenCodec()).name) + ", " : "";
  std::cout << "wrote " << written << " (" << codec << o.frameCount() << " frames, " << sizeText(o) << ", " << timing
            << "): " << aiRead << std::endl;
  if (fallback.empty()) return 0;
  std::cerr << "kinetra: could not write " << quotedName(o.outPath) << ": " << encoderFailure
            << "; the frames are kept as PNG in " << quotedName(fallback) << "\n";
  return 1;
}

}  // namespace knt
