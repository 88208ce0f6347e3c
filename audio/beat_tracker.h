// Listening for the beat: mono samples go in chunk by chunk, as they are decoded, and come
// out as what was heard: the beat times of aubio's tracker, the strength of the onsets over
// time (of all of them, and of the low-frequency ones: kick drums, bass notes), and where the
// song is not silent.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "audio/music_features.h"

namespace knt {

// What the tracker heard in a whole song. Times are in seconds from the start of the audio.
struct BeatEvidence {
  std::vector<double> beats;    // the tracker's beats, as it reported them (it is causal)
  std::vector<float> onsetFlux;  // onset strength (spectral flux), one value per analysis step
  std::vector<float> bassFlux;   // the same below 150 Hz
  std::vector<float> snareFlux;  // the same from 1 to 5 kHz (snares, claps)
  double stepSeconds = 0;        // time between two steps
  double firstStepSeconds = 0;   // time the first step is centred on
  double soundStart = 0;        // first and last moment above the silence floor; both 0
  double soundEnd = 0;          //   when the whole song is silent
  double duration = 0;          // length of the audio
  MusicFrames music;            // the notes, loudness and brightness, frame by frame

  bool silent() const { return soundEnd <= soundStart; }
  // The strongest onset, or low-frequency onset, within `halfWidth` of `seconds`; 0 outside
  // the song.
  float onsetNear(double seconds, double halfWidth) const { return strongestNear(onsetFlux, seconds, halfWidth); }
  float bassOnsetNear(double seconds, double halfWidth) const { return strongestNear(bassFlux, seconds, halfWidth); }
  float snareOnsetNear(double seconds, double halfWidth) const { return strongestNear(snareFlux, seconds, halfWidth); }

 private:
  float strongestNear(const std::vector<float>& flux, double seconds, double halfWidth) const;
};

class BeatTracker {
 public:
  // The sample rate the tracker expects.
  static constexpr int SAMPLE_RATE = 22050;

  BeatTracker();
  ~BeatTracker();
  BeatTracker(const BeatTracker&) = delete;
  BeatTracker& operator=(const BeatTracker&) = delete;

  // Takes the next `count` mono samples at SAMPLE_RATE (full scale is +-1); any chunk size.
  void feed(const float* samples, size_t count);
  // Seconds of audio fed so far, and whether any of it was above the silence floor.
  double secondsFed() const { return double(samplesIn) / SAMPLE_RATE; }
  bool heardSound() const { return firstSound >= 0; }
  // Ends the stream (the last partial step is padded with silence) and returns what was
  // heard. The tracker is spent afterwards.
  BeatEvidence finish();

 private:
  void step();  // analyses one hop of samples

  struct Aubio;  // the aubio objects
  std::unique_ptr<Aubio> aubio;
  size_t filled = 0;         // samples waiting in the hop buffer
  size_t steps = 0;          // hops analysed
  size_t samplesIn = 0;      // samples fed in all
  unsigned lastBeat = 0;     // aubio's last beat, in samples, to notice a new one
  std::vector<float> previousSpectrum;
  MusicListener music;
  long firstSound = -1, lastSound = -1;  // hops above the silence floor
  BeatEvidence evidence;
};

}  // namespace knt
