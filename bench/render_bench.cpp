// `kinetra render` from end to end, against ffmpeg doing comparable work on its own.
//
//   render_rate/<size>/ffmpeg_baseline   ffmpeg alone: a slow zoom (zoompan) over the test
//                                        card, encoded with the tool's H.264 settings
//   render_rate/<size>/<prompt>/<format> the tool rendering the same number of frames of the
//                                        default prompt or a heavy one into an MP4, a GIF
//                                        (two passes) or numbered PNG frames
//
// Every row is the wall time of one run of a program, frames 2 bars at 128 bpm and 30 fps
// (113 frames). Counters: fps; x_ffmpeg, the time over the baseline of the same size in this
// run; x_mp4, a GIF's or PNG frames' time over the MP4 of the same prompt and size.
//
//   bench_render [KINETRA] [BENCHMARK FLAGS]
//
// KINETRA: the tool to measure (default: the one built beside this program), e.g. an older
// build to compare with.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/budget.h"
#include "host/image.h"
#include "host/test_card.h"

extern char** environ;

namespace knt {
namespace {

constexpr int FRAMES = 113;
const char* const BARS = "2";

struct Size {
  int width, height;
  std::string text() const { return std::to_string(width) + "x" + std::to_string(height); }
};

const std::filesystem::path& workDirectory() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("knt_render_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Runs `arguments` (found through PATH) with its output thrown away; seconds of wall time, or -1
// when it fails.
double timedRun(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Times of this run, by row name without the format, for the ratios.
std::map<std::string, double> g_baseline, g_mp4;

void baseline(benchmark::State& state, Size size) {
  const std::string card = (workDirectory() / ("card-" + size.text() + ".png")).string();
  if (!savePng(card, makeTestCard(size.width, size.height))) {
    state.SkipWithError("cannot write the test card");
    return;
  }
  const std::string zoom = "zoompan=z='min(zoom+0.002,1.5)':d=" + std::to_string(FRAMES) + ":s=" + size.text() +
                           ":fps=30";
  double total = 0;
  for (auto _ : state) {
    const double seconds = timedRun({"ffmpeg", "-v", "error", "-y", "-loop", "1", "-i", card, "-vf", zoom, "-frames:v",
                                     std::to_string(FRAMES), "-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                                     "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4",
                                     (workDirectory() / "baseline.mp4").string()});
    if (seconds < 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  g_baseline[size.text()] = total / double(state.iterations());
  state.counters["fps"] = FRAMES * double(state.iterations()) / total;
}

std::string g_tool = KINETRA_TOOL;

void render(benchmark::State& state, Size size, std::string prompt, std::string format) {
  const std::filesystem::path out = workDirectory() / (format == "png" ? "frames/" : "clip." + format);
  double total = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(workDirectory() / "frames");
    const double seconds = timedRun({g_tool, "render", "--size", size.text(), "--bars", BARS, "--fps", "30",
                                     "--out", out.string(), prompt});
    if (seconds < 0) {
      state.SkipWithError("kinetra render failed");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double mean = total / double(state.iterations());
  const std::string key = size.text() + "/" + prompt;
  if (format == "mp4") g_mp4[key] = mean;
  state.counters["fps"] = FRAMES / mean;
  if (g_baseline.count(size.text())) state.counters["x_ffmpeg"] = mean / g_baseline[size.text()];
  if (format != "mp4" && g_mp4.count(key)) state.counters["x_mp4"] = mean / g_mp4[key];
}

const char* const DEFAULT_PROMPT = "zoom nhẹ theo nhịp, trôi nhẹ";
const char* const HEAVY_PROMPT = "kính vạn hoa, xoáy, glow mạnh, mưa, zoom blur";

void registerAll() {
  for (Size size : {Size{1280, 720}, Size{1920, 1080}}) {
    benchmark::RegisterBenchmark(("render_rate/" + size.text() + "/ffmpeg_baseline").c_str(), baseline, size)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
    for (const auto& prompt : {std::make_pair("default", DEFAULT_PROMPT), std::make_pair("heavy", HEAVY_PROMPT)})
      for (const char* format : {"mp4", "gif", "png"})
        benchmark::RegisterBenchmark(("render_rate/" + size.text() + "/" + prompt.first + "/" + format).c_str(), render,
                                     size, std::string(prompt.second), std::string(format))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3);
  }
  addBudget({"the default prompt's 720p MP4 within 2.5x of ffmpeg alone", "render_rate/1280x720/default/mp4",
             Measure::Counter, "x_ffmpeg", 2.5, 1, "x"});
  addBudget({"the heavy prompt's 720p MP4 within 8x of ffmpeg alone", "render_rate/1280x720/heavy/mp4",
             Measure::Counter, "x_ffmpeg", 8, 1, "x"});
  addBudget({"PNG frames within 1.5x of the MP4", "render_rate/1280x720/default/png", Measure::Counter, "x_mp4", 1.5, 1,
             "x"});
}

}  // namespace
}  // namespace knt

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] != '-') {
    knt::g_tool = argv[1];
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  knt::registerAll();
  const int status = knt::runBenchmarks(argc, argv);
  std::filesystem::remove_all(knt::workDirectory());
  return status;
}
