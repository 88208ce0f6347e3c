// Musical time for the plug-in: the clock an instance runs on (the host's time when the host
// sends one, else a monotonic wall clock), the bar counter shared by every instance in the
// process, and the per-frame clock step that turns the host's tempo and bar phase (or a manual
// tempo) and the timing parameters into the TimeCtx of one frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

#include "motion/meter.h"
#include "motion/timeline.h"
#include "plugin/params.h"

namespace knt {

// Seconds since the first call, from the monotonic steady clock.
double wallSeconds();

// A time that never came: no frame yet, no report yet, no time from the host yet. Any real
// time minus NEVER is +infinity, so "less than a second ago" is false for it.
constexpr double NEVER = -std::numeric_limits<double>::infinity();

// Bar counter shared by all instances, so several instances fed the same reports count a bar
// once. A bar has BEATS_PER_BAR beats. Its silence rule runs on the wall clock, whatever time
// the hosts send: it is about reports that stopped coming.
class SharedBeat {
 public:
  // Where the counter stands after a report.
  struct Position {
    double beats = 0;    // (bars + phase) * BEATS_PER_BAR
    uint64_t seeds = 0;  // how often the counter was (re-)seeded: a new value means a new start
  };

  // Accepts a bar phase report (clamped to 0..1) taken at wall time `now`.
  Position report(float barPhase, double now);
  // (bars + phase) * BEATS_PER_BAR.
  double beats() const;
  // An instance that reports joins the counter once and leaves it when it goes. When the last
  // one leaves the counter starts afresh at bar 0, as for a host that has just started.
  void join();
  void leave();

 private:
  double position() const { return (static_cast<double>(bars_) + phase_) * BEATS_PER_BAR; }  // mutex held

  mutable std::mutex mutex_;
  bool valid_ = false;
  float phase_ = 0;
  int64_t bars_ = 0;
  double lastWall_ = -1;
  uint64_t seeds_ = 0;
  uint32_t members_ = 0;  // instances that joined and have not left
};

// Where the bar counter stood after the last report that moved it, as one instance saw it,
// and what is known of its motion from there.
struct BeatAnchor {
  double beats = 0;      // (bars + phase) * BEATS_PER_BAR
  double time = NEVER;   // the instance's clock at that report
  double stepBeats = 0;  // how far that report moved the counter forward; 0 after a (re-)seed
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

// Per-instance clock state. The clock runs on the host's time from the first SET_TIME on, and on
// wallSeconds() until then. SET_TIME, SetBeatInfo and the "Restart" setter may run on another
// thread than the frames, so the fields they write are atomics or guarded by anchorMutex.
class BeatClock {
 public:
  BeatClock() = default;
  ~BeatClock();  // leaves the bar counter it joined
  BeatClock(const BeatClock&) = delete;
  BeatClock& operator=(const BeatClock&) = delete;

  // The host's time in seconds: from now on the clock's time. False for a time that is not
  // finite, which changes nothing. A time that goes back or leaps is taken as it comes: the
  // frame step is bounded (see step), so it reads as a restart or a stall, never as a long run.
  bool setHostTime(double seconds);
  // The clock's time now: the host's last time once it sent one, else wallSeconds().
  double now() const;

  // The host reports its tempo and bar phase, at the clock's present time. Reports with a
  // non-finite value or a tempo not strictly between 1 and 1000 are dropped.
  void setBeatInfo(SharedBeat& shared, float bpm, float barPhase);

  // One frame: advances the clocks and returns the frame's time; dt receives the frame step in
  // seconds (0..0.25; 0 on the first frame and when the time went back).
  TimeCtx step(const ClockSettings& settings, double& dt);
  // The next frame is taken as a first one, without a time step (after GL (re)initialisation).
  void forgetLastFrame() { lastFrameTime = NEVER; }

  std::atomic<float> hostBpm{0.0f};  // the host's last accepted tempo; 0: never
  std::atomic<double> lastBeatTime{NEVER};  // the clock's time at the host's last accepted report
  std::atomic<bool> restartPending{false};

 private:
  // The counted beats for a frame at `now`, dt after the last one, following the host at tempo
  // bpm (see step).
  double followHost(const BeatAnchor& anchor, double now, double dt, double bpm);

  // Frame state, touched by step alone. The small fields come last, where they share one word
  // instead of padding one each.
  double lastFrameTime = NEVER;
  // The beats counted up to the last frame, whichever clock counted them: the host's while it
  // is followed, else the instance's own, which counts on from there at the clock's tempo. A
  // switch of source therefore never moves the count back.
  double countedBeats = 0;
  // While the host is followed, the counted beats are the host's plus barOffset (whole bars:
  // the host's bar phase is kept) plus joinOffset, the distance left from where the count stood
  // when following began, which shrinks to 0 at a bounded rate.
  double barOffset = 0;
  double joinOffset = 0;
  double runSeconds = 0;
  double restartOrigin = 0;
  double frozenBeats = 0;
  double frozenLocalBeats = 0;
  bool counting = false;      // a frame has counted beats: following joins the count from there
  bool following = false;     // countedBeats followed the host on the last frame
  bool frozenValid = false;   // frozenBeats and frozenLocalBeats hold the frozen position

  std::atomic<double> hostTime{NEVER};  // NEVER until the host sends its time
  std::atomic<SharedBeat*> counter{nullptr};  // the bar counter joined by the first report

  std::mutex anchorMutex;  // guards anchor and seenSeeds; never held with another lock
  BeatAnchor anchor;
  uint64_t seenSeeds = 0;  // the counter's seeds at the last report
};

}  // namespace knt
