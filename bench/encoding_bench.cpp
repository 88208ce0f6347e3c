// What writing a video costs `kinetra render` against writing PNG frames: the wall time of
// the same 1280x720 clip written as numbered PNG frames and as every video format, the tool
// and its ffmpeg together.
//
//   bench_encoding [KINETRA] [FRAMES] [RUNS]
//
// KINETRA is the tool to measure (default: the one built beside this program), FRAMES the
// clip length (default 120, four seconds at 30 fps), RUNS the rounds over every output, of
// which each output's fastest counts (default 3: the machine may be busy with other work). Not a Google
// Benchmark program: every run is one run of the tool. The budget: no video format slows the
// render by more than 20 % against PNG frames.
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

const char* const PROMPT = "zoom nhẹ theo nhịp, trôi nhẹ";
constexpr double BUDGET = 1.20;

struct Output {
  const char* name;
  const char* file;  // under the temporary directory; "frames/" for PNG frames
  std::vector<std::string> options;
};

// Seconds one run of the tool takes; negative when it fails.
double timeRender(const std::string& kinetra, int frames, const std::string& out,
                  const std::vector<std::string>& options) {
  std::vector<std::string> args = {kinetra, "render", "--size", "1280x720", "--fps", "30", "--seconds",
                                   std::to_string(frames / 30.0), "--out", out};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(PROMPT);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = startQuietly(args);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const ToolArguments arguments = toolArguments(argc, argv);
  const std::string& kinetra = arguments.kinetra;
  const std::vector<int>& numbers = arguments.numbers;
  const int frames = numbers.size() > 0 ? numbers[0] : 120, runs = numbers.size() > 1 ? numbers[1] : 3;

  std::string pattern = (std::filesystem::temp_directory_path() / "kinetra-encoding-bench-XXXXXX").string();
  if (!mkdtemp(&pattern[0])) return 1;
  const std::string dir = pattern;
  const std::vector<Output> outputs = {
      {"PNG frames", "frames/", {}},
      {"HAP (.mov)", "clip.mov", {}},
      {"HAP Alpha (.mov)", "clip.mov", {"--codec", "hap-alpha"}},
      {"HAP Q (.mov)", "clip.mov", {"--codec", "hap-q"}},
      {"ProRes 422 HQ (.mov)", "clip.mov", {"--codec", "prores"}},
      {"ProRes 4444 (.mov)", "clip.mov", {"--codec", "prores-4444"}},
      {"VP9 with alpha (.webm)", "clip.webm", {}},
      {"H.264 (.mp4)", "clip.mp4", {}},
  };
  std::printf("%s: %d frames of 1280x720, fastest of %d runs\n%-24s %10s %10s %10s\n", kinetra.c_str(), frames, runs,
              "output", "time s", "vs PNG", "budget");
  // Round after round over every output, so that a change in the machine's load falls on all
  // of them alike.
  std::vector<double> best(outputs.size(), -1);
  for (int r = 0; r < runs; ++r)
    for (size_t i = 0; i < outputs.size(); ++i) {
      const Output& o = outputs[i];
      std::error_code ec;
      std::filesystem::remove_all(dir + "/" + o.file, ec);
      const double t = timeRender(kinetra, frames, dir + "/" + o.file, o.options);
      if (t >= 0 && (best[i] < 0 || t < best[i])) best[i] = t;
    }
  int failures = 0;
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (best[i] < 0) {
      std::printf("%-24s %10s\n", outputs[i].name, "failed");
      ++failures;
      continue;
    }
    const double ratio = best[0] > 0 ? best[i] / best[0] : 0;
    std::printf("%-24s %10.2f %9.2fx %10s\n", outputs[i].name, best[i], ratio,
                i == 0 ? "" : ratio <= BUDGET ? "met" : "NOT MET");
  }
  std::filesystem::remove_all(dir);
  return failures == 0 ? 0 : 1;
}
