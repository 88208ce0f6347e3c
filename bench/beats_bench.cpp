// `kinetra beats` on songs made in code.
//
//   beats/file/...      end to end: the song is written as a 44.1 kHz WAV file and analysed as
//                       the tool does it (ffmpeg decodes it to 22.05 kHz mono on a pipe, aubio
//                       tracks it, the grid is fitted, the octave and the bars chosen, the
//                       sections found); wall time, ffmpeg's start included
//   beats/analysis/...  the analysis alone: the song's samples at 22.05 kHz, already in memory,
//                       through the tracker and the grid; the thread's CPU time, which a
//                       machine shared with other work does not inflate
//
// The file benchmarks report how right the analysis is, against the song's own beats and bars:
//   beats_f        F-measure of the grid's beats against the song's, within 70 ms
//   bars_f         the same of the bar starts
//   beats_miss_pct, bars_miss_pct  100 x (1 - F), which the budgets hold
//   octave_wrong   1 when the tempo found is not within 4 % of the song's main tempo (its
//                  longest part's)
//   cost_pct       time taken as a share of the song's length (1 % = 100x real time)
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

struct Song {
  std::string name;
  std::vector<float> samples;  // at FILE_RATE
  double seconds;
  std::vector<double> beats, downbeats;
  double bpm;  // the main tempo
  std::string path;
};

// Every fourth beat from the first.
std::vector<double> barStartsOf(const std::vector<double>& beats) {
  std::vector<double> out;
  for (size_t i = 0; i < beats.size(); i += 4) out.push_back(beats[i]);
  return out;
}

Song loop(const std::string& name, Groove groove, double seconds, const std::vector<double>& beats, double bpm) {
  return {name, synthesize(groove, beats, FILE_RATE, seconds), seconds, beats, barStartsOf(beats), bpm, ""};
}

std::vector<Song> songs(const std::string& directory) {
  std::vector<Song> list;
  for (Groove groove : {Groove::Clicks, Groove::DrumLoop}) {
    const std::string kind = groove == Groove::Clicks ? "clicks" : "drums";
    for (double bpm : {70, 90, 100, 128, 140, 174})
      list.push_back(loop(kind + "/" + std::to_string(int(bpm)), groove, SONG_SECONDS,
                          beatTimes(bpm, 0.5, SONG_SECONDS), bpm));
    list.push_back(loop(kind + "/120_then_128", groove, SONG_SECONDS, beatTimes(120, 0.5, SONG_SECONDS, 12, 128), 128));
    list.push_back(
        loop(kind + "/128_after_1.3s_silence", groove, SONG_SECONDS, beatTimes(128, 1.3, SONG_SECONDS), 128));
  }
  // A song of a usual length, where ffmpeg's start weighs less.
  list.push_back(loop("drums/128_three_minutes", Groove::DrumLoop, LONG_SONG_SECONDS,
                      beatTimes(128, 0.5, LONG_SONG_SECONDS), 128));
  for (MadeSong made : madeSongs()) {
    makeSong(made, FILE_RATE);
    double main = 0;
    int longest = 0;
    for (const Part& p : made.parts)
      if (p.bars > longest) {
        longest = p.bars;
        main = p.bpm;
      }
    list.push_back({"songs/" + made.name, std::move(made.samples), made.seconds, made.beats, made.downbeats, main, ""});
  }
  for (Song& s : list) {
    s.path = directory + "/" + benchName(s.name) + ".wav";
    writeWav(s.path, s.samples, FILE_RATE);
  }
  return list;
}

void analyseFile(benchmark::State& state, const Song& song) {
  BeatAnalysis analysis;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    analysis = analyzeAudioFile(song.path, "ffmpeg");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::vector<double> downbeats;
  for (size_t i : barStarts(analysis.grid)) downbeats.push_back(analysis.grid.beats[i]);
  const double beatsF = fMeasure(analysis.grid.beats, song.beats), barsF = fMeasure(downbeats, song.downbeats);
  state.counters["bpm"] = analysis.bpm;
  state.counters["beats_f"] = beatsF;
  state.counters["bars_f"] = barsF;
  state.counters["beats_miss_pct"] = 100 * (1 - beatsF);
  state.counters["bars_miss_pct"] = 100 * (1 - barsF);
  state.counters["octave_wrong"] = std::fabs(analysis.bpm / song.bpm - 1) <= 0.04 ? 0 : 1;
  state.counters["confidence"] = analysis.confidence;
  state.counters["cost_pct"] = seconds / double(state.iterations()) / song.seconds * 100;
}

double threadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void analyseSamples(benchmark::State& state, const Song& song) {
  // The song at the tracker's rate, as ffmpeg would give it.
  std::vector<float> samples;
  for (size_t i = 0; i * FILE_RATE / BeatTracker::SAMPLE_RATE < song.samples.size(); ++i)
    samples.push_back(song.samples[i * FILE_RATE / BeatTracker::SAMPLE_RATE]);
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

  addBudget({"beats F-measure at least 0.95 (within 70 ms)", "beats/file/", Measure::Counter, "beats_miss_pct", 5, 1,
             "% missed"});
  addBudget({"bars F-measure at least 0.9 (within 70 ms)", "beats/file/", Measure::Counter, "bars_miss_pct", 10, 1,
             "% missed"});
  addBudget({"the tempo octave right", "beats/file/", Measure::Counter, "octave_wrong", 0, 1, ""});
  addBudget({"analysis 100x faster than real time (1 % of the length)", "beats/analysis/", Measure::Counter,
             "cost_pct", 1, 1, "%"});
  addBudget({"a 3-minute song, ffmpeg included, 100x faster than real time", "beats/file/drums/128_three_minutes",
             Measure::Counter, "cost_pct", 1, 1, "%"});
  return runBenchmarks(argc, argv);
}
