// What sounds on each beat of a song's grid, as plain numbers: the onsets on the beat (of the
// bass, of snares and claps, of any kind), the notes over the beat (chords and bass line),
// and how loud and bright the beat is. The bar, tempo octave and section choices read these.
#pragma once

#include <vector>

#include "audio/beat_tracker.h"

namespace knt {

struct BeatFeatures {
  std::vector<float> kick;            // the strongest bass onset on each beat (kick drum, bass note)
  std::vector<float> snare;           // the strongest snare-band onset on each beat (snare, clap)
  std::vector<float> onset;           // the strongest onset of any kind on each beat
  std::vector<float> between;         // the typical onset between the notes of a rhythm (see beatFeatures)
  std::vector<PitchClasses> chroma;   // the notes over each beat, summed
  std::vector<PitchClasses> bass;     // the bass notes over each beat, summed
  std::vector<float> loudness;        // mean RMS over each beat
  std::vector<float> brightness;      // mean share of the spectrum above 2 kHz over each beat

  size_t size() const { return kick.size(); }
};

// The features of every beat of `beats` (ascending; a beat lasts until the next, the last as
// long as the one before it). `between` is the median of the onsets on the thirty-second notes
// after the beat (1/8, 3/8, 5/8 and 7/8 of it), where music in eighths, sixteenths or triplets
// has none and noise or speech has as many as on the beat.
BeatFeatures beatFeatures(const BeatEvidence& evidence, const std::vector<double>& beats);

// The snare-band onset on each of `times`, within a quarter of `period` and at most 40 ms.
std::vector<float> snareOnsets(const BeatEvidence& evidence, const std::vector<double>& times, double period);

}  // namespace knt
