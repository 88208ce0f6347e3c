/*
 * Turns a mono stream into frames of note profiles, bass notes, loudness and brightness. feed
 * fills the newest hop at the end of a sliding window, and each full hop runs step. step measures
 * the hop's RMS, takes a Hann-windowed FFT of the whole window and sums bin magnitudes into pitch
 * classes through bin tables built once in the constructor. It then slides the window on by one
 * hop. finish pads a partial hop with zeros before handing over the frames, and framesWithin maps
 * seconds back to frame indices with the step and centring set at construction.
 */
#include "audio/music_features.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace knt {

namespace {

// A window of 4096 samples resolves 5.4 Hz at 22.05 kHz: a semitone from about 90 Hz up, and
// the roots of a bass line apart below that. It moves in steps of half a window (93 ms), a few
// to a beat.
constexpr unsigned WINDOW = 4096, HOP = 2048;
constexpr double CHORD_LOW_HZ = 110, CHORD_HIGH_HZ = 2000, BASS_LOW_HZ = 30, BASS_HIGH_HZ = 200;
constexpr double BRIGHT_HZ = 2000;

// The pitch class (0 for C) nearest `hz`.
int pitchClass(double hz) {
  // For 261.6 Hz, log2(261.6/440) is about -0.75, which is -9 semitones from A; adding 9 gives 0,
  // C.
  const long semitone = std::lround(12 * std::log2(hz / 440.0)) + 9;  // A is 9 semitones above C
  // Adding 12 before the second modulo keeps negative counts (notes below the C under A 440) in
  // 0..11, since % keeps the sign of its left side: -3 gives 9.
  return int(((semitone % 12) + 12) % 12);
}

}  // namespace

double noteChange(const PitchClasses& a, const PitchClasses& b) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t c = 0; c < 12; ++c) {
    ab += double(a[c]) * b[c];
    aa += double(a[c]) * a[c];
    bb += double(b[c]) * b[c];
  }
  // A zero profile has no direction, so it counts as no change instead of dividing by zero.
  return aa > 0 && bb > 0 ? 1 - ab / std::sqrt(aa * bb) : 0;
}

struct MusicListener::Aubio {
  aubio_fft_t* fft = nullptr;
  fvec_t* window = nullptr;    // the Hann window
  fvec_t* windowed = nullptr;  // the last WINDOW samples, windowed
  fvec_t* spectrum = nullptr;  // aubio's complex spectrum: real parts, then imaginary ones backwards

  ~Aubio() {
    if (spectrum) del_fvec(spectrum);
    if (windowed) del_fvec(windowed);
    if (window) del_fvec(window);
    if (fft) del_aubio_fft(fft);
  }
};

MusicListener::MusicListener(int sampleRate)
    : aubio(new Aubio), samples(WINDOW, 0.0f), chordClass(WINDOW / 2 + 1, -1), bassClass(WINDOW / 2 + 1, -1) {
  aubio->fft = new_aubio_fft(WINDOW);
  aubio->window = new_aubio_window(const_cast<char*>("hanningz"), WINDOW);
  aubio->windowed = new_fvec(WINDOW);
  aubio->spectrum = new_fvec(WINDOW);
  if (!aubio->fft || !aubio->window || !aubio->windowed || !aubio->spectrum)
    throw std::runtime_error("the music analysis (aubio) could not start");
  // At 22050 Hz a bin is about 5.38 Hz, so bin 41 sits near 220.6 Hz and adds to A.
  const double binHz = double(sampleRate) / WINDOW;
  for (unsigned bin = 1; bin <= WINDOW / 2; ++bin) {
    const double hz = bin * binHz;
    if (hz >= CHORD_LOW_HZ && hz < CHORD_HIGH_HZ) chordClass[bin] = pitchClass(hz);
    if (hz >= BASS_LOW_HZ && hz < BASS_HIGH_HZ) bassClass[bin] = pitchClass(hz);
  }
  brightBin = unsigned(BRIGHT_HZ / binHz);
  frames.stepSeconds = double(HOP) / sampleRate;
  // With HOP at half a window this is 0: the first frame's window is half leading zeros and half
  // the first hop.
  frames.firstStepSeconds = (double(HOP) - WINDOW / 2.0) / sampleRate;
}

MusicListener::~MusicListener() = default;

void MusicListener::feed(const float* in, size_t count) {
  while (count > 0) {
    const size_t take = std::min(count, size_t(HOP) - filled);
    // The first WINDOW - HOP samples are the previous hop; new samples go after them.
    std::copy(in, in + take, samples.begin() + long(WINDOW - HOP + filled));
    filled += take;
    in += take;
    count -= take;
    if (filled == HOP) step();
  }
}

void MusicListener::step() {
  double power = 0;
  // RMS over the newest hop only, so each sample's loudness counts in one frame.
  for (unsigned i = WINDOW - HOP; i < WINDOW; ++i) power += double(samples[i]) * samples[i];
  frames.loudness.push_back(float(std::sqrt(power / HOP)));

  // Weighting a copy leaves the kept samples unwindowed for the next frame's overlap.
  std::copy(samples.begin(), samples.end(), aubio->windowed->data);
  fvec_weight(aubio->windowed, aubio->window);
  aubio_fft_do_complex(aubio->fft, aubio->windowed, aubio->spectrum);
  const float* c = aubio->spectrum->data;
  PitchClasses chroma{}, bass{};
  double all = 0, bright = 0;
  for (unsigned bin = 1; bin <= WINDOW / 2; ++bin) {
    // The Nyquist bin, WINDOW/2, has no stored imaginary part.
    const float im = bin < WINDOW / 2 ? c[WINDOW - bin] : 0.0f;
    const float magnitude = std::sqrt(c[bin] * c[bin] + im * im);
    if (chordClass[bin] >= 0) chroma[size_t(chordClass[bin])] += magnitude;
    if (bassClass[bin] >= 0) bass[size_t(bassClass[bin])] += magnitude;
    all += magnitude;
    if (bin >= brightBin) bright += magnitude;
  }
  frames.chroma.push_back(chroma);
  frames.bass.push_back(bass);
  frames.brightness.push_back(all > 0 ? float(bright / all) : 0.0f);
  // Moves the newest hop to the front, where it becomes the older half of the next window.
  std::copy(samples.begin() + HOP, samples.end(), samples.begin());
  filled = 0;
}

MusicFrames MusicListener::finish() {
  if (filled > 0) {
    std::fill(samples.begin() + long(WINDOW - HOP + filled), samples.end(), 0.0f);
    step();
  }
  return std::move(frames);
}

void MusicFrames::framesWithin(double from, double to, size_t& first, size_t& last) const {
  first = last = 0;
  // The negated test also rejects a NaN bound.
  if (size() == 0 || stepSeconds <= 0 || !(to > from)) return;
  // Frame k is centred at firstStepSeconds + k * stepSeconds; with a step of 0.0929 s from 0, from
  // = 1.0 gives ceil(10.77) = 11, frame 11 at 1.02 s; last is one past the final frame.
  const double a = std::max(0.0, std::ceil((from - firstStepSeconds) / stepSeconds));
  const double b = std::min(double(size()), std::ceil((to - firstStepSeconds) / stepSeconds));
  if (b > a) {
    first = size_t(a);
    last = size_t(b);
  }
}

}  // namespace knt
