// What `kinetra render` decides before it draws a frame: the song the host follows, the tempo,
// the clip's length and frames, what --loop fitted. Made once from the options, then only read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audio/song_clock.h"
#include "audio/song_sections.h"
#include "tools/render_options.h"
#include "tools/section_prompts.h"

namespace knt {

struct RenderPlan {
  // The song's clock when the clip follows a song; none: the host reports a steady tempo.
  std::optional<SongClock> song;
  std::vector<SongSection> sections;  // the song's, from its first downbeat on; none without a song
  double bpm = 0;  // the tempo the host reports: asked, fitted by --loop, or the song's own
  // The parameters to set, in the order of the host's table: those the options give, with
  // "Manual BPM" as --loop fitted it.
  std::vector<PluginSetting> settings;
  double seconds = 0;  // the clip's length
  int frames = 1;      // the clip's frames: its length times the frame rate, rounded, at least one
  // The length as the report says it: in bars when asked in bars (or fitted by --loop), else in
  // seconds.
  bool lengthInBars = true;
  double bars = 0;
  // Host time played before the clip's first frame, unseen: a loop starts one cycle in, where
  // every cycle begins as the next ones do (on its first pass a program blends into its first
  // step from nothing, later from its last step).
  double prerollSeconds = 0;
  std::string loopText;  // what --loop chose, as the tool says it; "" without --loop
  // For a prompt with section clauses over a song: the part of the prompt each of the song's
  // sections plays, from when; empty otherwise.
  std::vector<PromptChange> promptChanges;

  // Every parameter's value as the settings leave it: the default where none is given.
  ParameterValues parameterValues() const;
  // The beat position the plug-in plays at `seconds` of host time (the clip starts after the
  // pre-roll): the clock's tempo, speed and offset applied to the beats counted since the
  // start, which a freeze from the start holds at 0.
  double playedBeatsAt(double seconds) const;
};

// Plans the clip the options ask for. With a song it listens to the song first: its length
// (the rest of the song from --start unless --bars or --seconds say otherwise), its tempo (the
// song's, or --bpm: the song's beats at that octave, or its bars in place at another tempo) and
// the beats --downbeat makes start a bar. The program counts from the song's bar 1: the song
// from bar 1 to --start is a pre-roll, and a clip that begins before bar 1 takes a bar's beats
// off "Beat Offset". A song without a usable beat is followed at --bpm from the clip's first
// frame, with a note on stderr; without --bpm that is an error (NoBeatError). Throws UsageError for a song
// it cannot read, a --start past its end, too few frames a bar for the host's bar counter, or
// a --loop it cannot fit. With --loop and a video input it counts the input's frames through
// ffmpeg, so that the clip can hold a whole number of them.
RenderPlan planRender(const RenderOptions& options);

// The length as a user reads it: "4 bars" or "7.5 s".
std::string lengthText(const RenderPlan& plan);

}  // namespace knt
