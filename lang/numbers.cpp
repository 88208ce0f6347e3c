// Where numbers land: periods, magnitudes, counts, speeds, delays and durations.
#include <algorithm>
#include <cmath>

#include "lang/parse_state.h"
#include "motion/meter.h"

namespace knt {

// std::clamp alone would pass NaN through, because every comparison with NaN is false. Testing for
// it first turns a NaN reading into the lower bound.
double clampNum(double v, double lo, double hi) {
  if (std::isnan(v)) return lo;
  return std::clamp(v, lo, hi);
}

namespace {

// Clamps before truncating, so a count always lands in 1..64. For example, 2.7 gives 2, while 0
// and NaN give 1.
int countOf(double v) { return static_cast<int>(std::trunc(clampNum(v, 1, 64))); }

bool zoomLike(Kind k) { return k == Kind::Zoom || k == Kind::Dolly; }
bool panLike(Kind k) { return k == Kind::Pan || k == Kind::Scroll; }

// One number onto one op, by its unit; the first row whose condition holds applies.
void applyUnitTable(Op& op, Unit unit, double v, bool rateNum) {
  // With no unit, the op's kind decides the meaning: degrees first, then a count, then a zoom-like
  // value, then a pan-like one. A kind that takes none of these is left untouched.
  switch (unit) {
    case Unit::None:
      if (acceptsDeg(op.kind)) {
        op.value = static_cast<float>(v);
        op.valueUnit = Unit::Deg;
      } else if (acceptsCount(op.kind)) {
        op.count = countOf(v);
      } else if (zoomLike(op.kind)) {
        // Small numbers are scale factors ("zoom 2"), larger ones percentages ("zoom 150").
        op.value = static_cast<float>(v);
        // 10 itself still counts as a factor. So "zoom 10" means ten times, while "zoom 11" means
        // 11 percent.
        op.valueUnit = v <= 10 ? Unit::Factor : Unit::Pct;
      } else if (panLike(op.kind)) {
        op.value = static_cast<float>(v);
        op.valueUnit = Unit::Pct;
      }
      break;
    case Unit::Factor:
      // A factor said of speed sets the rate, within the stated-rate limits. Otherwise it scales
      // the existing strength: factor 2 on an amount of 0.5 gives 1, and the factor is capped at
      // 4.
      if (rateNum) {
        op.rate = static_cast<float>(clampNum(v, MIN_STATED_RATE, MAX_STATED_RATE));
      } else if (zoomLike(op.kind)) {
        op.value = static_cast<float>(v);
        op.valueUnit = Unit::Factor;
      } else {
        op.amount *= static_cast<float>(clampNum(v, 0, 4));
      }
      break;
    case Unit::Pct:
      if (rateNum) {
        // Percent readings of speed become a fraction first: 150 becomes a rate of 1.5 before
        // clamping.
        op.rate = static_cast<float>(clampNum(v / 100, MIN_STATED_RATE, MAX_STATED_RATE));
      } else if (zoomLike(op.kind) || panLike(op.kind)) {
        op.value = static_cast<float>(v);
        op.valueUnit = Unit::Pct;
      } else {
        // Unlike a factor, a percentage replaces the strength outright: 50 gives 0.5.
        op.amount = static_cast<float>(clampNum(v / 100, 0, 4));
      }
      break;
    case Unit::Deg:
    case Unit::Turns:
      op.value = static_cast<float>(v);
      op.valueUnit = unit;
      break;
    case Unit::Count:
      op.count = countOf(v);
      break;
    case Unit::Beats:
    case Unit::Seconds:
      break;  // durations and periods, handled by their own rules
  }
}

// Beat-locks the targets with a period: `seconds` when the number counts seconds, else
// `beats`. A period replaces any rhythm mask.
void setPeriod(ParseState& state, const std::vector<int>& targets, double v, bool seconds,
               double beats) {
  std::vector<Op>& ops = state.step().ops;
  for (int t : targets) {
    // Targets come from item op indices, so any index outside the step's ops is skipped rather
    // than trusted.
    if (t < 0 || static_cast<size_t>(t) >= ops.size()) continue;
    Op& op = ops[t];
    op.sync = true;
    op.mask = 0;
    // A zero or negative number still beat-locks the op and drops its mask, but it keeps whatever
    // period the op already had.
    if (v > 0) {
      if (seconds) {
        op.periodSeconds = static_cast<float>(v);
        op.periodBeats = 0;
      } else {
        op.periodBeats = static_cast<float>(beats);
      }
    }
  }
}

// The first duration of a step fixes its length; every duration sets its clause's ops' own.
void durationRule(ParseState& state, const Clause& clause, size_t d) {
  const Item& n = clause[d];
  setStepDuration(state, n.unit, n.num);
  // The negated test also stops on NaN. The step duration above has already been offered either
  // way.
  if (!(n.num > 0)) return;
  std::vector<Op>& ops = state.step().ops;
  for (int t : clauseTargets(clause, d)) {
    if (t < 0 || static_cast<size_t>(t) >= ops.size()) continue;
    // applyClauseNumber calls this only for beat and second counts, so every other case here is
    // seconds.
    if (n.unit == Unit::Beats)
      ops[t].durBeats = static_cast<float>(n.num);
    else
      ops[t].durSeconds = static_cast<float>(n.num);
  }
}

}  // namespace

bool isPeriodNumber(const Item& item) {
  if (item.cls != Cat::Num) return false;
  // "every 2" is a period, and so is a bare "1/8". A beat count of 0.5 without a preposition is
  // one too, but "2 beats" is a duration.
  if (item.prep == Prep::Every) return true;
  if (item.unit == Unit::None && item.ratio) return true;
  return item.unit == Unit::Beats && item.prep == Prep::None && item.num > 0 && item.num < 1;
}

void setStepDuration(ParseState& state, Unit unit, double v) {
  // Only the first duration of a step counts. Once either field is nonzero, later ones are
  // ignored, and a zero value leaves the step unset.
  if (state.stepBeats != 0 || state.stepSeconds != 0) return;
  if (unit == Unit::Beats) {
    state.stepBeats = v;
    state.stepSeconds = 0;
  } else if (unit == Unit::Seconds) {
    state.stepSeconds = v;
    state.stepBeats = 0;
  }
}

void applyClauseNumber(ParseState& state, const Clause& clause, size_t d) {
  const Item& n = clause[d];
  const double v = n.num;
  std::vector<Op>& ops = state.step().ops;

  if (n.prep == Prep::Every) {  // "every 2 beats", "mỗi 3 giây", "every 1/8"
    // A fraction without a beat unit is a share of a bar: "every 1/8" gives BEATS_PER_BAR × 0.125
    // beats. A seconds count passes through as v, and setPeriod reads it as seconds.
    const double beats = n.unit == Unit::Beats ? v : (n.ratio ? BEATS_PER_BAR * v : v);
    const std::vector<int> onBeat =
        n.unit == Unit::Beats && beats > BEATS_PER_BAR ? beatIndexTargets(clause, d) : std::vector<int>{};
    if (!onBeat.empty()) {  // "beat 1 every 8 bars": a count of bars starts from the first
      for (int t : onBeat)
        if (t >= 0 && static_cast<size_t>(t) < ops.size()) periodOnBeat(ops[t], beats, false);
      return;
    }
    setPeriod(state, syncTargets(clause, d), v, n.unit == Unit::Seconds, beats);
    return;
  }
  if (n.unit == Unit::None && n.ratio) {  // a note value: 1/4 is one beat
    setPeriod(state, syncTargets(clause, d), v, false, BEATS_PER_BAR * v);
    return;
  }
  switch (n.unit) {
    case Unit::Deg:
    case Unit::Turns:
    case Unit::Count: {
      bool (*accepts)(Kind) = n.unit == Unit::Deg     ? acceptsDeg
                              : n.unit == Unit::Turns ? acceptsTurns
                                                      : acceptsCount;
      int t = nearestAction(clause, d, ops, accepts);
      // If no nearby action takes the unit, the closest action of any kind gets the number. For
      // degrees, turns and counts, applyUnitTable writes it whatever the kind.
      if (t < 0) t = nearestAction(clause, d, ops);
      if (t >= 0) applyUnitTable(ops[t], n.unit, v, n.rateNum);
      return;
    }
    case Unit::Beats:
      // "after 2 beats" delays the clause's actions. A seconds count after "after" is ignored.
      if (n.prep == Prep::After) {
        for (int t : clauseTargets(clause, d))
          if (t >= 0 && static_cast<size_t>(t) < ops.size())
            ops[t].delayBeats = static_cast<float>(v);
      } else if (n.prep == Prep::None && v > 0 && v < 1) {  // half a beat
        setPeriod(state, syncTargets(clause, d), v, false, v);
      } else {
        durationRule(state, clause, d);
      }
      return;
    case Unit::Seconds:
      if (n.prep != Prep::After) durationRule(state, clause, d);
      return;
    // This branch covers no unit, factors and percentages, and reaches the nearest action of any
    // kind.
    default: {
      const int t = nearestAction(clause, d, ops);
      if (t >= 0) applyUnitTable(ops[t], n.unit, v, n.rateNum);
      return;
    }
  }
}

void applyStepNumber(Op& op, const Item& n) {
  const float v = static_cast<float>(n.num);
  // Across a whole step, only periods and beat durations reach the ops; other numbers change
  // nothing here.
  if (n.prep == Prep::Every || (n.unit == Unit::None && n.ratio)) {
    op.sync = true;
    if (n.unit == Unit::Beats)
      op.periodBeats = v;
    else if (n.unit == Unit::Seconds)
      op.periodSeconds = v;
    else
      op.periodBeats = n.ratio ? BEATS_PER_BAR * v : v;
  } else if (n.unit == Unit::Beats) {
    op.durBeats = v;
  }
}

}  // namespace knt
