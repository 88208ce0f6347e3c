// Where a song's bars start, from what sounds on its beats: chords and bass notes change at a
// bar line, the kick lands on 1 and the snare on 2 and 4, the music grows or drops at the
// start of a phrase, and a song usually starts on a bar line where the music starts. The
// evidence is weighed over the whole song, so a stretch without some of it (a breakdown
// without drums, an intro of chords) keeps the bars of the music around it.
#pragma once

#include <cstddef>
#include <vector>

#include "audio/beat_features.h"

namespace knt {

// How much each beat looks like the start of a bar, each cue scaled to its mean over the song.
struct BarCues {
  std::vector<double> harmony;  // how much the chords change at each beat (0..1)
  std::vector<double> bass;     // how much the bass notes change at each beat (0..1)
  std::vector<double> energy;   // how much the loudness changes a bar either side of each beat
};

BarCues barCues(const BeatFeatures& f);

// Where the bars start: the bar phase (0..3, the index of the first beat that starts a bar),
// and the beats from which the bars start anew where the music moved its bar lines (a bar of
// two beats, a beat lost in a break) and the evidence for each place holds firmly over at
// least eight bars either side. `firstSounding` is the index of the first beat where the music
// sounds. Phase 0 and no new starts for fewer than eight beats.
struct BarPlacement {
  int downbeat = 0;
  std::vector<size_t> anchors;  // ascending, each after `downbeat`
};
BarPlacement placeBars(const BeatFeatures& f, size_t firstSounding);

}  // namespace knt
