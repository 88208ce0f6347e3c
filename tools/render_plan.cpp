#include "tools/render_plan.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "audio/beat_analysis.h"
#include "audio/song_listening.h"
#include "lang/parser.h"
#include "lang/presets.h"
#include "motion/meter.h"
#include "plugin/beat_clock.h"
#include "tools/beats_command.h"
#include "tools/cli.h"
#include "tools/loop_length.h"

namespace knt {

namespace {

constexpr double SECONDS_PER_BAR_AT_1_BPM = 60.0 * BEATS_PER_BAR;
// The host's bar counter follows the bar phase only when a frame comes at least every half
// bar; three frames a bar keeps every step clearly below that.
constexpr double MIN_FRAMES_PER_BAR = 3.0;

// Throws UsageError when the host's bar counter could not follow a clip at `fps` and `bpm`.
void checkFramesPerBar(const RenderOptions& o, double bpm) {
  const bool hostSync = parameterValues(o.settings)[PARAM_SYNC] == 0;
  if (hostSync && o.fps * SECONDS_PER_BAR_AT_1_BPM / bpm < MIN_FRAMES_PER_BAR)
    throw UsageError("--fps " + std::to_string(o.fps) + " gives fewer than 3 frames a bar at " + numberText(bpm) +
                     " bpm; the host's bar counter needs more");
}

// Analyses the song into `heard`. False when it has no usable beat: `heard` then holds only
// the song's duration, and `noBeat` says why.
bool hearBeat(const RenderOptions& o, BeatAnalysis& heard, std::string& noBeat) {
  try {
    // A video carries the song, which ffmpeg reads a second time for it.
    const bool carried = o.outKind == OutputKind::Mp4 || o.outKind == OutputKind::Mov || o.outKind == OutputKind::Webm;
    heard = listenTo(o.audioPath, o.ffmpeg, carried ? Reads::Again : Reads::Once, o.tempoRange, std::cerr);
    return true;
  } catch (const MissingFile&) {
    throw;
  } catch (const UnreadableFile& e) {
    throw UsageError(e.what());
  } catch (const NoBeatError& e) {
    noBeat = e.what();
    heard.duration = e.duration;
    return false;
  }
}

// Whether there is anything to follow comes first: --bpm cannot stand in for no sound. Throws
// UsageError for a --start past the song's end, or the rest of a song longer than a clip may
// be.
void checkSongLength(const RenderOptions& o, double duration) {
  if (!(o.audioStart < duration))
    throw UsageError(o.audioStart > 0 ? "--start " + numberText(o.audioStart) + " is past the end of " +
                                            quotedName(o.audioPath) + " (" + secondsText(duration) + ")"
                                      : quotedName(o.audioPath) + " holds no sound");
  if (o.length == RenderOptions::Length::RestOfSong && duration - o.audioStart > MAX_CLIP_SECONDS)
    throw UsageError(quotedName(o.audioPath) + " lasts " + secondsText(duration - o.audioStart) +
                     (o.audioStart > 0 ? " from --start" : "") + ", longer than a clip may (" +
                     secondsText(MAX_CLIP_SECONDS) + "); give --bars or --seconds");
}

// The program counts from the song's bar 1, as a host playing the song from there would have
// it. A clip that begins in bar 1 or later is preceded by the song from bar 1, played unseen, so
// the program is where it would be at --start. A clip that begins before bar 1 starts the
// host's bar counter in the bar before it, a bar early: "Beat Offset" takes a bar's beats off.
void countFromBarOne(const RenderOptions& o, SongClock& song, RenderPlan& plan) {
  const double barOne = gridTime(song.grid, double(song.grid.downbeat));
  song.start = std::min(o.audioStart, barOne);
  plan.prerollSeconds = o.audioStart - song.start;
  if (o.audioStart >= barOne || !followsHostTempo(clockSettingsOf(plan.parameterValues()), plan.bpm)) return;
  auto& settings = plan.settings;
  auto at = std::find_if(settings.begin(), settings.end(),
                         [](const PluginSetting& s) { return s.param >= PARAM_BEAT_OFFSET; });
  if (at == settings.end() || at->param != PARAM_BEAT_OFFSET) {
    settings.insert(at, {PARAM_BEAT_OFFSET, -float(BEATS_PER_BAR)});
  } else if (at->value - BEATS_PER_BAR >= PARAMS[PARAM_BEAT_OFFSET].accepted.lo) {
    at->value -= BEATS_PER_BAR;
  } else {
    throw UsageError("--beat-offset " + numberText(at->value) + " cannot go with a clip that begins before the " +
                     "song's bar 1 (at " + numberText(barOne, "%.3f") + " s), which already takes " +
                     std::to_string(BEATS_PER_BAR) + " beats off; give 0 or more, or --start " +
                     numberText(barOne, "%.3f"));
  }
}

// The song's grid with the bars --downbeat starts, in `heard`: the grid heard, or without a
// beat a steady one at --bpm from the clip's first frame, as without a song. A heard song's
// sections are found again on the bars given.
void startBarsAsGiven(const RenderOptions& o, bool beatHeard, BeatAnalysis& heard) {
  if (!beatHeard) heard.grid = steadyGrid(o.bpm, o.audioStart, o.audioStart, heard.duration);
  if (o.downbeats.empty()) return;
  applyDownbeats(heard.grid, o.downbeats, o.audioPath);
  if (beatHeard) findSongShape(heard);
}

// The song's clock on its grid, at --bpm when that is given for a song with a beat: the song's
// beats at that octave, or its bars at that tempo.
SongClock songClock(const RenderOptions& o, bool beatHeard, const BeatAnalysis& heard) {
  SongClock song;
  song.grid = beatHeard && o.bpmGiven ? atTempo(heard.grid, heard.bpm, o.bpm, o.audioStart, heard.duration)
                                      : heard.grid;
  return song;
}

// The prompt's section clauses on the song's sections: where each section begins, the part of
// the prompt it plays. Warns of a section the prompt names that the song lacks.
void playSectionClauses(const RenderOptions& o, RenderPlan& plan) {
  std::vector<SongSectionStart> starts;
  for (const SongSection& s : plan.sections) starts.push_back({s.label, s.time});
  plan.promptChanges = followSections(parsePrompt(o.prompt), starts, plan.song->start);
}

// The clip on the song's beat: the song's clock, its tempo and the length.
void followSong(const RenderOptions& o, RenderPlan& plan) {
  BeatAnalysis heard;
  std::string noBeat;
  const bool beatHeard = hearBeat(o, heard, noBeat);
  checkSongLength(o, heard.duration);
  checkDownbeatTimes(o.downbeats, heard.duration, o.audioPath);
  if (!beatHeard && !o.bpmGiven) throw NoBeatError(noBeat + " (give --bpm to follow a steady tempo)", heard.duration);
  if (!beatHeard) std::cerr << "kinetra: " << noBeat << "; following --bpm " << numberText(o.bpm) << " instead\n";

  startBarsAsGiven(o, beatHeard, heard);
  plan.sections = heard.sections;
  SongClock song = songClock(o, beatHeard, heard);
  plan.bpm = beatHeard && !o.bpmGiven ? heard.bpm : o.bpm;
  checkFramesPerBar(o, plan.bpm);
  countFromBarOne(o, song, plan);

  plan.lengthInBars = o.length == RenderOptions::Length::Bars;
  plan.bars = o.bars;
  if (o.length == RenderOptions::Length::RestOfSong) {
    plan.seconds = heard.duration - o.audioStart;
  } else if (o.length == RenderOptions::Length::Bars) {  // bars of the song's beats, from --start
    // The song's beats from the host's time 0 to --start (the counter's own start, the bar
    // phase of its first report, is not among them).
    const double beatsBefore = song.countedBeats(plan.prerollSeconds) - song.countedBeats(0);
    plan.seconds = song.secondsAfter(beatsBefore + BEATS_PER_BAR * o.bars) - plan.prerollSeconds;
  } else {
    plan.seconds = o.seconds;
  }
  plan.song = std::move(song);
  if (o.preset == 0) playSectionClauses(o, plan);
}

// The program the clip plays: the preset's prompt replaces the prompt words.
Program clipProgram(const RenderOptions& o) {
  return parsePrompt(o.preset > 0 ? presets()[size_t(o.preset - 1)].prompt : o.prompt);
}

// Whether the program's last step is fade-outs alone, which play once and hold: nothing comes
// round.
bool endsInOutro(const Program& program) {
  if (program.steps.size() < 2 || program.steps.back().ops.empty()) return false;
  const std::vector<Op>& ops = program.steps.back().ops;
  return std::all_of(ops.begin(), ops.end(), [](const Op& op) { return op.kind == Kind::FadeOut; });
}

// Sets the tempo the plug-in's clock counts at: "Manual BPM" when it plays at its own tempo,
// else the host's. Settings stay in the order of the host's table.
void setClockTempo(RenderPlan& plan, bool manual, double tempo) {
  if (!manual) {
    plan.bpm = tempo;
    return;
  }
  auto& settings = plan.settings;
  auto at = std::find_if(settings.begin(), settings.end(),
                         [](const PluginSetting& s) { return s.param >= PARAM_MANUAL_BPM; });
  if (at == settings.end() || at->param != PARAM_MANUAL_BPM) at = settings.insert(at, {PARAM_MANUAL_BPM, 0});
  at->value = float(tempo);
}

// How many frames a clip of `frames` frames holds when it must be a whole number of
// `inputFrames` (a video input that loops with it): the fewest loops of the input that hold
// it.
long wholeInputLoops(double frames, int inputFrames) {
  return std::max(1L, long(std::ceil(frames / inputFrames - 1e-9))) * inputFrames;
}

// What --loop settles on: a whole number of repeats in a whole number of frames (and of the
// input's loops when it has to be), and whether the input loops with it.
struct LoopFit {
  int repeats = 1;
  long frames = 1;
  double exactFrames = 1;   // the frames the repeats last at the asked tempo
  bool inputFits = true;
};

// A repeat measured in beats, `repeatFrames` long at the asked tempo, which is nudged so that
// the frames hold the repeats exactly. With a video input of `inputFrames` (above 1), the clip
// is a whole number of its loops too, when one of the first sixteen counts that hold the
// asked length needs a nudge of at most 2%.
LoopFit fitBeats(double askedFrames, double repeatFrames, int inputFrames, long mostFrames) {
  LoopFit fit;
  fit.repeats = std::max(1, int(std::ceil(askedFrames / repeatFrames - 1e-9)));
  fit.exactFrames = fit.repeats * repeatFrames;
  fit.frames = std::max(1L, std::lround(fit.exactFrames));
  if (inputFrames <= 1) return fit;
  const long first = wholeInputLoops(askedFrames, inputFrames);
  for (long frames = first; frames <= 16 * first && frames <= mostFrames; frames += inputFrames) {
    const int repeats = std::max(1, int(std::lround(frames / repeatFrames)));
    if (std::fabs(repeats * repeatFrames / double(frames) - 1) <= 0.02)
      return {repeats, frames, repeats * repeatFrames, true};
  }
  fit.inputFits = false;
  return fit;
}

// A repeat measured in seconds, `repeatFrames` long, fitted by taking as many repeats (up to
// sixteen times the fewest) as make a whole number of frames, and of the input's loops when
// it has one; failing that, the nearest whole number of frames.
LoopFit fitSeconds(double askedFrames, double repeatFrames, int inputFrames) {
  const int fewest = std::max(1, int(std::ceil(askedFrames / repeatFrames - 1e-9)));
  for (const int unit : {std::max(1, inputFrames), 1})
    for (int k = fewest; k <= 16 * fewest; ++k) {
      const double exact = k * repeatFrames;
      // The cycle length comes in single precision: within 1e-4 frame is whole.
      if (std::fabs(exact / unit - std::round(exact / unit)) * unit < 1e-4)
        return {k, std::max(1L, std::lround(exact)), exact, unit == std::max(1, inputFrames)};
    }
  return {fewest, std::max(1L, std::lround(fewest * repeatFrames)), fewest * repeatFrames, inputFrames <= 1};
}

// What the loop says about a video input: how often it plays in the clip, or where it jumps.
std::string inputLoopText(const LoopFit& fit, int inputFrames) {
  if (inputFrames <= 1) return "";
  if (fit.inputFits)
    return "\nloop: the input's " + std::to_string(inputFrames) + " frames play " +
           std::to_string(fit.frames / inputFrames) + (fit.frames / inputFrames == 1 ? " time" : " times") +
           " in it";
  return "\nloop: the input's " + std::to_string(inputFrames) + " frames do not fit a loop near this tempo, so the " +
         "input jumps back to its start at frame " + std::to_string(inputFrames) + " and does not loop with the clip";
}

// What --loop says beside what it chose: motion that does not come round exactly.
std::string loopNotes(const RepeatLength& repeat) {
  std::string notes;
  if (!repeat.exact)
    notes += "\nloop: some motion never repeats (random drift, shake or glitch): the loop point may jump";
  if (repeat.timedInSeconds)
    notes += "\nloop: snow, rain, sparkles, grain and VHS run on seconds and do not follow the loop";
  return notes;
}

// What --loop settled on, for the line that says so.
struct LoopChoice {
  enum class Kind { Frozen, Outro, Fitted } kind = Kind::Fitted;
  int inputFrames = 0;  // a video input's frames, 0 for none
  LoopFit fit;
  RepeatLength repeat;
  bool inBeats = true, manual = false;
  double askedTempo = 0, fittedTempo = 0;
  double repeatSeconds = 0;
};

// --loop: a frozen clip, which any length loops, holds a whole number of a video input's loops.
LoopChoice fitFrozenLoop(const RenderOptions& o, RenderPlan& plan, int inputFrames) {
  LoopChoice choice;
  choice.kind = LoopChoice::Kind::Frozen;
  choice.inputFrames = inputFrames;
  if (inputFrames <= 1) return choice;
  const long frames = wholeInputLoops(plan.seconds * o.fps, inputFrames);
  plan.seconds = double(frames) / o.fps;
  choice.fit = {1, frames, 0, true};
  return choice;
}

// --loop. The plug-in plays Speed x the beats its clock counts, at the host's tempo or at
// "Manual BPM"; Beat Offset shifts where the clip starts, not how long a repeat lasts. A
// repeat measured in beats is fitted by nudging that tempo; one that lasts seconds (steps
// timed in seconds) by taking as many repeats as make a whole number of frames. A video
// input loops on its own length, which the clip holds a whole number of times where it can.
LoopChoice fitLoop(const RenderOptions& o, RenderPlan& plan, int inputFrames) {
  const ClockSettings clock = clockSettingsOf(plan.parameterValues());
  if (clock.freeze > 0.5f) return fitFrozenLoop(o, plan, inputFrames);
  LoopChoice choice;
  choice.inputFrames = inputFrames;
  const Program program = clipProgram(o);
  if (endsInOutro(program)) {
    choice.kind = LoopChoice::Kind::Outro;
    return choice;
  }
  choice.manual = clock.syncMode > 0.5f;
  choice.askedTempo = clockTempo(clock, plan.bpm);
  const double speed = speedFactor(clock);
  choice.inBeats = program.cycleBeats(60) == program.cycleBeats(240);
  choice.repeat = repeatLength(program, choice.askedTempo, intensityFactor(clock.intensityPercent));
  if (!choice.inBeats) choice.repeat.beats = choice.repeat.cycle;
  choice.repeatSeconds = choice.repeat.beats * 60 / (speed * choice.askedTempo);
  const double askedFrames = plan.seconds * o.fps, repeatFrames = choice.repeatSeconds * o.fps;
  choice.fit = choice.inBeats ? fitBeats(askedFrames, repeatFrames, inputFrames, long(MAX_CLIP_SECONDS) * o.fps)
                              : fitSeconds(askedFrames, repeatFrames, inputFrames);
  // In beats, the tempo at which the frames last the repeats exactly.
  choice.fittedTempo = choice.inBeats ? choice.askedTempo * choice.fit.exactFrames / double(choice.fit.frames)
                                      : choice.askedTempo;
  if (choice.inBeats) {
    const Range manualRange = acceptedRange(PARAMS[PARAM_MANUAL_BPM]);
    if (choice.manual && (choice.fittedTempo < manualRange.lo || choice.fittedTempo > manualRange.hi))
      throw UsageError("--loop needs a manual tempo of " + numberText(choice.fittedTempo, "%.3f") + " bpm, beyond " +
                       numberText(manualRange.lo) + " to " + numberText(manualRange.hi));
    setClockTempo(plan, choice.manual, choice.fittedTempo);
  }
  plan.seconds = double(choice.fit.frames) / o.fps;
  plan.prerollSeconds = prerollBeats(choice.repeat, -clock.beatOffset) * 60 / (speed * choice.fittedTempo);
  plan.bars = plan.seconds * plan.bpm / SECONDS_PER_BAR_AT_1_BPM;
  plan.lengthInBars = true;
  return choice;
}

// What --loop chose, as the tool says it.
std::string loopText(const LoopChoice& c, int fps) {
  if (c.kind == LoopChoice::Kind::Outro)
    return "loop: the prompt ends with a fade-out that plays once and holds, so it cannot loop";
  if (c.kind == LoopChoice::Kind::Frozen)
    return c.inputFrames <= 1 ? "loop: frozen, every frame is the same"
                              : "loop: frozen, the motion holds" + inputLoopText(c.fit, c.inputFrames);
  std::string chosen = numberText(fps) + " fps";
  if (c.inBeats) {
    chosen += ", " + std::string(c.manual ? "manual tempo " : "") + numberText(c.fittedTempo, "%.6g") + " bpm";
    if (c.fittedTempo != c.askedTempo) chosen += " (asked " + numberText(c.askedTempo) + ")";
  } else if (std::fabs(double(c.fit.frames) - c.fit.exactFrames) > 1e-4) {
    chosen += "; no whole number of frames holds it, so the loop is " +
              numberText(std::fabs(double(c.fit.frames) - c.fit.exactFrames) / fps * 1000, "%.1f") + " ms off";
  }
  const std::string span = !c.inBeats ? secondsText(c.repeatSeconds)
                           : numberText(c.repeat.beats, "%.4g") + (c.repeat.beats == 1 ? " beat" : " beats");
  return "loop: " + std::to_string(c.fit.repeats) + (c.fit.repeats == 1 ? " repeat" : " repeats") + " of " + span +
         " in " + std::to_string(c.fit.frames) + " frames at " + chosen + inputLoopText(c.fit, c.inputFrames) +
         loopNotes(c.repeat);
}

// The frames of the --input video at the clip's frame rate, after which it starts again; 0
// for the test card, a picture, or an input that cannot be decoded (which the render
// reports).
int inputLoopFrames(const RenderOptions& o) {
  if (o.inputPath.empty()) return 0;
  try {
    checkInputPath(o.inputPath);
  } catch (const MissingFile&) {
    throw;
  } catch (const UnreadableFile& e) {
    throw UsageError(e.what());
  }
  Image picture;
  return loadStill(o.inputPath, picture) ? 0 : countVideoFrames(o.ffmpeg, o.inputPath, o.fps);
}

// The clip at a steady tempo: its length, fitted to whole cycles with --loop.
void playSteadily(const RenderOptions& o, RenderPlan& plan) {
  plan.bpm = o.bpm;
  plan.lengthInBars = o.length == RenderOptions::Length::Bars;
  plan.bars = o.bars;
  plan.seconds = plan.lengthInBars ? o.bars * SECONDS_PER_BAR_AT_1_BPM / o.bpm : o.seconds;
  if (o.loop) plan.loopText = loopText(fitLoop(o, plan, inputLoopFrames(o)), o.fps);
}

}  // namespace

ParameterValues RenderPlan::parameterValues() const { return knt::parameterValues(settings); }

double RenderPlan::playedBeatsAt(double seconds) const {
  const ClockSettings clock = clockSettingsOf(parameterValues());
  double counted = 0;
  if (clock.freeze <= 0.5f)
    counted = song && followsHostTempo(clock, bpm) ? song->countedBeats(seconds)
                                                   : seconds * clockTempo(clock, bpm) / 60.0;
  return playedBeats(counted, clock);
}

RenderPlan planRender(const RenderOptions& o) {
  RenderPlan plan;
  plan.settings = o.settings;
  // A song's tempo is known once it is heard.
  if (o.audioPath.empty() || o.bpmGiven) checkFramesPerBar(o, o.bpm);
  if (o.audioPath.empty())
    playSteadily(o, plan);
  else
    followSong(o, plan);
  plan.frames = std::max(1, static_cast<int>(std::lround(plan.seconds * o.fps)));
  return plan;
}

std::string lengthText(const RenderPlan& plan) {
  if (!plan.lengthInBars) return secondsText(plan.seconds);
  const double bars = std::round(plan.bars * 100) / 100;
  return numberText(bars) + (bars == 1 ? " bar" : " bars");
}

}  // namespace knt
