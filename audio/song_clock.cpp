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

// Analyses the song into `heard`. False when it has no usable beat and --bpm stands in for
// it: `heard` then holds only the song's duration, and stderr says why.
bool hearBeat(const RenderOptions& o, BeatAnalysis& heard) {
  try {
    heard = analyzeAudioFile(o.audioPath, o.ffmpeg);
    return true;
  } catch (const NoBeatError& e) {
    if (!o.bpmGiven) throw NoBeatError(std::string(e.what()) + " (give --bpm to follow a steady tempo)", e.duration);
    std::cerr << "kinetra: " << e.what() << "; following --bpm " << numberText(o.bpm) << " instead\n";
    heard.duration = e.duration;
    return false;
  }
}

}  // namespace

SongClock followSong(RenderOptions& o) {
  BeatAnalysis heard;
  const bool beatHeard = hearBeat(o, heard);
  if (!(o.audioStart < heard.duration))
    throw UsageError(o.audioStart > 0 ? "--start " + numberText(o.audioStart) + " is past the end of " + o.audioPath +
                                            " (" + numberText(heard.duration) + " s)"
                                      : o.audioPath + " holds no sound");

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
