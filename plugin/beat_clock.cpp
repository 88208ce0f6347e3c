#include "plugin/beat_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace knt {

namespace {

std::atomic<double (*)()> g_virtualClock{nullptr};

double steadySeconds() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point origin = Clock::now();  // set once, thread-safe
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin);
  return static_cast<double>(ns.count()) / 1e9;
}

constexpr int64_t MAX_BARS = int64_t(1) << 40;

}  // namespace

double wallSeconds() {
  double (*clock)() = g_virtualClock.load(std::memory_order_acquire);
  return clock ? clock() : steadySeconds();
}

void setVirtualClock(double (*clock)()) { g_virtualClock.store(clock, std::memory_order_release); }

SharedBeat g_beat;

const float SPEEDS[5] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

void SharedBeat::report(float barPhase, double now) {
  std::lock_guard<std::mutex> lock(mutex_);
  const float p = std::min(1.0f, std::max(0.0f, barPhase));
  if (!valid_ || now - lastWall_ > 30.0) {
    // (Re-)seed without counting a bar.
    valid_ = true;
    phase_ = p;
  } else {
    const float d = p - phase_;
    if (d < -0.5f) {
      ++bars_;  // the bar wrapped
      phase_ = p;
    } else if (d <= 0.5f) {
      phase_ = p;
    }
    // d > 0.5: a backward jump over the bar line; the report is ignored.
  }
  lastWall_ = now;
  if (bars_ > MAX_BARS) bars_ = 0;
}

double SharedBeat::beats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return (static_cast<double>(bars_) + phase_) * 4.0;
}

void SharedBeat::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  valid_ = false;
  phase_ = 0;
  bars_ = 0;
  lastWall_ = -1;
}

void BeatClock::setBeatInfo(SharedBeat& shared, float bpm, float barPhase) {
  if (!std::isfinite(barPhase) || !std::isfinite(bpm) || !(bpm > 1.0f && bpm < 1000.0f)) return;
  hostBpm.store(bpm);
  shared.report(barPhase, wallSeconds());
  lastBeatWall.store(wallSeconds());
}

TimeCtx BeatClock::step(const SharedBeat& shared, const ClockSettings& settings, double& dt) {
  const double now = wallSeconds();
  dt = lastFrameWall < 0 ? 0.0 : now - lastFrameWall;
  dt = std::min(0.25, std::max(0.0, dt));
  lastFrameWall = now;

  const bool frozen = settings.freeze > 0.5f;
  if (!frozen) runSeconds += dt;
  if (runSeconds > 1e7) runSeconds = 0;

  const double bpmFromHost = hostBpm.load();
  const double lastReport = lastBeatWall.load();
  const bool hostTempo = settings.syncMode < 0.5f && bpmFromHost > 1.0;
  double source, bpm;
  if (hostTempo && lastReport >= 0 && now - lastReport < 1.0) {
    source = shared.beats();
    bpm = bpmFromHost;
  } else {
    // No fresh host report: keep counting at the last host tempo (or the manual one).
    bpm = hostTempo ? bpmFromHost : static_cast<double>(settings.manualBpm);
    internalBeats += dt * bpm / 60.0;
    if (internalBeats > 1e9) internalBeats = 0;
    source = internalBeats;
  }

  const int k = std::min(4, std::max(0, static_cast<int>(settings.speedIndex)));
  double beats = static_cast<double>(settings.beatOffset) + static_cast<double>(SPEEDS[k]) * source;
  if (restartPending.exchange(false)) restartOrigin = std::round(beats);
  double localBeats = beats - restartOrigin;

  if (frozen) {
    if (frozenValid) {
      beats = frozenBeats;
      localBeats = frozenLocalBeats;
    } else {
      frozenBeats = beats;
      frozenLocalBeats = localBeats;
      frozenValid = true;
    }
  } else {
    frozenValid = false;
  }

  TimeCtx t;
  t.beats = beats;
  t.localBeats = localBeats;
  t.seconds = runSeconds;
  t.bpm = bpm;
  t.intensity = settings.intensityPercent / 100.0f;
  return t;
}

}  // namespace knt
