#include "audio/beat_tracker.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace knt {

namespace {

// aubio's tracker with an analysis window of 23 ms moved in steps of 5.8 ms: the step is the
// resolution of its beat times and of its tempo, the window that of the spectrum (43 Hz).
constexpr unsigned WINDOW = 512, HOP = 128;
// Onsets below this frequency are the bass: kick drums, bass notes.
constexpr double BASS_HZ = 150;
constexpr unsigned BASS_BINS = unsigned(BASS_HZ * WINDOW / BeatTracker::SAMPLE_RATE);
// A step quieter than this is silence.
constexpr float SILENCE_DB = -60;

}  // namespace

struct BeatTracker::Aubio {
  aubio_tempo_t* tempo = nullptr;
  aubio_pvoc_t* spectrum = nullptr;
  fvec_t* hop = nullptr;
  fvec_t* beat = nullptr;
  cvec_t* grain = nullptr;

  ~Aubio() {
    if (grain) del_cvec(grain);
    if (beat) del_fvec(beat);
    if (hop) del_fvec(hop);
    if (spectrum) del_aubio_pvoc(spectrum);
    if (tempo) del_aubio_tempo(tempo);
  }
};

BeatTracker::BeatTracker() : aubio(new Aubio), previousSpectrum(WINDOW / 2 + 1, 0.0f) {
  aubio->tempo = new_aubio_tempo("default", WINDOW, HOP, SAMPLE_RATE);
  aubio->spectrum = new_aubio_pvoc(WINDOW, HOP);
  aubio->hop = new_fvec(HOP);
  aubio->beat = new_fvec(2);
  aubio->grain = new_cvec(WINDOW);
  if (!aubio->tempo || !aubio->spectrum || !aubio->hop || !aubio->beat || !aubio->grain)
    throw std::runtime_error("the beat tracker (aubio) could not start");
  evidence.stepSeconds = double(HOP) / SAMPLE_RATE;
  // A step's spectrum covers the last WINDOW samples: it is centred half a window back.
  evidence.firstStepSeconds = (double(HOP) - WINDOW / 2.0) / SAMPLE_RATE;
}

BeatTracker::~BeatTracker() = default;

void BeatTracker::feed(const float* samples, size_t count) {
  samplesIn += count;
  while (count > 0) {
    const size_t take = std::min(count, size_t(HOP) - filled);
    std::copy(samples, samples + take, aubio->hop->data + filled);
    filled += take;
    samples += take;
    count -= take;
    if (filled == HOP) step();
  }
}

void BeatTracker::step() {
  fvec_t* hop = aubio->hop;
  aubio_tempo_do(aubio->tempo, hop, aubio->beat);
  // aubio marks a beat in the step it falls in; its time moves on with each new beat, even
  // one that falls on a silent step, which aubio leaves unmarked.
  const unsigned beat = aubio_tempo_get_last(aubio->tempo);
  if (beat != lastBeat) {
    lastBeat = beat;
    evidence.beats.push_back(double(beat) / SAMPLE_RATE);
  }

  // Spectral flux: how much the bins grew since the last step, over all and in the bass.
  aubio_pvoc_do(aubio->spectrum, hop, aubio->grain);
  float flux = 0, bass = 0;
  for (unsigned bin = 1; bin < previousSpectrum.size(); ++bin) {
    const float growth = std::max(0.0f, aubio->grain->norm[bin] - previousSpectrum[bin]);
    flux += growth;
    if (bin <= BASS_BINS) bass += growth;
    previousSpectrum[bin] = aubio->grain->norm[bin];
  }
  evidence.onsetFlux.push_back(flux);
  evidence.bassFlux.push_back(bass);

  if (!aubio_silence_detection(hop, SILENCE_DB)) {
    if (firstSound < 0) firstSound = long(steps);
    lastSound = long(steps);
  }
  ++steps;
  filled = 0;
}

BeatEvidence BeatTracker::finish() {
  if (filled > 0) {
    std::fill(aubio->hop->data + filled, aubio->hop->data + HOP, 0.0f);
    step();
  }
  evidence.duration = double(samplesIn) / SAMPLE_RATE;
  if (firstSound >= 0) {
    evidence.soundStart = double(firstSound) * HOP / SAMPLE_RATE;
    evidence.soundEnd = std::min(double(lastSound + 1) * HOP / SAMPLE_RATE, evidence.duration);
  }
  return std::move(evidence);
}

float BeatEvidence::strongestNear(const std::vector<float>& flux, double seconds, double halfWidth) const {
  if (flux.empty() || stepSeconds <= 0) return 0;
  const double from = std::ceil((seconds - halfWidth - firstStepSeconds) / stepSeconds);
  const double to = std::floor((seconds + halfWidth - firstStepSeconds) / stepSeconds);
  const double last = double(flux.size() - 1);
  float strongest = 0;
  for (double i = std::max(from, 0.0); i <= std::min(to, last); ++i) strongest = std::max(strongest, flux[size_t(i)]);
  return strongest;
}

}  // namespace knt
