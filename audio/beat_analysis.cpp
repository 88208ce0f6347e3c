#include "audio/beat_analysis.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "audio/audio_decoder.h"
#include "audio/bar_phase.h"
#include "audio/beat_features.h"
#include "audio/statistics.h"
#include "audio/tempo_choice.h"
#include "motion/meter.h"

namespace knt {

namespace {

// A stretch without a steady beat this long before or after the part with one is not music
// with a beat; whether a beat is steady is judged over this many beats around it.
constexpr double PART_SECONDS = 15;
constexpr size_t PULSE_WINDOW = 16;
// A held tone's onsets are the rounding of its samples, a song's are its notes and drums: the
// typical onset on a beat is at least this many times the song's typical loudness (RMS). On
// bench/material every song reaches 240 or more; a held sine reaches 0.13 to 1.3 (quieter, its
// rounding weighs more), noise and speech 375 to 830 (the pulse check refuses those).
constexpr float MIN_ONSET_PER_LOUDNESS = 20;
// Rates below this are no recording's: 4 kHz is below a telephone's 8 kHz.
constexpr int MIN_SAMPLE_RATE = 4000;
// A song silent for this long from its start is taken for silent throughout: reading on (a
// silent file of hours) would take minutes. A recorded set starts within seconds.
constexpr double SILENT_LEAD_SECONDS = 300;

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

// Every other beat of `beats`, from beat `first` (0 or 1).
std::vector<double> everyOther(const std::vector<double>& beats, size_t first) {
  std::vector<double> out;
  for (size_t i = first; i < beats.size(); i += 2) out.push_back(beats[i]);
  return out;
}

// The two halves of `beats`, every other beat from the first and from the second, the one
// whose beats carry the stronger bass onsets (the kick) first.
std::array<std::vector<double>, 2> halvesKickFirst(const BeatEvidence& evidence, const std::vector<double>& beats) {
  std::array<std::vector<double>, 2> halves = {everyOther(beats, 0), everyOther(beats, 1)};
  const double bpm = gridTempo(beats);
  const auto kick = [&](const std::vector<double>& half) { return upperMedianOf(bassOnsets(evidence, half, bpm)); };
  if (kick(halves[1]) > kick(halves[0])) std::swap(halves[0], halves[1]);
  return halves;
}

// The grid at the octave a listener hears: `beats` as they are, at twice their tempo, or every
// other one of them, whichever carries the clearest backbeat within the tempo range of
// `options` (see chooseOctave); of two halves alike, the one on the kick. Throws NoBeatError
// when no octave lies within the range.
std::vector<double> atTheHeardOctave(const BeatEvidence& evidence, std::vector<double> beats,
                                     const BeatOptions& options) {
  std::array<std::vector<double>, 2> half = halvesKickFirst(evidence, beats);
  std::array<std::vector<double>, 2> quarter = halvesKickFirst(evidence, half[0]);
  std::vector<std::vector<double>> grids = {beats, withHalfBeats(beats), half[0], half[1]};
  grids.push_back(withHalfBeats(grids[1]));
  grids.push_back(quarter[0]);
  grids.push_back(quarter[1]);
  std::vector<OctaveCandidate> candidates;
  for (const std::vector<double>& grid : grids) {
    const double bpm = gridTempo(grid);
    const double backbeat =
        bpm > 0 ? backbeatStrength(snareOnsets(evidence, grid, 60 / bpm), bassOnsets(evidence, grid, bpm)) : 0;
    candidates.push_back({bpm, backbeat});
  }
  const int chosen = chooseOctave(candidates, options.minBpm, options.maxBpm);
  if (chosen < 0) {
    char message[128];
    std::snprintf(message, sizeof message, "its tempo, %.1f bpm, has no octave within %g to %g bpm", candidates[0].bpm,
                  options.minBpm, options.maxBpm);
    throw NoBeatError(message, evidence.duration);
  }
  return std::move(grids[size_t(chosen)]);
}

// A tracker may lock onto the sixteenths of a busy rhythm, or the off-beat of a song mixed in
// after another, a quarter or half a beat off the kick. Each stretch of one tempo moves by a
// quarter or half a beat either way when the kick there (the bass onsets, or all onsets in a
// song without bass) is clearly stronger, on average over the stretch: CLEARLY_ON_THE_KICK
// times as strong. Set on a kick under sixteenth hats as loud as it (the busy-rhythm test,
// where the tracker sat a sixteenth off); on bench/material 1.2 moved three game songs onto
// their beat and as many others off it (beats F of 0.9 or more on 71 % of the tuned songs
// either way, 72 % of the held-out ones at 1.5, 70 % at 1.2).
constexpr double CLEARLY_ON_THE_KICK = 1.5;

// Beats [from, to) of `beats`, each moved by `share` of its spacing.
std::vector<double> shiftedBy(const std::vector<double>& beats, size_t from, size_t to, double share) {
  std::vector<double> out;
  for (size_t i = from; i < to; ++i) {
    const double period = i + 1 < beats.size() ? beats[i + 1] - beats[i] : beats[i] - beats[i - 1];
    out.push_back(beats[i] + share * period);
  }
  return out;
}

std::vector<double> ontoTheKick(const BeatEvidence& evidence, const std::vector<double>& beats) {
  if (beats.size() < 2) return beats;
  BeatGrid grid;
  grid.beats = beats;
  std::vector<size_t> starts;
  for (const TempoChange& change : tempoMap(grid))
    starts.push_back(size_t(std::lower_bound(beats.begin(), beats.end(), change.time) - beats.begin()));
  starts.push_back(beats.size());

  const double beatSeconds = 60 / gridTempo(beats);
  const double eighthBeat = beatSeconds / 8;
  const auto strength = [&](const std::vector<double>& times, bool bass) {
    double sum = 0;
    for (double t : times) sum += bass ? evidence.bassOnsetNear(t, eighthBeat) : evidence.onsetNear(t, eighthBeat);
    return sum / double(std::max<size_t>(times.size(), 1));
  };
  std::vector<double> moved;
  for (size_t s = 0; s + 1 < starts.size(); ++s) {
    std::vector<double> stretch = shiftedBy(beats, starts[s], starts[s + 1], 0);
    const bool bass = strength(stretch, true) > 0;
    double best = strength(stretch, bass);
    for (double share : {0.25, 0.5, -0.25}) {
      std::vector<double> candidate = shiftedBy(beats, starts[s], starts[s + 1], share);
      const double candidateStrength = strength(candidate, bass);
      if (candidateStrength >= CLEARLY_ON_THE_KICK * best) {
        best = candidateStrength;
        stretch = std::move(candidate);
      }
    }
    // Where two stretches meet, a moved beat may come within half a beat of the other's.
    for (double t : stretch)
      if (moved.empty() || t - moved.back() >= 0.5 * beatSeconds) moved.push_back(std::max(t, 0.0));
  }
  return moved;
}

// Keeps the part of `beats` that has a steady beat when what lies before or after it without
// one lasts PART_SECONDS or more (speech, noise); a shorter stretch is an intro, an outro or a
// break, which the grid goes through. Says so in `note`; true when beats were dropped.
bool keepTheSteadyPart(std::vector<double>& beats, const BeatFeatures& heard, std::string& note) {
  const BeatSpan span = steadySpan(heard.onset, heard.between, PULSE_WINDOW);
  if (span.first > span.last) return false;
  const bool before = beats[span.first] - beats.front() >= PART_SECONDS;
  const bool after = beats.back() - beats[span.last] >= PART_SECONDS;
  if (!before && !after) return false;
  const size_t first = before ? span.first : 0, last = after ? span.last : beats.size() - 1;
  char text[96];
  std::snprintf(text, sizeof text, "a steady beat only from %.1f s to %.1f s", beats[first], beats[last]);
  note = text;
  beats = std::vector<double>(beats.begin() + long(first), beats.begin() + long(last) + 1);
  return true;
}

}  // namespace

BeatAnalysis analyzeBeats(const BeatEvidence& evidence, const BeatOptions& options) {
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
  const BeatFeatures heard = beatFeatures(evidence, beats);
  if (upperMedianOf(heard.onset) < MIN_ONSET_PER_LOUDNESS * upperMedianOf(heard.loudness) ||
      !onsetsFallOnTheBeats(heard.onset, heard.between))
    throw NoBeatError("no steady beat found: its onsets do not fall on a beat (a held tone, noise or speech?)",
                      evidence.duration);

  BeatAnalysis analysis;
  analysis.confidence = gridConfidence(beats, tracked);
  beats = ontoTheKick(evidence, atTheHeardOctave(evidence, std::move(beats), options));
  bpm = gridTempo(beats);

  std::string partNote;
  BeatFeatures features = beatFeatures(evidence, beats);
  if (keepTheSteadyPart(beats, features, partNote)) features = beatFeatures(evidence, beats);
  const size_t firstSounding =
      size_t(std::lower_bound(beats.begin(), beats.end(), evidence.soundStart - 0.05) - beats.begin());
  const BarPlacement bars = placeBars(features, firstSounding);
  analysis.grid.downbeat = bars.downbeat;
  analysis.grid.anchors = bars.anchors;
  analysis.grid.beats = std::move(beats);
  analysis.bpm = bpm;
  analysis.duration = evidence.duration;
  analysis.heard = std::move(features);
  analysis.partNote = std::move(partNote);
  findSongShape(analysis);
  return analysis;
}

BeatAnalysis analyzeAudioFile(const std::string& path, const std::string& ffmpeg, Reads reads,
                              const BeatOptions& options) {
  checkMediaPath(path, "", reads, "the song is read twice (for its beat, then for the sound)");
  // A damaged or made-up header can claim a rate so low that decoding it at SAMPLE_RATE would
  // make days of audio of each second of the file.
  const ClaimedAudio claimed = claimedAudio(ffmpeg, path);
  if (claimed.sampleRate > 0 && claimed.sampleRate < MIN_SAMPLE_RATE)
    throw AudioFileError("cannot read " + quotedName(path) + ": it claims a sample rate of " +
                         std::to_string(claimed.sampleRate) + " Hz, below the " + std::to_string(MIN_SAMPLE_RATE) +
                         " Hz of any recording (a damaged header?)");

  AudioReader reader;
  std::string error;
  if (!reader.open(audioDecoderArguments(ffmpeg, path, BeatTracker::SAMPLE_RATE), error))
    throw std::runtime_error(error + " (ffmpeg decodes the audio; on Debian: apt-get install ffmpeg)");
  BeatTracker tracker;
  std::vector<float> chunk(8192);
  while (const size_t n = reader.read(chunk.data(), chunk.size(), error)) {
    tracker.feed(chunk.data(), n);
    if (!tracker.heardSound() && tracker.secondsFed() >= SILENT_LEAD_SECONDS) {
      char message[128];
      std::snprintf(message, sizeof message, ": its first %.0f minutes are silent, so it has no beat to follow",
                    SILENT_LEAD_SECONDS / 60);
      throw NoBeatError(quotedName(path) + message, std::max(claimed.seconds, tracker.secondsFed()));
    }
  }
  if (!error.empty()) throw AudioFileError("cannot read " + quotedName(path) + ": " + error);
  try {
    return analyzeBeats(tracker.finish(), options);
  } catch (const NoBeatError& e) {
    throw NoBeatError(quotedName(path) + ": " + e.what(), e.duration);
  }
}

bool startBarsOn(BeatGrid& grid, const std::vector<BarMark>& marks) {
  for (const BarMark& mark : marks)
    if (mark.beat > long(grid.beats.size())) return false;
  std::vector<size_t> beats;
  for (const BarMark& mark : marks) {
    if (mark.beat > 0) {
      beats.push_back(size_t(mark.beat - 1));
    } else if (!grid.beats.empty()) {
      const auto after = std::lower_bound(grid.beats.begin(), grid.beats.end(), mark.seconds);
      size_t i = size_t(after - grid.beats.begin());
      if (i == grid.beats.size() || (i > 0 && mark.seconds - grid.beats[i - 1] < grid.beats[i] - mark.seconds)) --i;
      beats.push_back(i);
    }
  }
  if (beats.empty()) return true;
  std::sort(beats.begin(), beats.end());
  grid.downbeat = int(beats[0] % BEATS_PER_BAR);
  grid.anchors.clear();
  for (size_t i = 1; i < beats.size(); ++i)
    if ((beats[i] - barAnchorAt(grid, double(beats[i]))) % BEATS_PER_BAR != 0) grid.anchors.push_back(beats[i]);
  return true;
}

void findSongShape(BeatAnalysis& analysis) {
  analysis.tempos = tempoMap(analysis.grid);
  if (!analysis.tempos.empty()) analysis.bpm = mainTempo(analysis.tempos, analysis.grid.beats.back());
  analysis.sections = songSections(barSounds(analysis.grid, analysis.heard));
}

}  // namespace knt
