// Ops from action words, and how every modifier word reaches the ops it means.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "lang/parse_state.h"
#include "motion/meter.h"

namespace knt {

size_t ParseState::opCount() const {
  size_t n = 0;
  for (const Step& s : program.steps) n += s.ops.size();
  return n;
}

const Spec& phraseOf(const Item& item) {
  static const Spec NO_SETTINGS;
  return item.spec ? *item.spec : NO_SETTINGS;
}

bool validAction(const Item& item) {
  return item.cls == Cat::Act && !item.negated && item.op >= 0;
}

namespace {

bool knownKind(Kind k) { return static_cast<unsigned>(k) < KIND_COUNT; }

// The strength factor of an action word said again right after itself: that of "more" (the
// listed "rel:1.35"), so that three in a row ("bounce bounce bounce", a prompt of the blind
// corpus) read as clearly strong.
constexpr float REPEAT_STRENGTH = 1.35f;

int16_t sourceToken(int32_t tok) {
  return static_cast<int16_t>(std::clamp<int32_t>(tok, -1, INT16_MAX));
}

void copyColor(Op& op, const Spec& spec) {
  op.hasColor = true;
  std::copy(spec.color, spec.color + 3, op.color);
}

// Beat sync, period and rhythm mask of a phrase. A period and a mask exclude each other. A
// negated beat word takes plain beat sync off; a rhythm of its own (a mask) stays.
void applySyncSettings(Op& op, const Spec& spec) {
  if (spec.unsync && op.mask == 0) {
    op.sync = false;
    op.periodBeats = 0;
  }
  if (spec.sync) op.sync = true;
  if (spec.per > 0) {
    op.periodBeats = spec.per;
    op.mask = 0;
    op.sync = true;
  }
  if (spec.mask != 0) {
    op.mask = spec.mask;
    op.periodBeats = 0;
    op.sync = true;
  }
}

// Curve, mode, build, flags and axis of a phrase.
void applyShapeAndFlags(Op& op, const Spec& spec) {
  if (spec.shape != Shape::None) op.shape = spec.shape;
  if (spec.mode != Mode::None) op.mode = spec.mode;
  if (spec.build != 0) op.build = spec.build;
  if (spec.random) op.random = true;
  if (spec.cont) op.continuous = true;
  if (spec.pingPong) op.pingPong = true;
  if (spec.axis != Axis::None) op.axis = spec.axis;
}

// Strength, speed, then curve, mode, build, flags and axis of a phrase (no boost).
void applyBasics(Op& op, const Spec& spec) {
  if (spec.str != 0) op.amount = spec.str;
  if (spec.rel != 0) op.amount *= spec.rel;
  if (spec.rate != 0) op.rate = spec.rate;
  if (spec.relRate != 0) op.rate *= spec.relRate;
  applyShapeAndFlags(op, spec);
}

bool isSyncItem(const Item& item) {
  if (item.cls == Cat::BeatIdx) return true;
  if (item.cls == Cat::Num) return isPeriodNumber(item);
  if (item.cls != Cat::Mod) return false;
  const Spec& s = phraseOf(item);
  return s.sync || s.per > 0 || s.mask != 0;
}

bool isBoost(const Item& item) { return item.cls == Cat::Mod && phraseOf(item).boost; }

// An intensifier ("rất", "very") right before the modifier, or else right after it.
bool boosted(const Clause& clause, size_t d) {
  const int32_t tok = clause[d].tok;
  if (d > 0 && isBoost(clause[d - 1]) && clause[d - 1].tok == tok - 1) return true;
  if (d + 1 < clause.size() && isBoost(clause[d + 1]) && clause[d + 1].tok == tok + 1) return true;
  return false;
}

// A boosted value moves away from 1: weak values get weaker, strong ones stronger.
float boostValue(float v) { return v < 1 ? v * v : v * std::sqrt(v); }

void addUnique(std::vector<int>& list, int op) {
  if (std::find(list.begin(), list.end(), op) == list.end()) list.push_back(op);
}

// Op indices of the valid actions with item index in [from, to).
std::vector<int> actionsIn(const Clause& clause, size_t from, size_t to) {
  std::vector<int> ops;
  for (size_t i = from; i < to && i < clause.size(); ++i)
    if (validAction(clause[i])) addUnique(ops, clause[i].op);
  return ops;
}

Op* opAt(std::vector<Op>& ops, int index) {
  return index >= 0 && static_cast<size_t>(index) < ops.size() ? &ops[index] : nullptr;
}

// The op a modifier reaches: the action it leads ("gentle sway"), else the nearest action.
int targetAction(const Clause& clause, size_t d, const std::vector<Op>& ops,
                 bool (*accepts)(Kind) = nullptr) {
  if (clause[d].leads) {
    for (size_t k = d + 1; k < clause.size(); ++k) {
      if (clause[k].cls != Cat::Act) continue;
      const Item& act = clause[k];
      if (validAction(act) && static_cast<size_t>(act.op) < ops.size() &&
          (accepts == nullptr || accepts(ops[act.op].kind)))
        return act.op;
      break;
    }
  }
  return nearestAction(clause, d, ops, accepts);
}

// The modifier parts of one Mod or BeatIdx item of a clause with actions, in order.
void attachModifier(ParseState& state, const Clause& clause, size_t d) {
  const Item& item = clause[d];
  const Spec& s = phraseOf(item);
  std::vector<Op>& ops = state.step().ops;

  // Beats left out ("every beat except beat 3") take from the rhythm of the clause's actions,
  // even where another beat word stands between.
  if (item.cls == Cat::BeatIdx && item.negated) {
    for (int t : clauseTargets(clause, d))
      if (Op* op = opAt(ops, t)) applySyncPart(*op, item);
  } else if (s.per > BEATS_PER_BAR && !beatIndexTargets(clause, d).empty()) {
    // "on the last beat of every 4th bar": the listed bar periods are ordinals, counting to
    // the period's last bar.
    for (int t : beatIndexTargets(clause, d))
      if (Op* op = opAt(ops, t)) periodOnBeat(*op, s.per, true);
  } else if (item.cls == Cat::BeatIdx || s.sync || s.unsync || s.per > 0 || s.mask != 0) {
    for (int t : syncTargets(clause, d))
      if (Op* op = opAt(ops, t)) applySyncPart(*op, item);
  }

  if (s.build != 0 || s.random)
    for (int t : clauseTargets(clause, d))
      if (Op* op = opAt(ops, t)) {
        if (s.build != 0) op->build = s.build;
        if (s.random) op->random = true;
      }

  const bool nearest = s.str != 0 || s.rel != 0 || s.rate != 0 || s.relRate != 0 ||
                       s.shape != Shape::None || s.mode != Mode::None || s.cont || s.pingPong ||
                       s.axis != Axis::None;
  if (nearest) {
    if (Op* op = opAt(ops, targetAction(clause, d, ops))) {
      const bool boost = boosted(clause, d);
      if (s.str != 0) op->amount = boost ? boostValue(s.str) : s.str;
      if (s.rel != 0) op->amount *= s.rel;
      if (s.rate != 0) op->rate = boost ? boostValue(s.rate) : s.rate;
      if (s.relRate != 0) op->rate *= s.relRate;
      applyShapeAndFlags(*op, s);
    }
  }

  if (s.hasDir || s.rot != 0 || s.sign != 0 || s.center || s.corner) {
    bool (*accepts)(Kind) = s.rot != 0                  ? acceptsRot
                            : (s.hasDir || s.sign == 0) ? acceptsDir
                                                        : acceptsSign;
    if (Op* op = opAt(ops, targetAction(clause, d, ops, accepts)))
      applyDirection(*op, s);
    else if (s.sign != 0 && !s.hasDir)
      if (Op* any = opAt(ops, nearestAction(clause, d, ops))) applyDirection(*any, s);
  }

  if (s.hasColor) {
    if (Op* op = opAt(ops, targetAction(clause, d, ops, takesColor)))
      copyColor(*op, s);
    else if (state.opCount() < MAX_OPS)
      addTint(state, item);
  }

  if (s.sync) state.syncSeen = true;
}

}  // namespace

void applyDirection(Op& op, const Spec& spec) {
  if (spec.rot != 0) op.sign = spec.rot;
  if (spec.sign != 0 && acceptsSign(op.kind)) op.sign = spec.sign;
  if (spec.axis != Axis::None) op.axis = spec.axis;
  if (op.kind == Kind::Zoom && spec.center) {
    op.hasCenter = true;
    op.centerX = op.centerY = 0;
  }
  if (spec.hasDir) {
    if (op.kind == Kind::Rotate || op.kind == Kind::Spin) {
      // Right means clockwise, left counter-clockwise.
      if (spec.dirX != 0) op.sign = spec.dirX > 0 ? -1 : 1;
      return;
    }
    if (op.kind == Kind::Zoom) {
      // The zoom points at that side or corner.
      const float f = spec.corner ? 0.38f : 0.30f;
      op.hasCenter = true;
      if (spec.dirX != 0) op.centerX = f * spec.dirX;
      if (spec.dirY != 0) op.centerY = f * spec.dirY;
    } else {
      const bool panLike = op.kind == Kind::Pan || op.kind == Kind::Scroll;
      if (spec.dirX != 0) op.dirX = spec.dirX;
      if (spec.dirY != 0) op.dirY = spec.dirY;
      if (spec.dirX != 0 && spec.dirY == 0 && !panLike && op.axis == Axis::None)
        op.axis = Axis::Horizontal;
      if (spec.dirY != 0 && spec.dirX == 0) {
        if (panLike) return;
        if (op.axis == Axis::None) op.axis = Axis::Vertical;
      }
    }
  }
  if (spec.corner && op.kind == Kind::Zoom && op.hasCenter) {
    if (op.centerX != 0) op.centerX = op.centerX > 0 ? 0.38f : -0.38f;
    if (op.centerY != 0) op.centerY = op.centerY > 0 ? 0.38f : -0.38f;
  }
}

void applyMod(Op& op, const Spec& spec) {
  applyBasics(op, spec);
  if (spec.hasColor && takesColor(op.kind)) copyColor(op, spec);
  applyDirection(op, spec);
  applySyncSettings(op, spec);
}

void applySyncPart(Op& op, const Item& item) {
  applySyncSettings(op, phraseOf(item));
  if (item.cls == Cat::BeatIdx && item.mask != 0) {
    // Beats left out are taken from the op's rhythm, every beat when it has none; leaving
    // out every beat it has changes nothing.
    constexpr uint16_t EVERY_BEAT = beatBit(1) | beatBit(2) | beatBit(3) | beatBit(4);
    const uint16_t mask = item.negated ? (op.mask != 0 ? op.mask : EVERY_BEAT) & ~item.mask : item.mask;
    if (mask == 0) return;
    op.mask = mask;
    op.periodBeats = 0;
    op.sync = true;
  }
}

int nearestAction(const Clause& clause, size_t d, const std::vector<Op>& ops,
                  bool (*accepts)(Kind)) {
  const int64_t at = clause[d].tok;
  auto qualifies = [&](const Item& it) {
    if (!validAction(it) || static_cast<size_t>(it.op) >= ops.size()) return false;
    return accepts == nullptr || accepts(ops[it.op].kind);
  };
  // Closest action at or before the modifier; ties go to the earlier item.
  int best = -1;
  int64_t bestDist = 0;
  for (const Item& it : clause) {
    if (!qualifies(it) || it.tok > at) continue;
    const int64_t dist = at - it.tok;
    if (best < 0 || dist < bestDist) best = it.op, bestDist = dist;
  }
  if (best >= 0) return best;
  // Else the closest one after it.
  for (const Item& it : clause) {
    if (!qualifies(it) || it.tok < at) continue;
    const int64_t dist = it.tok - at;
    if (best < 0 || dist < bestDist) best = it.op, bestDist = dist;
  }
  return best;
}

std::vector<int> clauseTargets(const Clause& clause, size_t d) {
  std::vector<int> ops = actionsIn(clause, 0, d);
  if (ops.empty()) ops = actionsIn(clause, d + 1, clause.size());
  return ops;
}

std::vector<int> beatIndexTargets(const Clause& clause, size_t d) {
  if (!syncTargets(clause, d).empty()) return {};
  for (size_t i = d; i-- > 0;) {
    if (validAction(clause[i])) return {};
    if (!isSyncItem(clause[i])) continue;
    const Item& beat = clause[i];
    const bool beatIndex = beat.cls == Cat::BeatIdx ? !beat.negated && beat.mask != 0
                                                    : beat.cls == Cat::Mod && phraseOf(beat).mask != 0;
    return beatIndex ? syncTargets(clause, i) : std::vector<int>{};
  }
  return {};
}

void periodOnBeat(Op& op, double beats, bool lastBar) {
  const uint16_t mask = op.mask;
  if (mask != 0 && (mask & (mask - 1)) == 0) {  // a single beat: the period starts there
    int sixteenth = 0;
    while ((mask >> sixteenth) != 1) ++sixteenth;
    op.delayBeats = static_cast<float>(sixteenth / 4.0 + (lastBar ? beats - BEATS_PER_BAR : 0.0));
  }
  op.periodBeats = static_cast<float>(beats);
  op.mask = 0;
  op.sync = true;
}

std::vector<int> syncTargets(const Clause& clause, size_t d) {
  size_t from = 0;
  for (size_t i = d; i-- > 0;)
    if (isSyncItem(clause[i])) {
      from = i + 1;
      break;
    }
  size_t to = clause.size();
  for (size_t i = d + 1; i < clause.size(); ++i)
    if (isSyncItem(clause[i])) {
      to = i;
      break;
    }
  std::vector<int> ops = actionsIn(clause, from, d);
  if (ops.empty()) ops = actionsIn(clause, d + 1, to);
  return ops;
}

void createOps(ParseState& state, Clause& clause) {
  int last = -1;                   // the clause's last op
  const Item* previous = nullptr;  // the clause's previous action word
  for (Item& item : clause) {
    if (item.cls != Cat::Act) continue;
    const Item* before = previous;
    previous = &item;
    if (item.negated) continue;
    const Spec& s = phraseOf(item);
    std::vector<Op>& ops = state.step().ops;
    if (item.pulse) {
      // The pulse of the action before it: that action's op, when it made one, beats.
      if (before != nullptr && validAction(*before)) {
        applyMod(ops[before->op], s);
        item.op = before->op;
      }
      continue;
    }
    if (state.opCount() >= MAX_OPS) return;
    if (!knownKind(s.kind)) continue;
    if (last >= 0 && ops[last].kind == s.kind) {
      // A repeated kind with no other action between: one op, the later phrase wins. The same
      // word said again right away ("bounce bounce bounce") insists: each repetition makes it
      // stronger, as "more" does.
      applyMod(ops[last], s);
      if (before != nullptr && before->spec == item.spec && before->op == last &&
          item.tok == before->tok + static_cast<int32_t>(1))
        ops[last].amount *= REPEAT_STRENGTH;
      item.op = last;
      continue;
    }
    Op op;
    op.kind = s.kind;
    op.srcTok = sourceToken(item.tok);
    applyMod(op, s);
    // An action's own sign, direction and colour hold whatever its kind.
    if (s.sign != 0 && !acceptsSign(op.kind)) op.sign = s.sign;
    if (s.hasDir) {
      op.dirX = s.dirX;
      op.dirY = s.dirY;
    }
    if (s.hasColor) copyColor(op, s);
    ops.push_back(op);
    item.op = last = static_cast<int>(ops.size()) - 1;
  }
}

void attachClauseItems(ParseState& state, const Clause& clause) {
  for (size_t d = 0; d < clause.size(); ++d) {
    const Item& item = clause[d];
    if (item.cls == Cat::Num)
      applyClauseNumber(state, clause, d);
    else if (item.cls == Cat::Edge)
      state.program.edge = phraseOf(item).edge;
    else if (item.cls == Cat::Mod || item.cls == Cat::BeatIdx)
      attachModifier(state, clause, d);
  }
}

void applyStepWide(ParseState& state, const Item& item) {
  const Spec& s = phraseOf(item);
  for (Op& op : state.step().ops) {
    if (item.cls == Cat::Num) {
      applyStepNumber(op, item);
    } else if (item.cls == Cat::BeatIdx || item.cls == Cat::Act) {
      // A negated action word reaches the step with its beat only.
      applySyncPart(op, item);
    } else {
      applySyncPart(op, item);
      applyBasics(op, s);
      if (s.hasDir || s.rot != 0 || s.sign != 0) applyDirection(op, s);
    }
  }
}

void applyProgramWide(Program& program, const Item& item) {
  // Numbers carry no settings of their own here.
  if (item.cls == Cat::Num || (item.spec == nullptr && item.cls != Cat::BeatIdx)) return;
  const bool beatIndex = item.cls == Cat::BeatIdx || item.cls == Cat::Act;
  for (Step& step : program.steps)
    for (Op& op : step.ops) {
      applySyncPart(op, item);
      if (!beatIndex) applyBasics(op, phraseOf(item));
    }
}

void addTint(ParseState& state, const Item& item) {
  Op op;
  op.kind = Kind::Tint;
  op.srcTok = sourceToken(item.tok);
  copyColor(op, phraseOf(item));
  state.step().ops.push_back(op);
}

}  // namespace knt
