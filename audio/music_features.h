// What a song sounds like bar by bar, beyond its onsets: the notes that sound (their pitch
// classes, over the whole range and in the bass), how loud it is and how bright. Mono samples
// go in chunk by chunk, as they are decoded; the features come out in frames of about 93 ms.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace knt {

using PitchClasses = std::array<float, 12>;  // C, C#, ..., B: how much of each sounds

// How different two note profiles are: 1 - the cosine of the angle between them, 0 for the same
// notes, 1 for none in common; 0 when either is silent.
double noteChange(const PitchClasses& a, const PitchClasses& b);

struct MusicFrames {
  std::vector<PitchClasses> chroma;  // the notes from about 110 Hz to 2 kHz (chords, melody)
  std::vector<PitchClasses> bass;    // the notes from about 30 to 200 Hz (bass line, kick)
  std::vector<float> loudness;       // RMS of the samples of each frame
  std::vector<float> brightness;     // share of the spectrum above 2 kHz, 0..1
  double stepSeconds = 0;            // time between two frames
  double firstStepSeconds = 0;       // time the first frame is centred on

  size_t size() const { return loudness.size(); }
  // The frames centred within [from, to), clamped to the song; empty when there is none.
  void framesWithin(double from, double to, size_t& first, size_t& last) const;
};

class MusicListener {
 public:
  explicit MusicListener(int sampleRate);
  ~MusicListener();
  MusicListener(const MusicListener&) = delete;
  MusicListener& operator=(const MusicListener&) = delete;

  // Takes the next `count` mono samples (full scale is +-1); any chunk size.
  void feed(const float* samples, size_t count);
  // Ends the stream and returns the frames; the listener is spent afterwards.
  MusicFrames finish();

 private:
  void step();

  struct Aubio;
  std::unique_ptr<Aubio> aubio;
  std::vector<float> samples;  // the last window of samples, the newest hop filling at its end
  size_t filled = 0;           // samples of the newest hop
  std::vector<int> chordClass, bassClass;  // the pitch class each spectrum bin adds to; -1 none
  unsigned brightBin = 0;                  // the first bin above 2 kHz
  MusicFrames frames;
};

}  // namespace knt
