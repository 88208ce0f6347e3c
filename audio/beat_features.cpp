#include "audio/beat_features.h"

#include <algorithm>

#include "audio/statistics.h"

namespace knt {

namespace {

// An onset belongs to a beat within this many seconds of it, and within a quarter beat.
constexpr double ONSET_REACH = 0.04;

double reach(double period) { return std::min(ONSET_REACH, period / 4); }

// Where no note of a usual rhythm falls: the thirty-second notes between the sixteenths, as
// shares of a beat, looked at within a sixteenth of a beat of them (a note's onset rings on
// for about 20 ms, well within that). Eighths, sixteenths and triplets leave them empty;
// noise and speech do not.
constexpr double OFF_RHYTHM[] = {1.0 / 8, 3.0 / 8, 5.0 / 8, 7.0 / 8};
double offRhythmReach(double period) { return std::min(ONSET_REACH, period / 16); }

}  // namespace

std::vector<float> snareOnsets(const BeatEvidence& evidence, const std::vector<double>& times, double period) {
  std::vector<float> out;
  for (double t : times) out.push_back(evidence.snareOnsetNear(t, reach(period)));
  return out;
}

BeatFeatures beatFeatures(const BeatEvidence& evidence, const std::vector<double>& beats) {
  BeatFeatures f;
  const MusicFrames& music = evidence.music;
  for (size_t i = 0; i < beats.size(); ++i) {
    const double t = beats[i];
    const double period = i + 1 < beats.size() ? beats[i + 1] - t : i > 0 ? t - beats[i - 1] : 0.5;
    const double width = reach(period);
    f.kick.push_back(evidence.bassOnsetNear(t, width));
    f.snare.push_back(evidence.snareOnsetNear(t, width));
    f.onset.push_back(evidence.onsetNear(t, width));
    std::vector<float> off;
    for (double share : OFF_RHYTHM) off.push_back(evidence.onsetNear(t + share * period, offRhythmReach(period)));
    f.between.push_back(upperMedianOf(off));

    size_t first, last;
    music.framesWithin(t, t + period, first, last);
    PitchClasses chroma{}, bass{};
    double loudness = 0, brightness = 0;
    for (size_t k = first; k < last; ++k) {
      for (size_t c = 0; c < 12; ++c) {
        chroma[c] += music.chroma[k][c];
        bass[c] += music.bass[k][c];
      }
      loudness += music.loudness[k];
      brightness += music.brightness[k];
    }
    const double frames = double(std::max<size_t>(last - first, 1));
    f.chroma.push_back(chroma);
    f.bass.push_back(bass);
    f.loudness.push_back(float(loudness / frames));
    f.brightness.push_back(float(brightness / frames));
  }
  return f;
}

}  // namespace knt
