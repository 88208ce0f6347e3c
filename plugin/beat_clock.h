// Musical time for the plug-in: a monotonic wall clock, the bar counter shared by every
// instance in the process, and the per-frame clock step that turns the host's tempo and bar
// phase (or a manual tempo) and the timing parameters into the TimeCtx of one frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "motion/meter.h"
#include "motion/timeline.h"
#include "plugin/params.h"

namespace knt {

// Seconds since the first call, from the monotonic steady clock (or the installed virtual clock).
double wallSeconds();

// Installs a virtual clock that wallSeconds() reads instead of the steady clock; null restores
// the steady clock. For offline rendering and tests: frame n of a render happens at exactly
// the time the caller says. Not exported from the plug-in module.
void setVirtualClock(double (*clock)());

// Where the bar counter stood after the last report that moved it, and what is known of its
// motion from there.
struct BeatAnchor {
  double beats = 0;      // (bars + phase) * BEATS_PER_BAR
  double wall = -1;      // wallSeconds() of that report; -1 when there was none
  double stepBeats = 0;  // how far that report moved the counter forward; 0 after a re-seed
};

// Bar counter shared by all instances, so several instances fed the same reports count a bar
// once. A bar has BEATS_PER_BAR beats.
class SharedBeat {
 public:
  // Accepts a bar phase report (clamped to 0..1) taken at wall time `now`.
  void report(float barPhase, double now);
  // (bars + phase) * BEATS_PER_BAR.
  double beats() const;
  // The counter with the report that moved it last: a host that repeats the same phase until
  // the next step tells nothing new, so its repeats leave the anchor where it is.
  BeatAnchor anchor() const;
  // Forgets everything (for tests).
  void reset();

 private:
  double position() const { return (static_cast<double>(bars_) + phase_) * BEATS_PER_BAR; }  // mutex held

  mutable std::mutex mutex_;
  bool valid_ = false;
  float phase_ = 0;
  int64_t bars_ = 0;
  double lastWall_ = -1;
  double movedWall_ = -1;   // wall time of the last report that moved the counter
  double stepBeats_ = 0;    // how far that report moved it forward
};

extern SharedBeat g_beat;

// The timing parameters of one instance as the clock reads them, at their defaults unless set.
struct ClockSettings {
  float speedIndex = PARAMS[PARAM_SPEED].defaultValue;  // index into SPEEDS
  float syncMode = PARAMS[PARAM_SYNC].defaultValue;     // 0 host tempo, 1 manual tempo
  float manualBpm = PARAMS[PARAM_MANUAL_BPM].defaultValue;
  float beatOffset = PARAMS[PARAM_BEAT_OFFSET].defaultValue;  // beats
  float freeze = PARAMS[PARAM_FREEZE].defaultValue;           // 0 or 1
  float intensityPercent = PARAMS[PARAM_INTENSITY].defaultValue;
};

// The clock's settings among the stored values of all parameters, indexed by Param.
template <typename Values>
ClockSettings clockSettingsOf(const Values& values) {
  ClockSettings s;
  s.speedIndex = values[PARAM_SPEED];
  s.syncMode = values[PARAM_SYNC];
  s.manualBpm = values[PARAM_MANUAL_BPM];
  s.beatOffset = values[PARAM_BEAT_OFFSET];
  s.freeze = values[PARAM_FREEZE];
  s.intensityPercent = values[PARAM_INTENSITY];
  return s;
}

// Speed factors of the "Speed" option: x1/4, x1/2, x1, x2, x4.
extern const float SPEEDS[5];
static_assert(elementCount(PARAMS[PARAM_SPEED]) == 5, "one speed factor for each \"Speed\" element");

// The factor musical time runs at: the "Speed" element the settings choose (the nearest end
// for an index beyond them).
float speedFactor(const ClockSettings& settings);

// Whether the clock follows the host, given the host's last tempo (0 when it sent none): when
// "Sync" says so and the host sent a tempo.
bool followsHostTempo(const ClockSettings& settings, double hostBpm);
// The tempo the clock counts at, given the host's last tempo (0 when it sent none): the host's
// when "Sync" follows it and it sent one, else "Manual BPM".
double clockTempo(const ClockSettings& settings, double hostBpm);
// The beats played at a position of the counted beats (the host's, or the clock's own):
// "Speed" and "Beat Offset" applied.
double playedBeats(double countedBeats, const ClockSettings& settings);

// Per-instance clock state. SetBeatInfo and the "Restart" setter may run on another thread
// than the frames, so the fields they write are atomics.
struct BeatClock {
  // The small fields come last, where they share one word instead of padding one each.
  double lastFrameWall = -1;  // -1: no frame yet
  double internalBeats = 0;
  double followedBeats = 0;   // the host's beats as played, while it reports
  double runSeconds = 0;
  double restartOrigin = 0;
  double frozenBeats = 0;
  double frozenLocalBeats = 0;
  std::atomic<double> lastBeatWall{-1.0};  // -1: never
  std::atomic<float> hostBpm{0.0f};        // 0: never
  bool following = false;                  // followedBeats holds a position from the last frame
  bool frozenValid = false;                // frozenBeats and frozenLocalBeats hold the frozen position
  std::atomic<bool> restartPending{false};

  // The host reports its tempo and bar phase. Reports with a non-finite value or a tempo not
  // strictly between 1 and 1000 are dropped.
  void setBeatInfo(SharedBeat& shared, float bpm, float barPhase);

  // One frame: advances the clocks and returns the frame's time; dt receives the frame step in
  // seconds (0..0.25).
  TimeCtx step(const SharedBeat& shared, const ClockSettings& settings, double& dt);

 private:
  // The host's beats for a frame at `now`, dt after the last one, at tempo bpm (see step).
  double followHost(const BeatAnchor& anchor, double now, double dt, double bpm);
};

}  // namespace knt
