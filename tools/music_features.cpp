/*
 * Turns a stream of mono samples into one feature frame per HOP samples. Each frame holds RMS
 * loudness, twelve chroma and twelve bass pitch-class energies from an aubio phase vocoder and a
 * hand-built filterbank, and brightness. feed gathers samples into HOP-sized blocks and runs step
 * on each full one. finish pads and analyses a last partial block, then moves the frames out.
 * framesWithin maps a time span onto indices of those frames.
 */
#include "tools/music_features.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace knt {

namespace {

// A window of 4096 samples resolves 5.4 Hz at 22.05 kHz: a semitone from about 90 Hz up, and
// the roots of a bass line apart below that. It moves in steps of a quarter window.
constexpr unsigned WINDOW = 4096, HOP = 1024;
// The chroma and bass ranges overlap from 110 to 200 Hz, so a bin there feeds one filter of each.
constexpr double CHORD_LOW_HZ = 110, CHORD_HIGH_HZ = 2000, BASS_LOW_HZ = 30, BASS_HIGH_HZ = 200;
constexpr double BRIGHT_HZ = 2000;

// The pitch class (0 for C) nearest `hz`.
int pitchClass(double hz) {
  // 440 Hz gives log2(1) = 0, so 9, which is A; 261.6 Hz gives 12·log2(0.5946) ≈ −9, so 0, which
  // is C.
  const long semitone = std::lround(12 * std::log2(hz / 440.0)) + 9;  // A is 9 semitones above C
  // Adding 12 before the second modulo keeps negatives in 0..11: −3 % 12 is −3, then 9.
  return int(((semitone % 12) + 12) % 12);
}

}  // namespace

// Owns the aubio objects; the destructor frees only those that were created, in reverse order of
// creation.
struct MusicListener::Aubio {
  aubio_pvoc_t* spectrum = nullptr;
  aubio_filterbank_t* notes = nullptr;  // 12 chroma filters, then 12 bass filters
  fvec_t* hop = nullptr;
  fvec_t* bands = nullptr;
  cvec_t* grain = nullptr;
  int sampleRate = 0;

  ~Aubio() {
    if (grain) del_cvec(grain);
    if (bands) del_fvec(bands);
    if (hop) del_fvec(hop);
    if (notes) del_aubio_filterbank(notes);
    if (spectrum) del_aubio_pvoc(spectrum);
  }
};

MusicListener::MusicListener(int sampleRate) : aubio(new Aubio) {
  aubio->sampleRate = sampleRate;
  aubio->spectrum = new_aubio_pvoc(WINDOW, HOP);
  aubio->notes = new_aubio_filterbank(24, WINDOW);
  aubio->hop = new_fvec(HOP);
  aubio->bands = new_fvec(24);
  aubio->grain = new_cvec(WINDOW);
  if (!aubio->spectrum || !aubio->notes || !aubio->hop || !aubio->bands || !aubio->grain)
    throw std::runtime_error("the music analysis (aubio) could not start");
  fmat_t* filters = aubio_filterbank_get_coeffs(aubio->notes);
  // Zeroing first leaves each bin weighing only in the filters set below.
  for (unsigned f = 0; f < filters->height; ++f) std::fill(filters->data[f], filters->data[f] + filters->length, 0.0f);
  // At 22050 Hz a bin is about 5.38 Hz wide.
  const double binHz = double(sampleRate) / WINDOW;
  for (unsigned bin = 1; bin <= WINDOW / 2; ++bin) {
    const double hz = bin * binHz;
    // Each bin in range weighs 1 in the filter of its nearest pitch class: bin 82, about 441 Hz,
    // goes to filter 9 (A).
    if (hz >= CHORD_LOW_HZ && hz < CHORD_HIGH_HZ) filters->data[pitchClass(hz)][bin] = 1;
    if (hz >= BASS_LOW_HZ && hz < BASS_HIGH_HZ) filters->data[12 + pitchClass(hz)][bin] = 1;
  }
  frames.stepSeconds = double(HOP) / sampleRate;
  // Frame k stands at firstStepSeconds + k·stepSeconds, which framesWithin relies on; at 22050 Hz
  // the first is (1024 − 2048)/22050 ≈ −0.046 s.
  frames.firstStepSeconds = (double(HOP) - WINDOW / 2.0) / sampleRate;
}

MusicListener::~MusicListener() = default;

void MusicListener::feed(const float* samples, size_t count) {
  while (count > 0) {
    // `filled` carries across calls, so samples may arrive in chunks of any size.
    const size_t take = std::min(count, size_t(HOP) - filled);
    std::copy(samples, samples + take, aubio->hop->data + filled);
    filled += take;
    samples += take;
    count -= take;
    if (filled == HOP) step();
  }
}

void MusicListener::step() {
  double power = 0;
  // Loudness comes from the raw hop samples, before the vocoder.
  for (unsigned i = 0; i < HOP; ++i) power += double(aubio->hop->data[i]) * aubio->hop->data[i];
  frames.loudness.push_back(float(std::sqrt(power / HOP)));

  aubio_pvoc_do(aubio->spectrum, aubio->hop, aubio->grain);
  aubio_filterbank_do(aubio->notes, aubio->grain, aubio->bands);
  PitchClasses chroma, bass;
  for (int k = 0; k < 12; ++k) {
    chroma[size_t(k)] = aubio->bands->data[k];
    bass[size_t(k)] = aubio->bands->data[12 + k];
  }
  frames.chroma.push_back(chroma);
  frames.bass.push_back(bass);

  // At 22050 Hz this is 2000·4096/22050 = 371.5, truncated to bin 371.
  const unsigned brightBin = unsigned(BRIGHT_HZ * WINDOW / aubio->sampleRate);
  double all = 0, bright = 0;
  // Bin 0, the constant part, is left out of both sums.
  for (unsigned bin = 1; bin <= WINDOW / 2; ++bin) {
    all += aubio->grain->norm[bin];
    if (bin >= brightBin) bright += aubio->grain->norm[bin];
  }
  // Silence gives 0 instead of dividing by zero.
  frames.brightness.push_back(all > 0 ? float(bright / all) : 0.0f);
  filled = 0;
}

MusicFrames MusicListener::finish() {
  if (filled > 0) {
    // The padding zeros count in the last frame's loudness, which is still averaged over the whole
    // HOP.
    std::fill(aubio->hop->data + filled, aubio->hop->data + HOP, 0.0f);
    step();
  }
  return std::move(frames);
}

void MusicFrames::framesWithin(double from, double to, size_t& first, size_t& last) const {
  first = last = 0;
  // The result stays 0..0 for no frames, a step that is not positive, or a span that is empty or
  // reversed.
  if (size() == 0 || stepSeconds <= 0 || !(to > from)) return;
  // Indices are half-open [first, last): frames with from ≤ time < to. With step ≈ 0.0464 and
  // first step ≈ −0.0464, the span 0 to 1 s gives a = 1 and b = ceil(22.53) = 23.
  const double a = std::max(0.0, std::ceil((from - firstStepSeconds) / stepSeconds));
  const double b = std::min(double(size()), std::ceil((to - firstStepSeconds) / stepSeconds));
  if (b > a) {
    first = size_t(a);
    last = size_t(b);
  }
}

}  // namespace knt
