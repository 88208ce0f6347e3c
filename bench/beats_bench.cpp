// `kinetra beats` on songs made in code.
//
//   beats/file/...      end to end: the song is written as a 44.1 kHz WAV file and analysed as
//                       the tool does it (ffmpeg decodes it to 22.05 kHz mono on a pipe, aubio
//                       tracks it, the grid is fitted and the bar phase chosen); wall time,
//                       ffmpeg's start included
//   beats/analysis/...  the analysis alone: the song's samples at 22.05 kHz, already in memory,
//                       through the tracker and the grid; the thread's CPU time, which a
//                       machine shared with other work does not inflate
//
// The file benchmarks report how right the grid is, against the beats the song was made of:
//   max_err_ms      the worst distance from a beat of the song, after its first two seconds, to
//                   the nearest beat of the grid: a beat missed shows as a large error
//   extra           beats of the grid after the first two seconds that are not beats of the song
//   tempo_err_pct   the worst error of the grid's tempo (its median beat spacing) over each part
//                   of the song played at one tempo, in percent
//   downbeat_wrong  bar starts of the song, after the first two seconds, that the grid does not
//                   start a bar on
//   cost_pct        time taken as a share of the song's length (1 % = 100x real time)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "bench/budget.h"
#include "tests/support/beat_material.h"
#include "tests/tools/tool_run.h"
#include "audio/beat_analysis.h"
#include "audio/beat_tracker.h"

namespace knt {
namespace {

constexpr int FILE_RATE = 44100;
constexpr double SONG_SECONDS = 30, LONG_SONG_SECONDS = 180;
// Beats in the first seconds of a song are not judged: the tracker needs to hear a few first.
constexpr double SETTLE_SECONDS = 2;
constexpr double MATCH = 0.03;  // a grid beat this close to a beat of the song found it

// A part of a song at one tempo.
struct Section {
  double from, to, bpm;
};

struct Song {
  std::string name;
  Groove groove;
  double seconds;
  std::vector<double> beats;  // beat 0 starts a bar
  std::vector<Section> sections;
  std::string path;
};

std::vector<Song> songs(const std::string& directory) {
  std::vector<Song> list;
  for (Groove groove : {Groove::Clicks, Groove::DrumLoop}) {
    const std::string kind = groove == Groove::Clicks ? "clicks" : "drums";
    for (double bpm : {70, 90, 100, 128, 140, 174})
      list.push_back({kind + "/" + std::to_string(int(bpm)), groove, SONG_SECONDS, beatTimes(bpm, 0.5, SONG_SECONDS),
                      {{0.5, SONG_SECONDS, bpm}}, ""});
    list.push_back({kind + "/120_then_128", groove, SONG_SECONDS, beatTimes(120, 0.5, SONG_SECONDS, 12, 128),
                    {{0.5, 12, 120}, {12, SONG_SECONDS, 128}}, ""});
    list.push_back({kind + "/128_after_1.3s_silence", groove, SONG_SECONDS, beatTimes(128, 1.3, SONG_SECONDS),
                    {{1.3, SONG_SECONDS, 128}}, ""});
  }
  // A song of a usual length, where ffmpeg's start weighs less.
  list.push_back({"drums/128_three_minutes", Groove::DrumLoop, LONG_SONG_SECONDS, beatTimes(128, 0.5, LONG_SONG_SECONDS),
                  {{0.5, LONG_SONG_SECONDS, 128}}, ""});
  for (Song& s : list) {
    s.path = directory + "/" + benchName(s.name) + ".wav";
    writeWav(s.path, synthesize(s.groove, s.beats, FILE_RATE, s.seconds), FILE_RATE);
  }
  return list;
}

double nearestDistance(const std::vector<double>& sorted, double t) {
  const auto after = std::lower_bound(sorted.begin(), sorted.end(), t);
  double best = HUGE_VAL;
  if (after != sorted.end()) best = *after - t;
  if (after != sorted.begin()) best = std::min(best, t - *(after - 1));
  return best;
}

void analyseFile(benchmark::State& state, const Song& song) {
  BeatAnalysis analysis;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    analysis = analyzeAudioFile(song.path, "ffmpeg");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const std::vector<double>& grid = analysis.grid.beats;

  double maxError = 0, extra = 0, tempoError = 0, downbeatWrong = 0;
  for (size_t i = 0; i < song.beats.size(); ++i) {
    const double t = song.beats[i];
    if (t < SETTLE_SECONDS) continue;
    maxError = std::max(maxError, nearestDistance(grid, t));
    if (i % 4 != 0) continue;
    const auto nearest = std::lower_bound(grid.begin(), grid.end(), t - MATCH);
    const bool barStart = nearest != grid.end() && *nearest <= t + MATCH &&
                          (nearest - grid.begin()) % 4 == analysis.grid.downbeat;
    if (!barStart) ++downbeatWrong;
  }
  for (double g : grid)
    if (g >= SETTLE_SECONDS && nearestDistance(song.beats, g) > MATCH) ++extra;
  for (const Section& s : song.sections) {
    // The tempo of the section's own beats, one beat clear of its edges.
    const double margin = 60.0 / s.bpm;
    std::vector<double> inside;
    for (double g : grid)
      if (g >= s.from + margin && g <= s.to - margin) inside.push_back(g);
    tempoError = std::max(tempoError, std::fabs(gridTempo(inside) - s.bpm) / s.bpm * 100);
  }

  state.counters["max_err_ms"] = maxError * 1000;
  state.counters["extra"] = extra;
  state.counters["tempo_err_pct"] = tempoError;
  state.counters["downbeat_wrong"] = downbeatWrong;
  state.counters["bpm"] = analysis.bpm;
  state.counters["confidence"] = analysis.confidence;
  state.counters["cost_pct"] = seconds / double(state.iterations()) / song.seconds * 100;
}

double threadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void analyseSamples(benchmark::State& state, const Song& song) {
  const std::vector<float> samples = synthesize(song.groove, song.beats, BeatTracker::SAMPLE_RATE, song.seconds);
  constexpr size_t CHUNK = 8192;  // as the tool reads them from ffmpeg
  double seconds = 0;
  for (auto _ : state) {
    const double start = threadSeconds();
    BeatTracker tracker;
    for (size_t i = 0; i < samples.size(); i += CHUNK)
      tracker.feed(samples.data() + i, std::min(CHUNK, samples.size() - i));
    const BeatAnalysis analysis = analyzeBeats(tracker.finish());
    benchmark::DoNotOptimize(analysis.bpm);
    seconds += threadSeconds() - start;
  }
  state.counters["cost_pct"] = seconds / double(state.iterations()) / song.seconds * 100;
}

}  // namespace
}  // namespace knt

int main(int argc, char** argv) {
  using namespace knt;
  const ScratchDir directory;  // the songs' WAV files, removed when the program ends
  const std::vector<Song> list = songs(directory.path);
  for (const Song& s : list)
    benchmark::RegisterBenchmark(("beats/file/" + s.name).c_str(), analyseFile, s)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  for (const Song& s : list)
    benchmark::RegisterBenchmark(("beats/analysis/" + s.name).c_str(), analyseSamples, s)->Unit(benchmark::kMillisecond);

  addBudget({"every beat after 2 s found within 30 ms", "beats/file/", Measure::Counter, "max_err_ms", 30, 1, "ms"});
  addBudget({"no beat that the song does not have", "beats/file/", Measure::Counter, "extra", 0, 1, ""});
  addBudget({"tempo within 0.3 %", "beats/file/", Measure::Counter, "tempo_err_pct", 0.3, 1, "%"});
  addBudget({"every bar starts on the right beat", "beats/file/", Measure::Counter, "downbeat_wrong", 0, 1, ""});
  addBudget({"analysis 100x faster than real time (1 % of the length)", "beats/analysis/", Measure::Counter,
             "cost_pct", 1, 1, "%"});
  addBudget({"a 3-minute song, ffmpeg included, 100x faster than real time", "beats/file/drums/128_three_minutes",
             Measure::Counter, "cost_pct", 1, 1, "%"});
  return runBenchmarks(argc, argv);
}
