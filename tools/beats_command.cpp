/*
 * Runs `kinetra beats`: it reads the options, listens to one song through hearSong, applies any
 * --downbeat marks to the grid and prints the result as JSON or as text. Parsing comes first, so a
 * bad option fails before ffmpeg runs. Listening runs under an InterruptGuard, and a signal turns
 * any failure into exit code 128 plus the signal number. Once --downbeat has moved the bars,
 * findSongShape runs again on the moved grid before printing.
 */
#include "tools/beats_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "audio/song_listening.h"
#include "media/interrupt.h"
#include "motion/meter.h"
#include "tools/cli.h"
#include "tools/json_writer.h"

namespace knt {

const char* const BEATS_HELP =
    "Usage: kinetra beats [--json] [--downbeat N|Ts]... [--bpm-range LO-HI] [--ffmpeg PROGRAM] FILE\n"
    "\n"
    "Listens to a song (any audio file ffmpeg reads, or the sound of a video) and prints its\n"
    "tempo and tempo changes, its sections (intro, build, drop, breakdown, outro), the time of\n"
    "every beat, the beats that start a bar and how sure the tracking is. Bars start where the\n"
    "chords and the bass change and the kick and snare say; the tempo is the octave with a\n"
    "backbeat (a snare on 2 and 4), else the tracker's when a listener would tap it (68 to 180\n"
    "bpm), else the octave nearest 120 bpm. An unsure beat is said on stderr.\n"
    "  --json            one JSON object: {\"bpm\": 127.98, \"beats\": [0.473, 0.942, ...],\n"
    "                    \"downbeats\": [...], \"tempos\": [{\"time\": 0.473, \"bpm\": 127.98}, ...],\n"
    "                    \"sections\": [{\"time\": 0.473, \"bar\": 1, \"label\": \"intro\",\n"
    "                    \"energy\": 0.41}, ...], \"confidence\": 0.93, \"duration\": 212.4}\n"
    "                    (times in seconds, bars from 1, energy and confidence from 0 to 1)\n"
    "  --downbeat N|Ts   beat N of the list (1, 2, ...), or the beat nearest T seconds (64.5,\n"
    "                    64s), starts a bar, whatever the music says; again to start bars anew\n"
    "                    after a break\n"
    "  --bpm-range LO-HI  the tempo octave within LO to HI bpm (e.g. 80-160)\n"
    "  --ffmpeg PROGRAM  the ffmpeg to run (default: ffmpeg found through PATH)\n"
    "\n"
    "Exits with 1 when the song has no usable beat (silence, a held tone, noise or speech) or no\n"
    "tempo octave within 40 to 240 bpm or the --bpm-range.\n";

namespace {

// `v` to `step` (0.01, 0.001): divided by the step's inverse, a whole number, so that the result
// is the double nearest the decimal and prints as it (13 * 0.001 prints 0.013000000000000001).
double roundedTo(double v, double step) {
  // Rounding 1 / step makes the divisor a whole number, e.g. 1000 for 0.001; v = 0.0134 then gives
  // round(13.4) / 1000 = 13 / 1000.
  const double perUnit = std::round(1 / step);
  return std::round(v * perUnit) / perUnit;
}

// Millisecond times as floats print exactly for songs of several hours.
std::vector<float> milliseconds(const std::vector<double>& times) {
  std::vector<float> out;
  // Each time is rounded to the millisecond in double first, and only then narrowed to float.
  for (double t : times) out.push_back(float(roundedTo(t, 0.001)));
  return out;
}

// barStarts gives the indices of the beats that start a bar; these become their times in seconds.
std::vector<double> downbeatTimes(const BeatGrid& grid) {
  std::vector<double> times;
  for (size_t i : barStarts(grid)) times.push_back(grid.beats[i]);
  return times;
}

void printJson(const BeatAnalysis& a) {
  // The beats and downbeats are written as float arrays of millisecond values. The bpm values,
  // tempo times, section times, energy, confidence and duration are written as rounded doubles.
  const std::vector<float> beats = milliseconds(a.grid.beats), bars = milliseconds(downbeatTimes(a.grid));
  JsonWriter json;
  json.beginObject();
  json.key("bpm").value(roundedTo(a.bpm, 0.01));
  json.key("beats").floats(beats.data(), int(beats.size()));
  json.key("downbeats").floats(bars.data(), int(bars.size()));
  json.key("tempos").beginArray();
  for (const TempoChange& t : a.tempos) {
    json.beginObject();
    json.key("time").value(roundedTo(t.time, 0.001));
    json.key("bpm").value(roundedTo(t.bpm, 0.01));
    json.endObject();
  }
  json.endArray();
  json.key("sections").beginArray();
  for (const SongSection& s : a.sections) {
    json.beginObject();
    json.key("time").value(roundedTo(s.time, 0.001));
    json.key("bar").value(s.bar);
    json.key("label").value(s.label);
    json.key("energy").value(roundedTo(s.energy, 0.01));
    json.endObject();
  }
  json.endArray();
  json.key("confidence").value(roundedTo(a.confidence, 0.01));
  json.key("duration").value(roundedTo(a.duration, 0.001));
  json.endObject();
  std::cout << json.str() << "\n";
}

// A summary, the tempo changes and the sections, then one line per beat with its bar and its
// beat in the bar; beats before the first bar start are in bar 0.
void printText(const std::string& path, const BeatAnalysis& a) {
  char line[128];
  std::snprintf(line, sizeof line, ": %.2f bpm, confidence %.2f, %zu beats in %.1f s\n", a.bpm, a.confidence,
                a.grid.beats.size(), a.duration);
  std::cout << quotedName(path) << line;
  if (a.tempos.size() > 1)
    for (const TempoChange& t : a.tempos) {
      std::snprintf(line, sizeof line, "tempo %.2f bpm from %.3f s\n", t.bpm, t.time);
      std::cout << line;
    }
  for (const SongSection& s : a.sections) {
    std::snprintf(line, sizeof line, "section at bar %d, %.3f s: %s, energy %.2f\n", s.bar, s.time, s.label.c_str(),
                  s.energy);
    std::cout << line;
  }
  std::cout << " bar  beat   seconds\n";
  // The bar counter goes up whenever a bar start is reached, so `bar` is the number of bar starts
  // at or before beat i. The first bar is 1, and beats before it stay in bar 0.
  const std::vector<size_t> starts = barStarts(a.grid);
  size_t bar = 0;
  for (size_t i = 0; i < a.grid.beats.size(); ++i) {
    while (bar < starts.size() && starts[bar] <= i) ++bar;
    // In a bar, the beat counts from 1 at its start. Before the first start it counts back from
    // the downbeat: with BEATS_PER_BAR 4 and downbeat 2, beats 0 and 1 get 3 and 4.
    const long beat = bar > 0 ? long(i - starts[bar - 1]) + 1 : long(i) - a.grid.downbeat + BEATS_PER_BAR + 1;
    std::snprintf(line, sizeof line, "%4zu  %4ld  %8.3f\n", bar, beat, a.grid.beats[i]);
    std::cout << line;
  }
}

}  // namespace

BeatOptions parseBpmRange(const std::string& text) {
  const size_t dash = text.find('-');
  BeatOptions options;
  // The text is split at its first '-'. Both bounds must parse, with MIN_SONG_BPM <= LO < HI <=
  // MAX_SONG_BPM. "80-160" passes, but "120-120" and a reversed range fail. Written as a negated
  // test, this also fails when either bound is NaN.
  if (dash == std::string::npos || !parseNumber(text.substr(0, dash), options.minBpm) ||
      !parseNumber(text.substr(dash + 1), options.maxBpm) ||
      !(options.minBpm >= MIN_SONG_BPM && options.maxBpm <= MAX_SONG_BPM && options.minBpm < options.maxBpm))
    throw UsageError("--bpm-range needs LO-HI within " + numberText(MIN_SONG_BPM) + " to " +
                     numberText(MAX_SONG_BPM) + " bpm (e.g. 80-160), not \"" + text + "\"");
  return options;
}

BarMark parseBarMark(const std::string& text) {
  // A '.' or an 's' anywhere in the text makes it a time. So "64s" and "64.5" are times, "1.0" is
  // the time 1 s and not beat 1, and "12" is beat 12.
  const bool timeGiven = text.find_first_of(".s") != std::string::npos;
  const std::string number = !text.empty() && text.back() == 's' ? text.substr(0, text.size() - 1) : text;
  double value;
  // Only digits and dots may remain once a trailing 's' is dropped, so "s", "1e3" and "-2" are all
  // rejected here.
  if (!number.empty() && number.find_first_not_of("0123456789.") == std::string::npos && parseNumber(number, value)) {
    if (timeGiven) return {0, value};
    // A beat number must be from 1 to 1e6, which rejects "0" and keeps the conversion to long in
    // range.
    if (value >= 1 && value <= 1e6) return {long(value), 0};
  }
  throw UsageError("--downbeat needs a beat number (1, 2, ...) or a time in seconds (64.5, 64s), not \"" + text +
                   "\"");
}

void checkDownbeatTimes(const std::vector<BarMark>& marks, double duration, const std::string& path) {
  // Only time marks (beat 0) are checked against the duration; a time equal to the duration still
  // passes.
  for (const BarMark& mark : marks)
    if (mark.beat == 0 && mark.seconds > duration)
      throw UsageError("--downbeat " + numberText(mark.seconds) + "s is past the end of " + quotedName(path) + " (" +
                       secondsText(duration) + ")");
}

namespace {

// The song's analysis, as listenTo gives it, with a file that is there but cannot be read as
// audio a usage error; a missing file stays what it is.
BeatAnalysis hearSong(const std::string& path, const std::string& ffmpeg, const BeatOptions& options) {
  try {
    // MissingFile passes through unchanged, and UnreadableFile becomes a UsageError with the same
    // message. Any other error, NoBeatError among them, propagates as it is.
    return listenTo(path, ffmpeg, Reads::Once, options, std::cerr);
  } catch (const MissingFile&) {
    throw;
  } catch (const UnreadableFile& e) {
    throw UsageError(e.what());
  }
}

}  // namespace

void applyDownbeats(BeatGrid& grid, const std::vector<BarMark>& marks, const std::string& path) {
  if (startBarsOn(grid, marks)) return;
  long last = 0;
  // When startBarsOn returns false, the message names the largest beat number given; time marks
  // carry beat 0, so they add nothing to it.
  for (const BarMark& mark : marks) last = std::max(last, mark.beat);
  throw UsageError("--downbeat " + std::to_string(last) + ": " + quotedName(path) + " has only " +
                   std::to_string(grid.beats.size()) + " beats");
}

int beatsCommand(const std::vector<std::string>& args) {
  // CommandLine is given the options that take a value and the flag options, and exactly one plain
  // word, the file, must remain.
  const CommandLine cl(args, {"downbeat", "ffmpeg", "bpm-range"}, {"json"}, "a file name");
  if (cl.words().size() != 1)
    throw UsageError(std::string(cl.words().empty() ? "missing audio file" : "beats takes one file") +
                     " (try kinetra beats --help)");
  const std::string path = cl.words()[0];
  std::vector<BarMark> marks;
  // The marks are kept in command-line order, one for each --downbeat given.
  for (const std::string& text : cl.every("downbeat")) marks.push_back(parseBarMark(text));
  const BeatOptions options = cl.has("bpm-range") ? parseBpmRange(cl.text("bpm-range", "")) : BeatOptions();

  // Ctrl-C, SIGTERM or SIGHUP stop the listening at once, ffmpeg with it, even while ffmpeg
  // waits for its input; the exit code is the shell's for a death by the signal.
  InterruptGuard interrupts;
  BeatAnalysis analysis;
  try {
    // No usable beat (NoBeatError) ends the tool with exit code 1, as any failure does.
    analysis = hearSong(path, cl.text("ffmpeg", "ffmpeg"), options);
    // This catches a signal that arrived as the listening ended without making it fail.
    throwIfInterrupted();
  } catch (...) {
    // A signal makes the listening fail; the signal is what the user hears about.
    if (interruptSignal() == 0) throw;
    std::cerr << "kinetra: interrupted\n";
    return 128 + interruptSignal();
  }
  if (!marks.empty()) {
    // Times are checked against the song's length before any mark is applied, so a time past the
    // end fails before any beat-count error does.
    checkDownbeatTimes(marks, analysis.duration, path);
    applyDownbeats(analysis.grid, marks, path);
    // findSongShape runs again on the changed grid, so that nothing derived from the bars is left
    // on the old bar starts.
    findSongShape(analysis);
  }

  if (cl.flag("json"))
    printJson(analysis);
  else
    printText(path, analysis);
  return 0;
}

}  // namespace knt
