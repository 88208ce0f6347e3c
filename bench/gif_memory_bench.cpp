// Peak memory of `kinetra render` writing an animated GIF: the tool and its ffmpeg children
// together, for clips of several lengths, to show whether memory grows with the clip.
//
//   bench_gif_memory [KINETRA] [FRAMES...]
//
// KINETRA is the tool to measure (default: the one built beside this program), FRAMES the
// clip lengths (default 225 and 900, that is 7.5 and 30 seconds at 30 fps), each rendered
// at 1280x720 into a GIF in a temporary directory. Not a Google Benchmark program: every
// clip is one run of the tool, which takes from seconds to minutes.
//
// The resident set of the tool and of every process below it is read from /proc every
// 10 ms and summed; the largest sum is the peak. The peak of the largest single process
// (the kernel's own high-water mark, ru_maxrss) is printed beside it.
#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tool_run.h"

namespace {

const char* const PROMPT = "zoom nhẹ theo nhịp, trôi nhẹ";
constexpr int FPS = 30;

// The processes `pid` started that are still running.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return children;
  while (dirent* task = readdir(dir)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream list(tasks + "/" + task->d_name + "/children");
    for (pid_t child; list >> child;) children.push_back(child);
  }
  closedir(dir);
  return children;
}

// The resident set of `root` and all processes below it, in bytes.
long treeResidentBytes(pid_t root) {
  static const long PAGE = sysconf(_SC_PAGESIZE);
  long total = 0;
  std::vector<pid_t> pending = {root};
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    if (statm >> size >> resident) total += resident * PAGE;
    for (pid_t child : childrenOf(pid)) pending.push_back(child);
  }
  return total;
}

struct Measure {
  bool ok = false;
  double seconds = 0;
  long peakTreeBytes = 0;     // tool + children, sampled
  long largestProcessKb = 0;  // ru_maxrss of the tool or its largest child
};

Measure renderGif(const std::string& kinetra, int frames, const std::string& out) {
  char length[32];
  std::snprintf(length, sizeof length, "%.4f", double(frames) / FPS);
  std::vector<std::string> args = {kinetra,  "render", "--size", "1280x720", "--fps", std::to_string(FPS),
                                   "--seconds", length, "--out", out,        PROMPT};
  Measure m;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = startQuietly(args);
  if (pid < 0) return m;
  int status = 0;
  struct rusage usage;
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    m.peakTreeBytes = std::max(m.peakTreeBytes, treeResidentBytes(pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.largestProcessKb = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const ToolArguments arguments = toolArguments(argc, argv);
  const std::string& kinetra = arguments.kinetra;
  std::vector<int> lengths = arguments.numbers;
  if (lengths.empty()) lengths = {225, 900};

  std::string pattern = (std::filesystem::temp_directory_path() / "kinetra-gif-bench-XXXXXX").string();
  if (!mkdtemp(&pattern[0])) return 1;
  const std::string dir = pattern;
  std::printf("%s\n%-8s %-10s %10s %18s %18s %12s\n", kinetra.c_str(), "frames", "size", "time s",
              "peak tool+ffmpeg", "largest process", "GIF bytes");
  int failures = 0;
  for (int frames : lengths) {
    const std::string out = dir + "/clip.gif";
    const Measure m = renderGif(kinetra, frames, out);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(out, ec);
    std::printf("%-8d %-10s %10.1f %14.0f MiB %14.0f MiB %12llu%s\n", frames, "1280x720", m.seconds,
                m.peakTreeBytes / 1048576.0, m.largestProcessKb / 1024.0, ec ? 0ULL : (unsigned long long)bytes,
                m.ok ? "" : "  (the render failed)");
    std::fflush(stdout);
    failures += m.ok ? 0 : 1;
    std::filesystem::remove(out, ec);
  }
  std::filesystem::remove_all(dir);
  return failures == 0 ? 0 : 1;
}
