#include "plugin/beat_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace knt {

namespace {

constexpr int64_t MAX_BARS = int64_t(1) << 40;

// The played beats close a gap to the host's over about this many seconds, never faster than
// twice the tempo and never backwards.
constexpr double CATCH_UP_SECONDS = 0.2;
// A gap wider than this many beats is a jump of the host's own (a seek, a re-seed, a long
// stall): the played beats take it at once.
constexpr double JUMP_BEATS = 1.0;
// The played beats run at most this many seconds' worth ahead of the host's position, so a
// host that holds its phase (a stopped transport) is not run on. Longer than the report
// interval of audio-thread hosts, so their late steps never stop the motion.
constexpr double MAX_LEAD_SECONDS = 0.05;
// A report is fresh, and the host followed, for this many seconds of the clock's time after it
// came. A report that came "later" than now (the host's time went back since: a transport
// restart) is not fresh.
constexpr double FRESH_SECONDS = 1.0;
// When following begins with beats already counted, the count keeps its place and joins the
// host's bar grid (at most half a bar away) at this fraction of the tempo: meanwhile the motion
// plays between half and one and a half times its speed, never still and never backwards, and
// half a bar is made up within one bar (1.9 s at 128 bpm): the speed never changes by more
// than half, and a drop programmed on a bar line is never more than a bar late.
constexpr double JOIN_RATE = 0.5;

}  // namespace

double wallSeconds() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point origin = Clock::now();  // set once, thread-safe
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin);
  return static_cast<double>(ns.count()) / 1e9;
}

SharedBeat g_beat;

const float SPEEDS[5] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

bool followsHostTempo(const ClockSettings& settings, double hostBpm) {
  return settings.syncMode < 0.5f && hostBpm > 1.0;
}

double clockTempo(const ClockSettings& settings, double hostBpm) {
  return followsHostTempo(settings, hostBpm) ? hostBpm : static_cast<double>(settings.manualBpm);
}

float speedFactor(const ClockSettings& settings) {
  constexpr int last = int(sizeof SPEEDS / sizeof SPEEDS[0]) - 1;
  return SPEEDS[std::min(last, std::max(0, static_cast<int>(settings.speedIndex)))];
}

double playedBeats(double countedBeats, const ClockSettings& settings) {
  return static_cast<double>(settings.beatOffset) + static_cast<double>(speedFactor(settings)) * countedBeats;
}

SharedBeat::Position SharedBeat::report(float barPhase, double now) {
  std::lock_guard<std::mutex> lock(mutex_);
  const float p = std::min(1.0f, std::max(0.0f, barPhase));
  if (!valid_ || now - lastWall_ > 30.0) {
    // (Re-)seed without counting a bar.
    valid_ = true;
    phase_ = p;
    ++seeds_;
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
  Position after;
  after.beats = position();
  after.seeds = seeds_;
  return after;
}

double SharedBeat::beats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return position();
}

void SharedBeat::join() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++members_;
}

void SharedBeat::leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (members_ > 0 && --members_ > 0) return;
  valid_ = false;
  phase_ = 0;
  bars_ = 0;
  lastWall_ = -1;
}

BeatClock::~BeatClock() {
  if (SharedBeat* joined = counter.load()) joined->leave();
}

bool BeatClock::setHostTime(double seconds) {
  if (!std::isfinite(seconds)) return false;
  hostTime.store(seconds);
  return true;
}

double BeatClock::now() const {
  const double host = hostTime.load();
  return host == NEVER ? wallSeconds() : host;
}

void BeatClock::setBeatInfo(SharedBeat& shared, float bpm, float barPhase) {
  if (!std::isfinite(barPhase) || !std::isfinite(bpm) || !(bpm > 1.0f && bpm < 1000.0f)) return;
  SharedBeat* none = nullptr;
  if (counter.compare_exchange_strong(none, &shared)) shared.join();
  hostBpm.store(bpm);
  const double time = now();
  const SharedBeat::Position counted = shared.report(barPhase, wallSeconds());
  {
    // A host that repeats the same phase until the next step tells nothing new: only a report
    // that moved the counter (or a new start of it) moves the anchor.
    std::lock_guard<std::mutex> lock(anchorMutex);
    if (counted.seeds != seenSeeds) {
      anchor = BeatAnchor{counted.beats, time, 0.0};
      seenSeeds = counted.seeds;
    } else if (counted.beats != anchor.beats) {
      anchor = BeatAnchor{counted.beats, time, std::max(0.0, counted.beats - anchor.beats)};
    }
  }
  lastBeatTime.store(time);
}

TimeCtx BeatClock::step(const ClockSettings& settings, double& dt) {
  const double now = this->now();
  dt = lastFrameTime == NEVER ? 0.0 : now - lastFrameTime;
  dt = std::min(0.25, std::max(0.0, dt));
  lastFrameTime = now;

  const bool frozen = settings.freeze > 0.5f;
  if (!frozen) runSeconds += dt;
  if (runSeconds > 1e7) runSeconds = 0;

  const double bpmFromHost = hostBpm.load();
  const double reportAge = now - lastBeatTime.load();
  const double bpm = clockTempo(settings, bpmFromHost);
  if (followsHostTempo(settings, bpmFromHost) && reportAge >= 0.0 && reportAge < FRESH_SECONDS) {
    BeatAnchor reported;
    {
      std::lock_guard<std::mutex> lock(anchorMutex);
      reported = anchor;
    }
    countedBeats = followHost(reported, now, dt, bpm);
  } else {
    // No fresh host report: count on from where the count stands, at the last host tempo (or
    // the manual one).
    following = false;
    countedBeats += dt * bpm / 60.0;
    if (countedBeats > 1e9) countedBeats = 0;
  }
  counting = true;
  const double source = countedBeats;

  double beats = playedBeats(source, settings);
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
  t.intensity = intensityFactor(settings.intensityPercent);
  return t;
}

// Hosts report late and coarsely: from an audio thread every ~23 ms, some in quarter-bar steps
// that hold the same phase for a whole beat. The host's position at `now` is taken to have
// moved on at its tempo since the report that last moved the counter, by at most that report's
// step (a host that steps a beat at a time is never run ahead by more than one). The counted
// beats follow that position, moved by the offsets (barOffset, joinOffset): they move at the
// tempo and close the gap to it with a short correction, never running more than
// MAX_LEAD_SECONDS ahead of it; they never go backwards, and a gap wider than JUMP_BEATS is
// taken at once. A host that reports every frame is followed within float rounding.
double BeatClock::followHost(const BeatAnchor& anchor, double now, double dt, double bpm) {
  const double beatsPerSecond = bpm / 60.0;
  const double since = std::max(0.0, now - anchor.time);
  const double host = anchor.beats + std::min(anchor.stepBeats, since * beatsPerSecond);
  const double atTempo = dt * beatsPerSecond;
  if (!following) {
    following = true;
    if (!counting) {
      // Nothing counted yet: the host's count as it stands, so that instances started on one
      // host play in step.
      barOffset = joinOffset = 0;
      return host;
    }
    // Carry on from where the count stands, on the host's bar phase.
    const double from = countedBeats + atTempo;
    barOffset = BEATS_PER_BAR * std::round((from - host) / BEATS_PER_BAR);
    joinOffset = from - (host + barOffset);
    return from;
  }
  const double shrink = JOIN_RATE * atTempo;
  joinOffset = joinOffset > 0 ? std::max(0.0, joinOffset - shrink) : std::min(0.0, joinOffset + shrink);
  const double target = host + barOffset + joinOffset;
  const double gap = target - (countedBeats + atTempo);
  if (std::fabs(gap) > JUMP_BEATS) return target;
  const double correction = gap * std::min(1.0, dt / CATCH_UP_SECONDS);
  const double advance = std::min(2.0 * atTempo, std::max(0.0, atTempo + correction));
  const double furthest = target + MAX_LEAD_SECONDS * beatsPerSecond;
  return std::max(countedBeats, std::min(countedBeats + advance, furthest));
}

}  // namespace knt
