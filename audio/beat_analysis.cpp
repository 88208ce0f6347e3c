#include "audio/beat_analysis.h"

#include <cstdio>

#include "audio/audio_decoder.h"
#include "motion/meter.h"

namespace knt {

namespace {

// The strongest bass onset within a quarter of a beat of each time: windows around beats
// and around the points halfway between them never overlap.
std::vector<float> bassOnsets(const BeatEvidence& evidence, const std::vector<double>& times, double bpm) {
  const double quarterBeat = 15.0 / bpm;
  std::vector<float> strengths;
  for (double t : times) strengths.push_back(evidence.bassOnsetNear(t, quarterBeat));
  return strengths;
}

std::vector<double> halfwayPoints(const std::vector<double>& beats) {
  std::vector<double> points;
  for (size_t i = 1; i < beats.size(); ++i) points.push_back((beats[i - 1] + beats[i]) / 2);
  return points;
}

}  // namespace

BeatAnalysis analyzeBeats(const BeatEvidence& evidence) {
  if (evidence.silent()) throw NoBeatError("it is silent, so it has no beat", evidence.duration);
  const Onsets onsets = [&evidence](double seconds, double width) { return evidence.onsetNear(seconds, width); };
  const Onsets bass = [&evidence](double seconds, double width) { return evidence.bassOnsetNear(seconds, width); };
  std::vector<double> tracked = ontoTheBass(evidence.beats, bass);
  std::vector<double> beats = fitBeatGrid(tracked, evidence.soundStart, evidence.soundEnd, onsets);
  if (beats.empty()) throw NoBeatError("no steady beat found", evidence.duration);

  double bpm = gridTempo(beats);
  if (halfwayAsStrong(bassOnsets(evidence, beats, bpm), bassOnsets(evidence, halfwayPoints(beats), bpm))) {
    std::vector<double> doubledTracked = withHalfBeats(tracked);
    std::vector<double> doubled = fitBeatGrid(doubledTracked, evidence.soundStart, evidence.soundEnd, onsets);
    if (!doubled.empty() && gridTempo(doubled) <= MAX_SONG_BPM) {
      tracked = std::move(doubledTracked);
      beats = std::move(doubled);
      bpm = gridTempo(beats);
    }
  }
  if (bpm < MIN_SONG_BPM || bpm > MAX_SONG_BPM) {
    char message[96];
    std::snprintf(message, sizeof message, "its tempo, %.1f bpm, is outside %g to %g bpm", bpm, MIN_SONG_BPM,
                  MAX_SONG_BPM);
    throw NoBeatError(message, evidence.duration);
  }

  BeatAnalysis analysis;
  analysis.grid.downbeat = chooseDownbeat(bassOnsets(evidence, beats, bpm));
  analysis.confidence = gridConfidence(beats, tracked);
  analysis.grid.beats = std::move(beats);
  analysis.bpm = bpm;
  analysis.duration = evidence.duration;
  return analysis;
}

BeatAnalysis analyzeAudioFile(const std::string& path, const std::string& ffmpeg, Reads reads) {
  checkMediaPath(path, "", reads, "the song is read twice (for its beat, then for the sound)");

  AudioReader reader;
  std::string error;
  if (!reader.open(audioDecoderArguments(ffmpeg, path, BeatTracker::SAMPLE_RATE), error))
    throw std::runtime_error(error + " (ffmpeg decodes the audio; on Debian: apt-get install ffmpeg)");
  BeatTracker tracker;
  std::vector<float> chunk(8192);
  while (const size_t n = reader.read(chunk.data(), chunk.size(), error)) tracker.feed(chunk.data(), n);
  if (!error.empty()) throw AudioFileError("cannot read " + quotedName(path) + ": " + error);
  try {
    return analyzeBeats(tracker.finish());
  } catch (const NoBeatError& e) {
    throw NoBeatError(quotedName(path) + ": " + e.what(), e.duration);
  }
}

bool startBarsOn(BeatGrid& grid, long number) {
  if (number < 1 || number > long(grid.beats.size())) return false;
  grid.downbeat = int((number - 1) % BEATS_PER_BAR);
  return true;
}

}  // namespace knt
