#include "tools/render_plan.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "audio/beat_analysis.h"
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

// Analyses the song into `heard`. False when it has no usable beat and --bpm stands in for
// it: `heard` then holds only the song's duration, and stderr says why.
bool hearBeat(const RenderOptions& o, BeatAnalysis& heard) {
  try {
    heard = listenTo(o.audioPath, o.ffmpeg);
    return true;
  } catch (const NoBeatError& e) {
    if (!o.bpmGiven) throw NoBeatError(std::string(e.what()) + " (give --bpm to follow a steady tempo)", e.duration);
    std::cerr << "kinetra: " << e.what() << "; following --bpm " << numberText(o.bpm) << " instead\n";
    heard.duration = e.duration;
    return false;
  }
}

// The clip on the song's beat: the song's clock, its tempo and the length.
void followSong(const RenderOptions& o, RenderPlan& plan) {
  BeatAnalysis heard;
  const bool beatHeard = hearBeat(o, heard);
  if (!(o.audioStart < heard.duration))
    throw UsageError(o.audioStart > 0 ? "--start " + numberText(o.audioStart) + " is past the end of " + o.audioPath +
                                            " (" + numberText(heard.duration) + " s)"
                                      : o.audioPath + " holds no sound");

  SongClock song;
  song.start = o.audioStart;
  // Without a beat, bars start with the clip, as they do without a song.
  song.grid = beatHeard ? heard.grid : steadyGrid(o.bpm, o.audioStart, o.audioStart, heard.duration);
  if (o.downbeat > 0) applyDownbeat(song.grid, o.downbeat, o.audioPath);
  if (beatHeard && o.bpmGiven) song.grid = withTempo(song.grid, o.bpm, o.audioStart, heard.duration);
  plan.bpm = beatHeard && !o.bpmGiven ? heard.bpm : o.bpm;
  checkFramesPerBar(o, plan.bpm);

  plan.lengthInBars = o.length == RenderOptions::Length::Bars;
  plan.bars = o.bars;
  if (o.length == RenderOptions::Length::RestOfSong)
    plan.seconds = heard.duration - o.audioStart;
  else if (o.length == RenderOptions::Length::Bars)
    plan.seconds = song.secondsAfter(BEATS_PER_BAR * o.bars);  // bars of the song's beats
  else
    plan.seconds = o.seconds;
  plan.song = std::move(song);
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

// One cycle of the motion as a loop takes it. The plug-in plays Speed x the beats its clock
// counts, at the host's tempo or at "Manual BPM"; Beat Offset shifts where the clip starts, not
// how long a cycle lasts. A cycle is measured in beats, unless its steps are timed in seconds.
struct LoopCycle {
  bool inBeats;
  double beats;    // the cycle's beats, as the plug-in plays them
  double seconds;  // the cycle's length at the clock's tempo and speed
  RepeatLength repeat;
};

LoopCycle loopCycle(const Program& program, const ClockSettings& clock, double tempo) {
  LoopCycle cycle;
  cycle.inBeats = program.cycleBeats(60) == program.cycleBeats(240);
  cycle.repeat = repeatLength(program, tempo, intensityFactor(clock.intensityPercent));
  cycle.beats = cycle.inBeats ? cycle.repeat.beats : program.cycleBeats(tempo);
  cycle.seconds = cycle.beats * 60 / (speedFactor(clock) * tempo);
  return cycle;
}

// The cycles the clip takes (at least the length asked for) and the frames they last, exactly.
// A cycle in beats is fitted later by nudging the tempo; one that lasts seconds is fitted by
// taking as many cycles as make a whole number of frames, if some number up to 16 times as many
// does.
void countCycles(const LoopCycle& cycle, double seconds, int fps, int& cycles, double& exactFrames) {
  cycles = std::max(1, int(std::ceil(seconds / cycle.seconds - 1e-9)));
  exactFrames = cycles * cycle.seconds * fps;
  if (cycle.inBeats) return;
  for (int k = cycles; k <= 16 * cycles; ++k)
    if (std::fabs(k * cycle.seconds * fps - std::round(k * cycle.seconds * fps)) < 1e-4) {
      cycles = k;
      exactFrames = k * cycle.seconds * fps;
      return;
    }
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

// --loop: the clip becomes a whole number of the program's cycles.
void fitLoop(const RenderOptions& o, RenderPlan& plan) {
  const ClockSettings clock = clockSettingsOf(plan.parameterValues());
  if (clock.freeze > 0.5f) {
    plan.loopText = "loop: frozen, every frame is the same";
    return;
  }
  const Program program = clipProgram(o);
  if (endsInOutro(program)) {
    plan.loopText = "loop: the prompt ends with a fade-out that plays once and holds, so it cannot loop";
    return;
  }
  const bool manual = clock.syncMode > 0.5f;
  const double tempo = clockTempo(clock, plan.bpm);
  const LoopCycle cycle = loopCycle(program, clock, tempo);
  int cycles;
  double exact;
  countCycles(cycle, plan.seconds, o.fps, cycles, exact);
  // The cycle length comes in single precision: within 1e-4 frame is whole.
  const long frames = std::max(1L, std::lround(exact));
  std::string chosen = numberText(o.fps) + " fps";
  if (cycle.inBeats) {
    // The tempo at which `frames` frames last `cycles` cycles exactly.
    const double fitted = tempo * exact / double(frames);
    const Range manualRange = acceptedRange(PARAMS[PARAM_MANUAL_BPM]);
    if (manual && (fitted < manualRange.lo || fitted > manualRange.hi))
      throw UsageError("--loop needs a manual tempo of " + numberText(fitted, "%.3f") + " bpm, beyond " +
                       numberText(manualRange.lo) + " to " + numberText(manualRange.hi));
    setClockTempo(plan, manual, fitted);
    chosen += ", " + std::string(manual ? "manual tempo " : "") + numberText(fitted, "%.6g") + " bpm";
    if (fitted != tempo) chosen += " (asked " + numberText(tempo) + ")";
  } else if (std::fabs(double(frames) - exact) > 1e-4) {
    chosen += "; no whole number of frames holds it, so the loop is " +
              numberText(std::fabs(double(frames) - exact) / o.fps * 1000, "%.1f") + " ms off";
  }
  plan.seconds = double(frames) / o.fps;
  plan.prerollSeconds = cycle.inBeats ? plan.seconds / cycles : cycle.seconds;
  plan.bars = plan.seconds * plan.bpm / SECONDS_PER_BAR_AT_1_BPM;
  plan.lengthInBars = true;
  const std::string length =
      cycle.inBeats ? numberText(cycle.beats, "%.4g") + " beats" : numberText(cycle.seconds, "%.4g") + " s";
  plan.loopText = "loop: " + std::to_string(cycles) + (cycles == 1 ? " cycle" : " cycles") + " of " + length + " in " +
                  std::to_string(frames) + " frames at " + chosen + loopNotes(cycle.repeat);
}

// The clip at a steady tempo: its length, fitted to whole cycles with --loop.
void playSteadily(const RenderOptions& o, RenderPlan& plan) {
  plan.bpm = o.bpm;
  plan.lengthInBars = o.length == RenderOptions::Length::Bars;
  plan.bars = o.bars;
  plan.seconds = plan.lengthInBars ? o.bars * SECONDS_PER_BAR_AT_1_BPM / o.bpm : o.seconds;
  if (o.loop) fitLoop(o, plan);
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
  plan.passes = o.outKind == OutputKind::Gif ? 2 : 1;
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
  if (plan.lengthInBars) return numberText(plan.bars) + (plan.bars == 1 ? " bar" : " bars");
  return numberText(plan.seconds) + " s";
}

}  // namespace knt
