// `kinetra render` ends promptly on SIGINT, SIGTERM and SIGHUP in every phase of its work: it
// stops ffmpeg, removes its temporary files, says what it left and exits with 128 + the
// signal; `kinetra beats` likewise. The tool runs as a child process of the test, and only it
// is signalled.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/tools/tool_run.h"

extern char** environ;

namespace knt {
namespace {

// Starts the tool with `args`, its stderr into the file `errPath`.
pid_t startTool(const std::vector<std::string>& args, const std::string& errPath) {
  std::vector<std::string> argv = {KINETRA_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(&a[0]);
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for `pid` to end and returns its exit code; -1, with the process killed, when it
// has not ended within `seconds` (a hang, which is what these tests look for).
int waitForExit(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until `path` exists; false when it does not appear within `seconds`.
bool waitForFile(const std::string& path, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool processExists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

TEST(RenderSignals, ASignalEndsTheRenderPromptlyInEveryPhase) {
  // The fake ffmpeg writes its process id to "pid" once it is in the phase under test, and
  // then hangs; the real ffmpeg reads the video back unless the phase is that one.
  const std::string pidThenHang = "echo $$ > pid.new && mv pid.new pid && exec sleep 60";
  struct Phase {
    const char* what;
    int signal;
    std::string fakeFfmpeg;  // "" for the real one
    const char* output;
    const char* bars;
    std::string ready;    // the file whose appearance says the tool is in the phase
    std::string message;  // all of stderr; numbers stand for any
  };
  const Phase phases[] = {
      {"rendering PNG frames", SIGINT, "", "frames/", "1000", "frames/frame-00002.png",
       "kinetra: interrupted; kept 3 of 56250 frames in @/frames/\n"},
      {"writing into an ffmpeg that stopped reading", SIGTERM, pidThenHang, "clip.mp4", "1000", "pid",
       "kinetra: interrupted; nothing was written\n"},
      {"waiting for ffmpeg to end", SIGHUP, "cat >/dev/null\n" + pidThenHang, "clip.mp4", "1", "pid",
       "kinetra: interrupted; nothing was written\n"},
      {"reading the video back", SIGINT,
       "case \"$*\" in *framecrc*) " + pidThenHang + ";; esac\nexec ffmpeg \"$@\"", "clip.gif", "1", "pid",
       "kinetra: interrupted; nothing was written\n"},
      {"writing PNG frames in place of the video", SIGTERM, "exit 1", "clip.mp4", "1000",
       "clip-frames/frame-00002.png", "kinetra: interrupted; nothing was written\n"},
  };
  for (const Phase& p : phases) {
    ScratchDir dir;
    const std::string good = "a good file from before";
    std::ofstream(dir / "clip.mp4") << good;
    std::vector<std::string> args = {"render", "--size", "64x36", "--bars", p.bars, "--out", dir / p.output};
    if (!p.fakeFfmpeg.empty()) {
      writeScript(dir / "ffmpeg", "cd " + dir.path + "\n" + p.fakeFfmpeg);
      args.insert(args.end(), {"--ffmpeg", dir / "ffmpeg"});
    }
    args.push_back("snow");
    const std::string errPath = dir / "stderr.txt";
    const pid_t tool = startTool(args, errPath);
    ASSERT_GT(tool, 0) << p.what;
    const bool ready = waitForFile(dir / p.ready, 30);
    // A writer fills the pipe of an ffmpeg that reads nothing within a few frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(tool, p.signal);
    const int code = waitForExit(tool, 30);
    ASSERT_TRUE(ready) << p.what << ": " << fileBytes(errPath);

    EXPECT_EQ(code, 128 + p.signal) << p.what;
    EXPECT_EQ(withoutNumbers(fileBytes(errPath)), withoutNumbers(withPath(p.message, dir.path))) << p.what;
    EXPECT_EQ(fileBytes(dir / "clip.mp4"), good) << p.what;
    EXPECT_TRUE(temporaryFilesUnder(dir.path).empty()) << p.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "clip-frames")) << p.what;
    if (std::filesystem::exists(dir / "pid")) {
      const pid_t fake = std::stoi(fileBytes(dir / "pid"));
      EXPECT_FALSE(processExists(fake)) << p.what << ": ffmpeg is still running";
    }
    if (std::filesystem::exists(dir / "frames")) {
      // Every frame said to be kept is there, whole.
      const size_t kept = dir.entries("frames").size();
      EXPECT_NE(fileBytes(errPath).find("kept " + std::to_string(kept) + " of"), std::string::npos);
      expectWholePngs(dir / "frames", 64, 36);
    }
  }
}

// `beats` on a FIFO that no one writes yet: the real ffmpeg waits for its input and would sit
// out a SIGTERM. The tool ends at once all the same, with ffmpeg, which must not live on to read
// what the next writer sends.
TEST(BeatsSignals, ASignalEndsTheListeningAndItsFfmpeg) {
  for (const int signal : {SIGTERM, SIGINT}) {
    ScratchDir dir;
    const std::string fifo = dir / "song.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writeScript(dir / "ffmpeg", "echo $$ > " + dir.path + "/pid.new && mv " + dir.path + "/pid.new " + dir.path +
                                    "/pid\nexec ffmpeg \"$@\"");
    const std::string errPath = dir / "stderr.txt";
    const pid_t tool = startTool({"beats", "--ffmpeg", dir / "ffmpeg", fifo}, errPath);
    ASSERT_GT(tool, 0);
    const bool ready = waitForFile(dir / "pid", 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // ffmpeg opens the FIFO
    kill(tool, signal);
    const int code = waitForExit(tool, 30);
    ASSERT_TRUE(ready) << fileBytes(errPath);

    EXPECT_EQ(code, 128 + signal);
    EXPECT_EQ(fileBytes(errPath), "kinetra: interrupted\n");
    const pid_t ffmpeg = std::stoi(fileBytes(dir / "pid"));
    EXPECT_FALSE(processExists(ffmpeg)) << "ffmpeg is still running";
    // No reader is left on the FIFO: a writer finds none.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer, -1) << "something still reads the FIFO";
    if (writer >= 0) close(writer);
    if (processExists(ffmpeg)) kill(ffmpeg, SIGKILL);
  }
}

}  // namespace
}  // namespace knt
