// The shape of a song over time: where its tempo changes, and its sections (intro, build,
// drop, breakdown, outro) at the bar lines where the music changes. Pure functions of the
// beat grid and of what sounds in each bar.
#pragma once

#include <string>
#include <vector>

#include "audio/beat_features.h"
#include "audio/beat_grid.h"

namespace knt {

// The song's tempo from `time` (seconds) on.
struct TempoChange {
  double time;
  double bpm;
};

// A section of the song, from `time` (a bar line) to the next section.
struct SongSection {
  double time;
  int bar;            // counted from 1 at the song's first downbeat
  std::string label;  // "intro", "build", "drop", "breakdown", "outro" or "section"
  double energy;      // 0..1, the loudest section 1
};

// The tempo at the grid's first beat, then an entry wherever the tempo of the four beats from
// a beat differs from the last entry's by more than 2 % and holds for the four beats after
// them, at that beat; each with the tempo of its stretch, fitted over all the beats up to the
// next entry.
std::vector<TempoChange> tempoMap(const BeatGrid& grid);

// The tempo of the longest stretch of `tempos` (a tempo map of a song ending at `end`): the
// song's main tempo. 0 for an empty map.
double mainTempo(const std::vector<TempoChange>& tempos, double end);

// What sounds in one bar.
struct BarSound {
  double time = 0;       // its first beat
  double loudness = 0;   // mean RMS
  double onsets = 0;     // mean onset strength on and between its beats
  double kick = 0;       // mean bass onset on its beats
  double brightness = 0; // mean share of the spectrum above 2 kHz
  PitchClasses chroma{}; // its notes
};

// The bars of `grid` from its first downbeat, each with what sounds in it (`heard` holds one
// entry per beat of the grid).
std::vector<BarSound> barSounds(const BeatGrid& grid, const BeatFeatures& heard);

// The sections of a song of `bars`: a new section starts at a bar where, over the four bars
// before it and the four from it, the loudness, the presence of a kick, the brightness or the
// notes change clearly, at least four bars from any other start. A section's energy weighs its
// loudness, its onsets and its notes. Labelled as a listener would:
// an intro or outro quieter than the music after or before it, a breakdown between louder
// sections (much louder where the kick plays on), a drop loud with a kick after a section
// without one, much quieter or rising, a build rising into a drop, else "section": a song that
// keeps its kick and moves its level by a few dB is one section. Empty without bars.
std::vector<SongSection> songSections(const std::vector<BarSound>& bars);

}  // namespace knt
