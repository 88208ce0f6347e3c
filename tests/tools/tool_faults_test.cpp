// The tool against what users and their machines do to it: named pipes where files belong,
// sizes a codec cannot hold, leftovers of killed runs, two renders into one directory, file
// names with newlines, slips in option names. Each case runs the command as a user would and
// checks its exit code, its one line of message and what is left on disk.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <csignal>
#include <fstream>
#include <thread>

#include "tests/support/beat_material.h"
#include "tests/tools/tool_run.h"

namespace knt {
namespace {

// `args` with every "@" replaced by the scratch directory.
std::vector<std::string> within(const ScratchDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& a : args) out.push_back(withPath(a, dir.path));
  return out;
}

// The id of a process that has ended.
pid_t endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(ToolFaults, MessagesNameTheCauseInOneLine) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // "@" is the scratch directory
    int code;
    std::string out;  // the start of stdout ("" for nothing)
    std::string err;  // all of stderr
  };
  const Case cases[] = {
      {"ProRes at an odd width",
       {"render", "--size", "17x17", "--codec", "prores", "--out", "@/a.mov", "zoom"},
       2,
       "",
       "kinetra: ProRes 422 HQ needs an even width, not 17x17 (16x17 or 18x17 would do)\n"},
      {"a file name that starts with -",
       {"beats", "-song.wav"},
       2,
       "",
       "kinetra: unknown option -song.wav (a file name that starts with \"-\" goes after --)\n"},
      {"a slip in an option's name",
       {"render", "--ot", "@/a.mp4", "zoom"},
       2,
       "",
       "kinetra: unknown option --ot (did you mean --out?)\n"},
      {"an option typed with an em dash, as a chat turns \"--\"",
       {"render", "\u2014audio", "@/one.wav", "--out", "@/a.mp4", "zoom"},
       2,
       "",
       "kinetra: unknown option \u2014audio (did you mean --audio?)\n"},
      {"an option typed with an en dash",
       {"render", "\u2013out", "@/a.mp4", "zoom"},
       2,
       "",
       "kinetra: unknown option \u2013out (did you mean --out?)\n"},
      {"an option with one dash",
       {"render", "-audio", "@/one.wav", "zoom"},
       2,
       "",
       "kinetra: unknown option -audio (did you mean --audio?)\n"},
      {"an option with words the real one lacks",
       {"render", "--start-time", "3", "zoom"},
       2,
       "",
       "kinetra: unknown option --start-time (did you mean --start?)\n"},
      {"a slip in a command's name", {"rendr", "zoom"}, 2, "",
       "kinetra: unknown command \"rendr\" (did you mean render? try kinetra --help)\n"},
      {"a vocabulary group that does not exist", {"words", "nope"}, 2, "",
       "kinetra: unknown group \"nope\"; choose actions, modifiers, numbers, structure, fillers, macros or "
       "everyday\n"},
      {"beats without a file", {"beats"}, 2, "", "kinetra: missing audio file (try kinetra beats --help)\n"},
      {"an input that is not there",
       {"render", "--input", "@/nope.mp4", "--out", "@/a.mp4", "zoom"},
       1,
       "",
       "kinetra: cannot read input @/nope.mp4: No such file or directory; nothing was written\n"},
      {"a song that is not there",
       {"render", "--audio", "@/nope.wav", "--out", "@/a.mp4", "zoom"},
       1,
       "",
       "kinetra: cannot read @/nope.wav: No such file or directory; nothing was written\n"},
      {"an output in folders that do not exist",
       {"render", "--size", "64x36", "--seconds", "0.1", "--out", "@/new/dir/a.gif", "--sheet", "@/new/s.png",
        "zoom"},
       0,
       "wrote @/new/dir/a.gif and @/new/s.png",
       "kinetra: note: @/new does not exist; creating it for @/new/dir/a.gif\n"},
      {"frames in a folder that does not exist",
       {"render", "--size", "64x36", "--seconds", "0.1", "--out", "@/new/frames/", "zoom"},
       0,
       "wrote @/new/frames/",
       "kinetra: note: @/new does not exist; creating it for @/new/frames/\n"},
      {"a song of one sample, with a tempo to stand in for its beat",
       {"render", "--audio", "@/one.wav", "--bpm", "100", "--out", "@/a.mp4", "zoom"},
       2,
       "",
       "kinetra: @/one.wav holds no sound\n"},
      {"a file name with a newline, read",
       {"beats", "@/no\nsuch.wav"},
       1,
       "",
       "kinetra: cannot read $'@/no\\nsuch.wav': No such file or directory\n"},
      {"a file name with a newline, written",
       {"render", "--size", "64x36", "--bars", "1", "--out", "@/my\nclip.gif", "zoom"},
       0,
       "wrote $'@/my\\nclip.gif' (GIF, 60 frames",
       ""},
      {"seconds to the hundredth",
       {"render", "--seconds", "0.3333", "--size", "64x36", "--out", "@/f/", "zoom"},
       0,
       "wrote @/f/ (10 frames, 64x36, 0.33 s at 120 bpm)",
       ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(writeWav(dir / "one.wav", {0.5f}, 44100));
    const ToolRun r = runKinetra(within(dir, c.args));
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out.rfind(withPath(c.out, dir.path), 0), 0u) << c.what << "\n" << r.out;
    EXPECT_EQ(r.err, withPath(c.err, dir.path)) << c.what;
    if (c.code != 0) {
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"one.wav"}) << c.what;
    }
  }
}

// A run killed with SIGKILL leaves its temporary files; the next run to the same output
// removes those of processes that have ended, and nothing else.
TEST(ToolFaults, TheNextRunSweepsTheLeftoversOfAKilledOne) {
  ScratchDir dir;
  const std::string dead = std::to_string(endedProcess()), alive = std::to_string(getppid());
  const std::vector<std::string> stale = {".clip.gif.tmp-" + dead + "-0", ".clip.gif.palette.png.tmp-" + dead + "-1",
                                          ".sheet.png.tmp-" + dead + "-2", "f/.frame-00003.png.tmp-" + dead + "-3"};
  const std::vector<std::string> kept = {".clip.gif.tmp-" + alive + "-0", ".other.gif.tmp-" + dead + "-0",
                                         ".clip.gif.tmp-" + dead + "-x", "clip.gif.tmp-" + dead + "-0"};
  ASSERT_TRUE(std::filesystem::create_directory(dir / "f"));
  for (const auto& names : {stale, kept})
    for (const std::string& name : names) std::ofstream(dir / name) << "partial";
  for (const std::vector<std::string>& outputs : std::vector<std::vector<std::string>>{
           {"--out", dir / "clip.gif", "--sheet", dir / "sheet.png"}, {"--out", dir / "f/"}}) {
    std::vector<std::string> args = {"render", "--size", "64x36", "--bars", "1"};
    args.insert(args.end(), outputs.begin(), outputs.end());
    args.push_back("zoom");
    const ToolRun r = runKinetra(args);
    ASSERT_EQ(r.code, 0) << r.err;
  }
  for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
}

// A frames directory holds the frames of one clip: a second render replaces the first one's
// frames, however many there were, and a render into a directory that another render is
// writing fails at once and writes nothing. Other files in the directory stay.
TEST(ToolFaults, AFramesDirectoryHoldsTheFramesOfOneClip) {
  ScratchDir dir;
  const std::string frames = dir / "f/";
  auto render = [&frames](const char* bars, const char* prompt) {
    return runKinetra({"render", "--size", "64x36", "--bars", bars, "--out", frames, prompt});
  };
  ASSERT_EQ(render("2", "xoay").code, 0);
  std::ofstream(dir / "f/notes.txt") << "mine";
  ASSERT_EQ(render("1", "zoom đập theo nhịp").code, 0);
  std::vector<std::string> expected;
  for (int n = 0; n < 60; ++n) expected.push_back(frameName(n));
  expected.push_back("notes.txt");
  EXPECT_EQ(dir.entries("f"), expected);

  // Another render holds the directory.
  const int held = open((dir / "f").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const ToolRun busy = render("2", "xoay");
  close(held);
  EXPECT_EQ(busy.code, 1);
  EXPECT_EQ(busy.err, "kinetra: another render is writing frames into " + frames + "; nothing was written\n");
  EXPECT_EQ(dir.entries("f"), expected);
}

// Stands in for a program that writes into a named pipe: it writes `data` once a reader
// opens the pipe, and after that lets any reader that waits for a writer go on (to the end
// of the pipe), so that a reader that took the data and came back fails instead of hanging.
class PipeWriter {
 public:
  PipeWriter(const std::string& path, std::string data) : fifo(path), bytes(std::move(data)) {
    mkfifo(fifo.c_str(), 0600);
    thread = std::thread([this] { run(); });
  }
  ~PipeWriter() {
    done = true;
    thread.join();
  }
  // Whether all of the data was read.
  bool delivered() const { return whole; }

 private:
  void run() {
    int fd = -1;
    while (!done && (fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) usleep(1000);
    if (fd < 0) return;
    fcntl(fd, F_SETFL, 0);
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) break;
      sent += size_t(n);
    }
    close(fd);
    whole = sent == bytes.size();
    while (!done) {
      const int again = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (again >= 0) close(again);
      usleep(1000);
    }
  }

  std::string fifo, bytes;
  std::atomic<bool> done{false}, whole{false};
  std::thread thread;
};

// A named pipe is read once by `beats`, which is all it needs; --input and the song of a video
// are read more than once, so a pipe there is refused before anything reads it.
TEST(ToolFaults, ANamedPipeWorksOrIsRefusedAtOnce) {
  const std::vector<double> beats = beatTimes(120, 0.5, 8);
  struct Case {
    const char* what;
    std::vector<std::string> args;  // "@" is the pipe
    int code;
    bool read;         // the data written into the pipe is all read
    std::string err;   // the start of stderr, "@" the pipe
  };
  const Case cases[] = {
      {"beats", {"beats", "@"}, 0, true, ""},
      {"--input", {"render", "--input", "@", "--size", "64x36", "--bars", "1", "--out", "@.mp4", "zoom"}, 2, false,
       "kinetra: cannot read input @: it is a named pipe, which can be read only once, and the input is read again"},
      {"--audio", {"render", "--audio", "@", "--size", "64x36", "--out", "@.mp4", "zoom"}, 2, false,
       "kinetra: cannot read @: it is a named pipe, which can be read only once, and the song is read twice"},
  };
  void (*const previous)(int) = std::signal(SIGPIPE, SIG_IGN);
  for (const Case& c : cases) {
    ScratchDir dir;
    ASSERT_TRUE(writeWav(dir / "song.wav", synthesize(Groove::DrumLoop, beats, 22050, 8), 22050));
    const std::string fifo = dir / "pipe";
    ToolRun r;
    bool delivered;
    {
      PipeWriter writer(fifo, fileBytes(dir / "song.wav"));
      std::vector<std::string> args;
      for (const std::string& a : c.args) args.push_back(withPath(a, fifo));
      r = runKinetra(args);
      delivered = writer.delivered();
    }
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    EXPECT_EQ(delivered, c.read) << c.what;
    EXPECT_EQ(r.err.rfind(withPath(c.err, fifo), 0), 0u) << c.what << "\n" << r.err;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"pipe", "song.wav"})) << c.what;
  }
  std::signal(SIGPIPE, previous);
}

// A video input much shorter than the clip loops without starting ffmpeg again for each loop:
// it is decoded once (and counted once more for --loop), and the clip shows its frames in
// turn. The real ffmpeg decodes; a script in front of it counts its runs.
TEST(ToolFaults, AShortVideoInputIsDecodedOnce) {
  struct Case {
    int inputFrames;
    std::vector<std::string> args;  // "@" is the scratch directory
    int decodes;
  };
  const Case cases[] = {
      {1, {"--bars", "1", "--out", "@/frames/"}, 1},
      {3, {"--bars", "1", "--out", "@/frames/", "--loop"}, 2},
      {3, {"--bars", "1", "--out", "@/clip.gif", "--sheet", "@/sheet.png"}, 1},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string make = "ffmpeg -v error -f lavfi -i testsrc=size=64x36:rate=30 -frames:v " +
                             std::to_string(c.inputFrames) + " '" + (dir / "in.mp4") + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    writeScript(dir / "ffmpeg", "echo \"$*\" >> '" + (dir / "runs") + "'\nexec ffmpeg \"$@\"");
    std::vector<std::string> args = {"render", "--input", "@/in.mp4", "--ffmpeg", "@/ffmpeg", "--size", "64x36",
                                     "--mix", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("zoom");
    const ToolRun r = runKinetra(within(dir, args));
    ASSERT_EQ(r.code, 0) << r.err;
    int decodes = 0;
    std::istringstream runs(fileBytes(dir / "runs"));
    for (std::string line; std::getline(runs, line);)
      decodes += line.find("file:" + (dir / "in.mp4")) != std::string::npos;
    EXPECT_EQ(decodes, c.decodes) << c.inputFrames << " frames, " << c.args.back();
    if (!std::filesystem::exists(dir / "frames")) continue;
    // "Mix" 0 shows the input as it is: frame n is the input's frame n modulo its length.
    const int frames = int(dir.entries("frames").size());
    ASSERT_GE(frames, 30);
    for (int n = c.inputFrames; n < frames; ++n)
      EXPECT_EQ(meanDifference(frameAt(dir, "frames", n), frameAt(dir, "frames", n % c.inputFrames)), 0) << n;
  }
}

}  // namespace
}  // namespace knt
