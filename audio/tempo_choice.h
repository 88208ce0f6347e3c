// Whether a grid of beats is a beat at all, and at which tempo octave a song is heard: pure
// functions of onset strengths measured on and between the beats of candidate grids.
#pragma once

#include <cstddef>
#include <vector>

namespace knt {

// True when onsets fall on the beats: the median onset on the beats is stronger than the
// median onset between the notes of a rhythm (BeatFeatures::between), and so are most beats'
// onsets one by one. A held tone has no onsets, noise and speech have them anywhere; music has
// them on the beat.
bool onsetsFallOnTheBeats(const std::vector<float>& onBeats, const std::vector<float>& between);

// How clearly the beats carry a backbeat, from one strength of the snare onsets and one of the
// bass onsets per beat: the weaker of the two backbeats of a four-beat cycle (2 and 4) over
// the stronger of the other two beats (1 and 3), relative to the mean, less how much more
// kick the backbeats carry than the other beats. About 1 or more for a clear snare on 2 and 4;
// about 0 or below when the snare comes once every four beats (the grid is at twice the
// song's tempo), on every beat or not at all, and when the "backbeats" are the kick and the
// snare with nothing between them but hats (the grid is at twice the tempo again).
double backbeatStrength(const std::vector<float>& snareOnBeats, const std::vector<float>& kickOnBeats);

// The first and last beat (indices) of the part of a song whose onsets fall on the beats, judged
// over `window` beats around each beat (see onsetsFallOnTheBeats); first > last when no part
// does. Each list holds one strength per beat.
struct BeatSpan {
  size_t first, last;
};
BeatSpan steadySpan(const std::vector<float>& onBeats, const std::vector<float>& between, size_t window);

struct OctaveCandidate {
  double bpm;       // the tempo of a grid at one octave
  double backbeat;  // backbeatStrength of its beats
};

// The octave a listener hears, of `candidates` (the first the tracker's own): the one with the
// clearly strongest backbeat when it has one, else the tracker's. Only candidates within
// `minBpm`..`maxBpm` count; when the tracker's is outside, of the others the one with a clear
// backbeat, or else the one nearest 120 bpm (the middle of the range when 120 is outside it).
// Of the range, the tempi a listener taps (68 to 180 bpm) are looked at first, the rest of it
// only when none of them has a candidate. -1 when none is within the range.
int chooseOctave(const std::vector<OctaveCandidate>& candidates, double minBpm, double maxBpm);

}  // namespace knt
