#include "tools/audio_timing.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "tools/beat_analysis.h"
#include "tools/cli.h"

namespace knt {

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

namespace {

// Analyses the song into `heard`. False when it has no usable beat: `heard` then holds only
// the song's duration, and `noBeat` says why.
bool hearBeat(const RenderOptions& o, BeatAnalysis& heard, std::string& noBeat) {
  try {
    // A video carries the song, which ffmpeg reads a second time for it.
    const bool carried = o.outKind == OutputKind::Mp4 || o.outKind == OutputKind::Mov || o.outKind == OutputKind::Webm;
    heard = analyzeAudioFile(o.audioPath, o.ffmpeg, carried ? Reads::Again : Reads::Once);
    return true;
  } catch (const NoBeatError& e) {
    noBeat = e.what();
    heard.duration = e.duration;
    return false;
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
  song.start = o.audioStart;
  // Without a beat, bars start with the clip, as they do without a song.
  song.grid = beatHeard ? heard.grid : steadyGrid(o.bpm, o.audioStart, o.audioStart, heard.duration);
  if (o.downbeat > 0) startBarsOn(song.grid, o.downbeat, o.audioPath);
  if (beatHeard && o.bpmGiven) song.grid = withTempo(song.grid, o.bpm, o.audioStart, heard.duration);
  if (beatHeard && !o.bpmGiven) o.bpm = heard.bpm;
  checkFramesPerBar(o);

  if (o.lengthOfSong)
    o.lengthSeconds = heard.duration - o.audioStart;
  else if (o.lengthInBars)
    o.lengthSeconds = song.secondsAfter(4 * o.bars);  // four beats to a bar, on the song's grid
  return song;
}

}  // namespace knt
