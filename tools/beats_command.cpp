#include "tools/beats_command.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "motion/meter.h"
#include "tools/cli.h"
#include "tools/json_writer.h"

namespace knt {

const char* const BEATS_HELP =
    "Usage: kinetra beats [--json] [--downbeat N] [--ffmpeg PROGRAM] FILE\n"
    "\n"
    "Listens to a song (any audio file ffmpeg reads, or the sound of a video) and prints its\n"
    "tempo, the time of every beat, the beats that start a bar and how sure the tracking is.\n"
    "Bars start on the beat that carries the strongest bass (kick drum, bass note).\n"
    "  --json            one JSON object: {\"bpm\": 127.98, \"beats\": [0.473, 0.942, ...],\n"
    "                    \"downbeats\": [...], \"confidence\": 0.93, \"duration\": 212.4}\n"
    "                    (times in seconds, confidence from 0 to 1)\n"
    "  --downbeat N      beat N of the list (1, 2, ...) starts a bar, whatever the bass says\n"
    "  --ffmpeg PROGRAM  the ffmpeg to run (default: ffmpeg found through PATH)\n"
    "\n"
    "Exits with 1 when the song has no usable beat: silence, no steady beat, or a tempo outside\n"
    "40 to 240 bpm.\n";

namespace {

double roundedTo(double v, double step) { return std::round(v / step) * step; }

// Millisecond times as floats print exactly for songs of several hours.
std::vector<float> milliseconds(const std::vector<double>& times) {
  std::vector<float> out;
  for (double t : times) out.push_back(float(roundedTo(t, 0.001)));
  return out;
}

void printJson(const BeatAnalysis& a) {
  std::vector<double> downbeats;
  for (size_t i = size_t(a.grid.downbeat); i < a.grid.beats.size(); i += BEATS_PER_BAR)
    downbeats.push_back(a.grid.beats[i]);
  const std::vector<float> beats = milliseconds(a.grid.beats), bars = milliseconds(downbeats);
  JsonWriter json;
  json.beginObject();
  json.key("bpm").value(roundedTo(a.bpm, 0.01));
  json.key("beats").floats(beats.data(), int(beats.size()));
  json.key("downbeats").floats(bars.data(), int(bars.size()));
  json.key("confidence").value(roundedTo(a.confidence, 0.01));
  json.key("duration").value(roundedTo(a.duration, 0.001));
  json.endObject();
  std::cout << json.str() << "\n";
}

// A summary, then one line per beat with its bar and its beat in the bar; beats before the
// first bar start are in bar 0.
void printText(const std::string& path, const BeatAnalysis& a) {
  char line[96];
  std::snprintf(line, sizeof line, ": %.2f bpm, confidence %.2f, %zu beats in %.1f s\n", a.bpm, a.confidence,
                a.grid.beats.size(), a.duration);
  std::cout << quotedName(path) << line << " bar  beat   seconds\n";
  for (size_t i = 0; i < a.grid.beats.size(); ++i) {
    const long fromBar = long(i) - a.grid.downbeat;
    const long bar = fromBar >= 0 ? fromBar / BEATS_PER_BAR + 1 : 0;
    const long beat = ((fromBar % BEATS_PER_BAR) + BEATS_PER_BAR) % BEATS_PER_BAR + 1;
    std::snprintf(line, sizeof line, "%4ld  %4ld  %8.3f\n", bar, beat, a.grid.beats[i]);
    std::cout << line;
  }
}

}  // namespace

BeatAnalysis listenTo(const std::string& path, const std::string& ffmpeg, Reads reads) {
  try {
    return analyzeAudioFile(path, ffmpeg, reads);
  } catch (const UnreadableFile& e) {
    throw UsageError(e.what());
  }
}

void applyDownbeat(BeatGrid& grid, long number, const std::string& path) {
  if (!startBarsOn(grid, number))
    throw UsageError("--downbeat " + std::to_string(number) + ": " + quotedName(path) + " has only " +
                     std::to_string(grid.beats.size()) + " beats");
}

int beatsCommand(const std::vector<std::string>& args) {
  const CommandLine cl(args, {"downbeat", "ffmpeg"}, {"json"}, "a file name");
  if (cl.words().size() != 1) throw UsageError(cl.words().empty() ? "missing audio file" : "beats takes one file");
  const std::string path = cl.words()[0];
  const long downbeat = cl.has("downbeat") ? cl.integer("downbeat", 1, 1, 1000000) : 0;

  // No usable beat (NoBeatError) ends the tool with exit code 1, as any failure does.
  BeatAnalysis analysis = listenTo(path, cl.text("ffmpeg", "ffmpeg"));
  if (downbeat > 0) applyDownbeat(analysis.grid, downbeat, path);

  if (cl.flag("json"))
    printJson(analysis);
  else
    printText(path, analysis);
  return 0;
}

}  // namespace knt
