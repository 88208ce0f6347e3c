#include "tools/audio_timing.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "plugin/beat_clock.h"
#include "tools/beat_analysis.h"
#include "tools/cli.h"

namespace knt {

namespace {

// A tempo within this many octaves (about 4 %) of an octave of the song's is that octave.
constexpr double OCTAVE_SLACK = 0.06;
constexpr float BEATS_PER_BAR = 4;

}  // namespace

BeatInfoStruct SongClock::report(double seconds) const {
  const GridPosition p = gridPosition(grid, start + seconds);
  BeatInfoStruct info{float(p.bpm), float(p.barPhase / 4.0)};
  if (!(info.barPhase < 1.0f)) info.barPhase = 0.0f;  // rounding just below a bar line
  return info;
}

double SongClock::countedBeats(double seconds) const {
  return 4.0 * report(0).barPhase + gridPosition(grid, start + seconds).beat - gridPosition(grid, start).beat;
}

double SongClock::secondsAfter(double beats) const {
  return gridTime(grid, gridPosition(grid, start).beat + beats) - start;
}

BeatGrid steadyGrid(double bpm, double barStart, double from, double to) {
  const double period = 60.0 / bpm;
  const long first = long(std::ceil((from - barStart) / period));
  const long last = std::max(first + 1, long(std::floor((to - barStart) / period)));
  BeatGrid grid;
  for (long k = first; k <= last; ++k) grid.beats.push_back(barStart + double(k) * period);
  grid.downbeat = int(((-first) % 4 + 4) % 4);  // beat k starts a bar when k is a multiple of 4
  return grid;
}

BeatGrid withTempo(const BeatGrid& grid, double bpm, double seconds, double duration) {
  double barStart = gridTime(grid, grid.downbeat);
  for (size_t i = size_t(grid.downbeat); i < grid.beats.size(); i += 4)
    if (std::fabs(grid.beats[i] - seconds) < std::fabs(barStart - seconds)) barStart = grid.beats[i];
  return steadyGrid(bpm, barStart, 0, duration);
}

BeatGrid atTempo(const BeatGrid& grid, double heardBpm, double bpm, double seconds, double duration) {
  const double octaves = std::log2(bpm / heardBpm);
  const long octave = std::lround(octaves);
  if (std::labs(octave) <= 2 && std::fabs(octaves - double(octave)) <= OCTAVE_SLACK)
    return gridAtOctave(grid, int(octave));
  return withTempo(grid, bpm, seconds, duration);
}

namespace {

// Analyses the song into `heard`. False when it has no usable beat: `heard` then holds only
// the song's duration, and `noBeat` says why.
bool hearBeat(const RenderOptions& o, BeatAnalysis& heard, std::string& noBeat) {
  try {
    // A video carries the song, which ffmpeg reads a second time for it.
    const bool carried = o.outKind == OutputKind::Mp4 || o.outKind == OutputKind::Mov || o.outKind == OutputKind::Webm;
    heard = analyzeAudioFile(o.audioPath, o.ffmpeg, carried ? Reads::Again : Reads::Once, o.tempoRange);
    if (!heard.partNote.empty()) std::cerr << "kinetra: " << quotedName(o.audioPath) << ": " << heard.partNote << "\n";
    return true;
  } catch (const NoBeatError& e) {
    noBeat = e.what();
    heard.duration = e.duration;
    return false;
  }
}

// The program counts from the song's bar 1, as a host playing the song from there would have
// it. A clip that begins in bar 1 or later is preceded by the song from bar 1, played unseen, so
// the program is where it would be at --start. A clip that begins before bar 1 starts the
// host's bar counter in the bar before it, a bar early: "Beat Offset" takes four beats off.
void countFromBarOne(RenderOptions& o, SongClock& song) {
  const double barOne = gridTime(song.grid, double(song.grid.downbeat));
  song.start = std::min(o.audioStart, barOne);
  o.prerollSeconds = o.audioStart - song.start;
  if (o.audioStart >= barOne || !followsHostTempo(clockSettingsOf(o.parameterValues()), o.bpm)) return;
  const auto given = std::find_if(o.settings.begin(), o.settings.end(),
                                  [](const PluginSetting& s) { return s.param == PARAM_BEAT_OFFSET; });
  if (given == o.settings.end()) {
    const auto after = std::find_if(o.settings.begin(), o.settings.end(),
                                    [](const PluginSetting& s) { return s.param > PARAM_BEAT_OFFSET; });
    o.settings.insert(after, {PARAM_BEAT_OFFSET, -BEATS_PER_BAR});
  } else if (given->value - BEATS_PER_BAR >= PARAMS[PARAM_BEAT_OFFSET].accepted.lo) {
    given->value -= BEATS_PER_BAR;
  } else {
    throw UsageError("--beat-offset " + numberText(given->value) + " cannot go with a clip that begins before the "
                     "song's bar 1 (at " + numberText(barOne, "%.3f") + " s), which already takes 4 beats off; "
                     "give 0 or more, or --start " + numberText(barOne, "%.3f"));
  }
}

}  // namespace

SongClock followSong(RenderOptions& o) {
  BeatAnalysis heard;
  std::string noBeat;
  const bool beatHeard = hearBeat(o, heard, noBeat);
  // Whether there is anything to follow comes first: --bpm cannot stand in for no sound.
  if (!(o.audioStart < heard.duration))
    throw UsageError(o.audioStart > 0 ? "--start " + numberText(o.audioStart) + " is past the end of " +
                                            quotedName(o.audioPath) + " (" + secondsText(heard.duration) + ")"
                                      : quotedName(o.audioPath) + " holds no sound");
  if (o.lengthOfSong && heard.duration - o.audioStart > MAX_CLIP_SECONDS)
    throw UsageError(quotedName(o.audioPath) + " lasts " + secondsText(heard.duration - o.audioStart) +
                     (o.audioStart > 0 ? " from --start" : "") + ", longer than a clip may (" +
                     secondsText(MAX_CLIP_SECONDS) + "); give --bars or --seconds");
  if (!beatHeard && !o.bpmGiven) throw NoBeatError(noBeat + " (give --bpm to follow a steady tempo)", heard.duration);
  if (!beatHeard) std::cerr << "kinetra: " << noBeat << "; following --bpm " << numberText(o.bpm) << " instead\n";

  SongClock song;
  // Without a beat, bars start with the clip, as they do without a song.
  song.grid = beatHeard ? heard.grid : steadyGrid(o.bpm, o.audioStart, o.audioStart, heard.duration);
  if (!o.downbeats.empty()) {
    startBarsOn(song.grid, o.downbeats, o.audioPath);
    heard.grid = song.grid;
    if (beatHeard) findSongShape(heard);
  }
  song.sections = heard.sections;
  if (beatHeard && o.bpmGiven) song.grid = atTempo(song.grid, heard.bpm, o.bpm, o.audioStart, heard.duration);
  if (beatHeard && !o.bpmGiven) o.bpm = heard.bpm;
  checkFramesPerBar(o);

  countFromBarOne(o, song);
  if (o.lengthOfSong)
    o.lengthSeconds = heard.duration - o.audioStart;
  else if (o.lengthInBars)  // four beats to a bar, on the song's grid
    o.lengthSeconds = song.secondsAfter(song.countedBeats(o.prerollSeconds) + 4 * o.bars) - o.prerollSeconds;
  return song;
}

}  // namespace knt
