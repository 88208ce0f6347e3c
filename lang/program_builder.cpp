// The structure of a prompt: items are normalised, split into steps and clauses, turned into
// ops with their modifiers, and the program is finished and clamped.
#include "lang/program_builder.h"

#include <algorithm>
#include <cmath>

#include "lang/parse_state.h"
#include "motion/meter.h"

namespace knt {

namespace {

Spec makeSyncSpec() {
  Spec s;
  s.cat = Cat::Mod;
  s.sync = true;
  return s;
}

// What "on beat" means when no beat numbers follow it: plain beat sync. Built on first use,
// so that it is ready even for a compilation made during static initialisation.
const Spec& syncSpec() {
  static const Spec SYNC_SPEC = makeSyncSpec();
  return SYNC_SPEC;
}

// A beat index that has only its beat numbers to give ("trên 1 và 3" says nothing about up).
const Spec& beatIndexSpec() {
  static const Spec BEAT_INDEX_SPEC = [] {
    Spec s;
    s.cat = Cat::BeatIdx;
    return s;
  }();
  return BEAT_INDEX_SPEC;
}

// What a negated strength word means ("not too hard", "đừng mạnh quá"): a soft strength.
const Spec& notStrongSpec() {
  static const Spec NOT_STRONG = [] {
    Spec s;
    s.cat = Cat::Mod;
    s.str = 0.6f;
    return s;
  }();
  return NOT_STRONG;
}

// What a negated beat word means ("not on the beat", "k theo beat"): plain beat sync comes off.
const Spec& unsyncSpec() {
  static const Spec UNSYNC = [] {
    Spec s;
    s.cat = Cat::Mod;
    s.unsync = true;
    return s;
  }();
  return UNSYNC;
}

using StepClauses = std::vector<Clause>;

// --- Normalisation ---------------------------------------------------------------------

void takeUnit(Item& number, const Item& unitWord) {
  const Spec& u = phraseOf(unitWord);
  number.unit = u.unit;
  number.num *= u.unitScale;
}

bool isHalf(const Item& item) {
  return item.cls == Cat::Num && item.spec != nullptr && item.spec->num == 0.5;
}

bool isUnitWordAt(const std::vector<Item>& in, size_t j) {
  return j < in.size() && in[j].cls == Cat::UnitWord;
}

// A beat number of a beat-index list: 1 to 4, without unit.
bool isBeatNumber(const Item& item) {
  return item.cls == Cat::Num && item.unit == Unit::None && item.num >= 1 && item.num <= 4;
}

// "on beat 2 and 4": the beat numbers after the beat-index item in[i] fold into its mask, with
// the fillers and commas between them. Without beat numbers the item is plain beat sync and
// the items after it stay. Returns the index of the first item not consumed.
size_t foldBeatIndex(const std::vector<Item>& in, size_t i, std::vector<Item>& out) {
  Item item = in[i];
  uint16_t mask = 0;
  size_t j = i + 1;
  while (j < in.size()) {
    const Item& x = in[j];
    const bool numberNext = j + 1 < in.size() && in[j + 1].cls == Cat::Num;
    if (x.cls == Cat::Stop || (x.cls == Cat::Comma && numberNext)) {  // "2 and 4", "1, 3"
      ++j;
      continue;
    }
    if (!isBeatNumber(x) || isUnitWordAt(in, j + 1)) break;  // "on beat 2 bars" is no beat 2
    mask |= beatBit(static_cast<int>(x.num));
    ++j;
  }
  // A beat-index word with a meaning of its own ("trên" is up, "vào" is in) keeps it when no
  // beat numbers follow, and gives only its beat numbers when they do.
  const bool ownMeaning = isModifier(phraseOf(item));
  if (mask == 0 && phraseOf(item).beatsOnly) {  // "zoom on 2 bars": "on" is only a filler
    item.cls = Cat::Stop;
    out.push_back(item);
    return i + 1;
  }
  if (mask == 0) {
    item.cls = Cat::Mod;
    if (!ownMeaning) item.spec = &syncSpec();
    out.push_back(item);
    return i + 1;
  }
  if (ownMeaning) item.spec = &beatIndexSpec();
  item.mask = mask;
  out.push_back(item);
  // "phách 3 mỗi ô nhịp", "beat 1 of every bar": the bar the beats belong to, said again, is
  // part of the beat list.
  size_t k = j;
  while (k < in.size() && in[k].cls == Cat::Stop) ++k;
  if (k < in.size() && in[k].cls == Cat::Mod && in[k].spec != nullptr &&
      in[k].spec->per == static_cast<float>(BEATS_PER_BAR) && in[k].spec->mask == 0)
    return k + 1;
  return j;
}

// "x 3": a factor sign written apart just before the number (the last item stored).
void takeFactorSign(Item& number, std::vector<Item>& out) {
  if (out.empty() || number.unit != Unit::None) return;
  const Item& sign = out.back();
  if (sign.cls == Cat::UnitWord && phraseOf(sign).unit == Unit::Factor &&
      sign.tok == number.tok - 1) {
    out.pop_back();
    number.unit = Unit::Factor;
  }
}

// The unit word after the number ("2 ô nhịp" is 8 beats), else the scale of a number word's
// own unit; then "rưỡi" ("2 rưỡi" is two and a half) and a unit after it. `j` is the item after
// the number; returns the index of the first item not consumed.
size_t takeUnitAndHalf(const std::vector<Item>& in, size_t j, Item& number) {
  if (isUnitWordAt(in, j) && number.unit == Unit::None) {
    takeUnit(number, in[j]);
    ++j;
  } else if (number.spec != nullptr && number.spec->unit != Unit::None) {
    number.num *= number.spec->unitScale;
  }
  if (j < in.size() && isHalf(in[j]) && in[j].tok == number.tok + 1 && number.num >= 1 &&
      !number.ratio) {
    number.num += 0.5;
    ++j;
    if (isUnitWordAt(in, j) && number.unit == Unit::None) {
      takeUnit(number, in[j]);
      ++j;
    }
  }
  return j;
}

// What governs a number: a speed word, a rate modifier or a preposition among the last three
// stored items, fillers passed over; the first other item decides.
void takeGoverningWord(Item& number, std::vector<Item>& out) {
  for (size_t k = 0; k < 3 && k < out.size(); ++k) {
    Item& before = out[out.size() - 1 - k];
    if (before.cls == Cat::Stop) continue;
    if (before.cls == Cat::Mod) {
      const Spec& s = phraseOf(before);
      if ((s.rate != 0 || s.relRate != 0) && number.unit == Unit::Factor) number.rateNum = true;
    } else if (before.cls == Cat::Speed) {
      number.rateNum = true;
      if (number.unit == Unit::None) number.unit = Unit::Factor;
    } else if (before.cls == Cat::Prep && !before.used) {
      number.prep = phraseOf(before).prep;
      before.used = true;
    }
    return;
  }
}

// The number in[i] joined with its factor sign, unit, half and governing word. Returns the
// index of the first item not consumed.
size_t joinNumber(const std::vector<Item>& in, size_t i, std::vector<Item>& out) {
  Item number = in[i];
  takeFactorSign(number, out);
  const size_t next = takeUnitAndHalf(in, i + 1, number);
  takeGoverningWord(number, out);
  out.push_back(number);
  return next;
}

// Joins numbers with their units, halves, speed words and prepositions, and folds the beat
// numbers after a beat-index phrase into its mask.
std::vector<Item> normalize(const std::vector<Item>& in) {
  std::vector<Item> out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    if (in[i].cls == Cat::BeatIdx)
      i = foldBeatIndex(in, i, out);
    else if (in[i].cls == Cat::Num)
      i = joinNumber(in, i, out);
    else
      out.push_back(in[i++]);
  }
  return out;
}

// The modifier families a correction replaces within: "đỏ... à không, tím" replaces the colour,
// "mạnh, à không, nhẹ" the strength.
enum class Family { None, Colour, Strength, Speed, Direction, Rhythm };

Family familyOf(const Item& item) {
  if (item.cls == Cat::BeatIdx) return Family::Rhythm;
  if (item.cls != Cat::Mod) return Family::None;
  const Spec& s = phraseOf(item);
  if (s.hasColor) return Family::Colour;
  if (s.sync || s.per > 0 || s.mask != 0) return Family::Rhythm;
  if (s.str != 0 || s.rel != 0) return Family::Strength;
  if (s.rate != 0 || s.relRate != 0) return Family::Speed;
  if (s.hasDir || s.sign != 0 || s.rot != 0) return Family::Direction;
  return Family::None;
}

// "X, à không, Y", "X, I mean Y": the later choice replaces the earlier one. An action replaces
// the nearest action before the correction, with what was said after it up to the correction;
// a modifier the nearest modifier of its family; a number the number of the same unit before
// (and takes over its "every"). A correction never reaches back over a step separator.
void applyCorrections(std::vector<Item>& items) {
  for (size_t u = 0; u < items.size();) {
    if (items[u].cls != Cat::Undo) {
      ++u;
      continue;
    }
    size_t y = u + 1;
    while (y < items.size() && (items[y].cls == Cat::Stop || items[y].cls == Cat::Comma)) ++y;
    size_t from = u;  // the first item of the replaced stretch
    size_t to = u;    // one past its last item
    if (y < items.size()) {
      const Item& next = items[y];
      const Family family = familyOf(next);
      for (size_t k = u; k-- > 0 && items[k].cls != Cat::Sep;) {
        const Item& before = items[k];
        if (next.cls == Cat::Act && before.cls == Cat::Act) {
          from = k;
          break;
        }
        if (next.cls == Cat::Num && before.cls == Cat::Num && before.unit == next.unit) {
          if (items[y].prep == Prep::None) items[y].prep = before.prep;
          from = k;
          to = k + 1;
          break;
        }
        if (family != Family::None && familyOf(before) == family) {
          from = k;
          to = k + 1;
          break;
        }
      }
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(u));  // the correction word
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from),
                items.begin() + static_cast<std::ptrdiff_t>(to));
    u = from;
  }
}

// "blur pulse": a word that only says the beat, right after another action, is that action's
// pulse rather than a zoom of its own (createOps gives its beat and curve to that action's op).
void markPulsesOfActions(std::vector<Item>& items) {
  for (size_t i = 1; i < items.size(); ++i) {
    const Item& before = items[i - 1];
    items[i].pulse = items[i].cls == Cat::Act && phraseOf(items[i]).pulseOnly &&
                     before.cls == Cat::Act && phraseOf(before).kind != Kind::Zoom;
  }
}

// English puts a modifier before its action: "slow drift and gentle sway". English modifiers
// in a run of modifiers that an action follows directly, and that follows no action directly,
// belong to that action; a run right after an action stays with it ("drift slowly").
void markLeadingModifiers(std::vector<Item>& items) {
  size_t i = 0;
  while (i < items.size()) {
    if (items[i].cls != Cat::Mod) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < items.size() && items[end].cls == Cat::Mod) ++end;
    const bool afterAction = i > 0 && items[i - 1].cls == Cat::Act;
    const bool beforeAction = end < items.size() && items[end].cls == Cat::Act;
    for (size_t k = i; k < end; ++k)
      items[k].leads = !afterAction && beforeAction && phraseOf(items[k]).english;
    i = end;
  }
}

// --- Steps and clauses -----------------------------------------------------------------

bool holdsItem(const StepClauses& step) {
  for (const Clause& c : step)
    if (!c.empty()) return true;
  return false;
}

void splitSteps(const std::vector<Item>& items, std::vector<StepClauses>& steps,
                std::vector<bool>& cutFlags) {
  steps.assign(1, StepClauses(1));
  cutFlags.assign(1, false);
  bool pendingCut = false;
  for (const Item& item : items) {
    if (item.cls == Cat::Sep) {
      // Separators never make empty steps.
      if (holdsItem(steps.back())) {
        steps.emplace_back();
        cutFlags.push_back(pendingCut);
        pendingCut = false;
      }
      steps.back().assign(1, Clause());
    } else if (item.cls == Cat::Comma) {
      if (!steps.back().back().empty()) steps.back().emplace_back();
    } else if (item.cls == Cat::Cut) {
      // Marks the step it stands in (when it is not the first) and the next one.
      pendingCut = true;
      if (steps.size() >= 2) cutFlags.back() = true;
    } else if (item.cls != Cat::Stop || phraseOf(item).aboutMusic) {
      steps.back().back().push_back(item);
    }
  }
  if (steps.size() > MAX_STEPS) {
    steps.resize(MAX_STEPS);
    cutFlags.resize(MAX_STEPS);
  }
}

// Whether two direction items point opposite ways on one axis ("trái" and "phải").
bool oppositeWays(const Spec& a, const Spec& b) {
  return (a.dirX != 0 && a.dirX == -b.dirX) || (a.dirY != 0 && a.dirY == -b.dirY);
}

// "nghiêng qua trái rồi qua phải", "tilt left then right": a step that names no action, only
// the way back of an action of the step before, is that action going the other way (not a pan
// of its own). The action is said again before the direction.
void repeatActionsGoingBack(std::vector<StepClauses>& steps) {
  for (size_t s = 1; s < steps.size(); ++s) {
    bool acts = false;
    for (const Clause& c : steps[s])
      for (const Item& it : c) acts = acts || it.cls == Cat::Act;
    if (acts) continue;
    for (Clause& clause : steps[s]) {
      const auto way = std::find_if(clause.begin(), clause.end(), [](const Item& it) {
        return it.cls == Cat::Mod && phraseOf(it).hasDir;
      });
      if (way == clause.end()) continue;
      const Item* action = nullptr;
      for (const Clause& before : steps[s - 1]) {
        const Item* lastAction = nullptr;
        for (const Item& it : before) {
          if (it.cls == Cat::Act && !it.pulse) lastAction = &it;
          if (lastAction != nullptr && it.cls == Cat::Mod && phraseOf(it).hasDir &&
              oppositeWays(phraseOf(it), phraseOf(*way)))
            action = lastAction;
        }
      }
      if (action == nullptr) return;
      Item again = *action;
      again.tok = way->tok;
      clause.insert(way, again);
      break;
    }
  }
}

void setLoop(Program& program, double beats) {
  if (std::isfinite(beats)) program.loopBeats = static_cast<float>(std::clamp(beats, 0.25, 1024.0));
}

bool loopNumber(const Item& item) {
  return item.cls == Cat::Num && (item.unit == Unit::None || item.unit == Unit::Beats);
}

// A negation switches off the action it names among the next four items ("không rung",
// "no strobe", "no heavy shake"); with a direction right after it, only that way of it. Before modifiers that no action follows it negates the first
// of them instead: a strength becomes soft ("not too hard", "đừng mạnh quá"), a beat word takes
// plain beat sync off ("k theo beat"), and any other modifier ("no build up") says nothing.
// Before beat numbers it leaves those beats out ("skip beat 3"). A negated word never adds
// motion.
void negate(ParseState& state, Clause& clause) {
  Program& program = state.program;
  for (size_t k = 0; k < clause.size(); ++k) {
    if (clause[k].cls != Cat::Neg) continue;
    // "bỏ qua phách 3", "skip beat 3", "not on beat 3": every beat but those.
    if (k + 1 < clause.size() && clause[k + 1].cls == Cat::BeatIdx && clause[k + 1].mask != 0) {
      clause[k + 1].negated = true;
      continue;
    }
    size_t after = k + 1;  // past the modifiers right after the negation
    while (after < clause.size() && clause[after].cls == Cat::Mod) ++after;
    const bool namesAction = after < clause.size() && after <= k + 4 && clause[after].cls == Cat::Act;
    if (k + 1 < after && !namesAction) {
      Item& word = clause[k + 1];
      const Spec& s = phraseOf(word);
      if (s.str > 1 || s.rel > 1) {
        word.spec = &notStrongSpec();
      } else if (s.sync || s.per > 0) {
        word.spec = &unsyncSpec();
      } else {
        word.cls = Cat::Stop;
        word.spec = nullptr;
      }
      continue;
    }
    for (size_t m = k + 1; m <= k + 4 && m < clause.size(); ++m) {
      if (clause[m].cls != Cat::Act) continue;
      clause[m].negated = true;
      state.actionNegated = true;
      // "đừng zoom ra", "no shake sideways": only that way of the action is off; the action
      // itself stays wherever else it is asked for.
      if (m + 1 < clause.size() && clause[m + 1].cls == Cat::Mod) {
        const Spec& way = phraseOf(clause[m + 1]);
        if (way.sign != 0 || way.hasDir || way.rot != 0 || way.axis != Axis::None) {
          clause[m + 1].cls = Cat::Stop;
          clause[m + 1].spec = nullptr;
          break;
        }
      }
      const Kind kind = phraseOf(clause[m]).kind;
      if (static_cast<unsigned>(kind) < KIND_COUNT &&
          std::find(program.removed.begin(), program.removed.end(), kind) == program.removed.end())
        program.removed.push_back(kind);
      break;
    }
  }
}

// A clause without a valid action: its modifiers go to the whole step, or to the whole
// program when it holds an "all" word.
void modifierClause(ParseState& state, const Clause& clause) {
  bool hasAll = false;
  for (const Item& it : clause) {
    if (it.cls == Cat::All) hasAll = true;
    if (it.cls == Cat::Mod || it.cls == Cat::Num || it.cls == Cat::BeatIdx)
      state.looseMods = true;
  }

  const size_t opsBefore = state.step().ops.size();  // the ops of the step's earlier clauses
  for (size_t k = 0; k < clause.size(); ++k) {
    const Item& item = clause[k];
    const Spec& s = phraseOf(item);
    if (item.cls == Cat::Mod && s.hasColor && !s.hasDir) {
      // A colour right after an effect that takes one is that effect's ("strobe, red", "flash,
      // màu trắng"); otherwise it tints the step: each colour its own tint ("đỏ, xanh, vàng"),
      // and one after words not understood is a grade of its own ("tuyết, kiểu Đà Lạt se lạnh").
      std::vector<Op>& ops = state.step().ops;
      if (!hasAll && !item.afterUnknown && opsBefore > 0 && ops.size() == opsBefore &&
          takesColor(ops.back().kind) && ops.back().kind != Kind::Tint) {
        ops.back().hasColor = true;
        std::copy(s.color, s.color + 3, ops.back().color);
      } else if (state.opCount() < MAX_OPS) {
        addTint(state, item);
      }
      continue;
    }
    if (item.cls == Cat::Edge) {
      state.program.edge = s.edge;
      continue;
    }
    if (item.cls == Cat::Loop) {
      if (k + 1 < clause.size() && loopNumber(clause[k + 1])) {
        setLoop(state.program, clause[k + 1].num);
        ++k;
      }
      continue;
    }
    if (item.cls == Cat::Num && (item.unit == Unit::Beats || item.unit == Unit::Seconds) &&
        item.prep != Prep::Every && item.prep != Prep::After)
      setStepDuration(state, item.unit, item.num);

    // Everything else is collected, a negated action word too: "xoay, không zoom đập" switches
    // the zoom off, and the beat its phrase carries (only its beat) still reaches the rotation.
    if (hasAll)
      state.globalMods.push_back(item);
    else
      state.carry.push_back(&item);
    if (item.spec != nullptr && item.cls != Cat::Act) {
      if (s.sync) state.syncSeen = true;
      if ((s.str != 0 && s.str < 1) || (s.rate != 0 && s.rate < 1)) state.softSeen = true;
      if (s.str > 1) state.looseStrength = s.str;
    }
  }

  // A direction alone ("sang trái") moves the picture that way.
  if (hasAll || !state.step().ops.empty()) return;
  const Item* lastDir = nullptr;
  bool plainDir = false;
  for (const Item& it : clause) {
    if (it.cls != Cat::Mod || !phraseOf(it).hasDir) continue;
    lastDir = &it;
    if (!phraseOf(it).corner) plainDir = true;
  }
  if (!plainDir) return;
  Op pan;
  pan.kind = Kind::Pan;
  pan.dirX = phraseOf(*lastDir).dirX;
  pan.dirY = phraseOf(*lastDir).dirY;
  state.step().ops.push_back(pan);
}

// "zoom mỗi phách, phách 1 mạnh hơn", "zoom on every beat, stronger on beat 1": a clause of
// beat numbers and a strength alone, after actions of the step that play on every beat, accents
// those beats: each such action plays there once more at that strength and keeps its every
// beat. False when the clause is no such accent.
bool accentBeats(ParseState& state, const Clause& clause) {
  const Item* beats = nullptr;
  std::vector<const Item*> strengths;
  for (const Item& it : clause) {
    const Spec& s = phraseOf(it);
    if (it.cls == Cat::BeatIdx && it.mask != 0 && !it.negated && beats == nullptr)
      beats = &it;
    else if (it.cls == Cat::Mod && (s.str != 0 || s.rel != 0) && !s.sync && s.per == 0 && s.mask == 0)
      strengths.push_back(&it);
    else if (it.cls != Cat::Stop)
      return false;
  }
  if (beats == nullptr || strengths.empty()) return false;
  std::vector<Op>& ops = state.step().ops;
  const size_t before = ops.size();
  for (size_t k = 0; k < before && state.opCount() < MAX_OPS; ++k) {
    const Op& op = ops[k];
    constexpr uint16_t EVERY_BEAT = beatBit(1) | beatBit(2) | beatBit(3) | beatBit(4);
    const bool everyBeat = op.sync && (op.mask == 0 || op.mask == EVERY_BEAT) && op.periodSeconds == 0 &&
                           (op.periodBeats == 0 || op.periodBeats == 1);
    if (!everyBeat) continue;
    Op accent = op;
    accent.mask = beats->mask;
    accent.periodBeats = 0;
    accent.srcTok = static_cast<int16_t>(std::clamp<int32_t>(beats->tok, -1, INT16_MAX));
    for (const Item* strength : strengths) {
      const Spec& s = phraseOf(*strength);
      if (s.str != 0) accent.amount = s.str;
      if (s.rel != 0) accent.amount *= s.rel;
    }
    ops.push_back(accent);
  }
  return ops.size() > before;
}

void buildClause(ParseState& state, Clause& clause) {
  negate(state, clause);
  createOps(state, clause);
  if (std::none_of(clause.begin(), clause.end(), validAction)) {
    if (accentBeats(state, clause)) return;
    // "drum and bass nhanh quá": a clause about the music moves nothing.
    const bool aboutMusic = std::any_of(clause.begin(), clause.end(),
                                        [](const Item& it) { return phraseOf(it).aboutMusic; });
    if (!aboutMusic) modifierClause(state, clause);
  } else {
    attachClauseItems(state, clause);
    for (size_t k = 0; k + 1 < clause.size(); ++k)
      if (clause[k].cls == Cat::Loop && loopNumber(clause[k + 1]))
        setLoop(state.program, clause[k + 1].num);
  }
}

// A rising build with nothing to build ("build up 8 bars", "lên dần") is the build itself: a
// zoom whose strength grows towards the end of the step, once the step's words reach it.
void addRiser(ParseState& state) {
  if (!state.step().ops.empty() || state.opCount() >= MAX_OPS) return;
  for (const Item* item : state.carry) {
    if (item->spec == nullptr || item->spec->build <= 0 || item->cls == Cat::Act) continue;
    Op riser;
    riser.kind = Kind::Zoom;
    riser.srcTok = static_cast<int16_t>(item->tok);
    state.step().ops.push_back(riser);
    return;
  }
}

// A drift with a direction ("trôi sang trái", "drift left") drifts and moves that way: a pan
// in that direction, at the drift's strength, speed and timing, joins it. A step that already
// pans keeps its own pan.
void panDirectedDrift(ParseState& state) {
  std::vector<Op>& ops = state.step().ops;
  if (std::any_of(ops.begin(), ops.end(), [](const Op& op) { return op.kind == Kind::Pan; }))
    return;
  const auto drift = std::find_if(ops.begin(), ops.end(), [](const Op& op) {
    return op.kind == Kind::Drift && (op.dirX != 0 || op.dirY != 0);
  });
  if (drift == ops.end() || state.opCount() >= MAX_OPS) return;
  Op pan;
  pan.kind = Kind::Pan;
  pan.dirX = drift->dirX;
  pan.dirY = drift->dirY;
  pan.amount = drift->amount;
  pan.rate = drift->rate;
  pan.build = drift->build;
  pan.durBeats = drift->durBeats;
  pan.durSeconds = drift->durSeconds;
  pan.delayBeats = drift->delayBeats;
  pan.srcTok = drift->srcTok;
  ops.insert(drift + 1, pan);
}

float clampField(float v, float fallback, float lo, float hi) {
  if (!std::isfinite(v)) v = fallback;
  return std::clamp(v, lo, hi);
}

// An op's rate as the finished program holds it.
float finishedRate(float rate) {
  return clampField(rate, 1, static_cast<float>(MIN_RATE), static_cast<float>(MAX_RATE));
}

// --- Finishing -------------------------------------------------------------------------

void finish(ParseState& state) {
  Program& program = state.program;

  for (const Item& item : state.globalMods) applyProgramWide(program, item);

  auto isRemoved = [&](const Op& op) {
    return std::find(program.removed.begin(), program.removed.end(), op.kind) !=
           program.removed.end();
  };
  for (Step& step : program.steps)
    step.ops.erase(std::remove_if(step.ops.begin(), step.ops.end(), isRemoved), step.ops.end());

  program.steps.erase(std::remove_if(program.steps.begin(), program.steps.end(),
                                     [](const Step& s) {
                                       return s.ops.empty() && !(s.beats > 0) && !(s.seconds > 0);
                                     }),
                      program.steps.end());

  // Stutter quantises the whole program: four steps per beat at rate 1. The rate is taken
  // as it will be after clamping, so the result is always finite.
  for (const Step& step : program.steps)
    for (const Op& op : step.ops)
      if (op.kind == Kind::Stutter)
        program.stutter =
            std::max(program.stutter, std::max(1.0f, 4 * finishedRate(op.rate)));

  for (Step& step : program.steps) {
    std::vector<Op> kept;
    kept.reserve(step.ops.size());
    for (const Op& op : step.ops) {
      auto first = singlePerStep(op.kind)
                       ? std::find_if(kept.begin(), kept.end(),
                                      [&](const Op& k) { return k.kind == op.kind; })
                       : kept.end();
      if (first == kept.end())
        kept.push_back(op);
      else
        first->amount = std::max(first->amount, op.amount);
    }
    step.ops.swap(kept);
  }

  // Only modifiers were understood: give them something to move. A strength above the standard
  // ("go crazy", "mạnh lên") asks for energy: a zoom punch on the beat at that strength.
  const bool anyOp = std::any_of(program.steps.begin(), program.steps.end(),
                                 [](const Step& s) { return !s.ops.empty(); });
  if (!anyOp && state.looseMods && !state.actionNegated) {
    Op op;
    const bool energetic = state.looseStrength > 1;
    op.kind = state.syncSeen || energetic ? Kind::Zoom : Kind::Drift;
    op.amount = energetic ? state.looseStrength : state.softSeen ? 0.6f : 1.0f;
    op.sync = state.syncSeen || energetic;
    if (energetic) op.shape = Shape::Punch;
    program.steps.assign(1, Step{});
    program.steps[0].ops.push_back(op);
  }

  for (Step& step : program.steps)
    for (Op& op : step.ops) {
      op.amount = clampField(op.amount, 1, 0, 4);
      op.value = clampField(op.value, 0, -100000, 100000);
      op.periodBeats = clampField(op.periodBeats, 0, 0, 512);
      op.periodSeconds = clampField(op.periodSeconds, 0, 0, 600);
      op.delayBeats = clampField(op.delayBeats, 0, -64, 64);
      op.rate = finishedRate(op.rate);
      // A stated length is the time the move takes at whatever speed: "zoom in slowly over 8
      // bars" lasts 8 bars. Durations are kept at rate 1, so they scale with the speed.
      op.durBeats = clampField(op.durBeats * op.rate, 0, 0, 1024);
      op.durSeconds = clampField(op.durSeconds * op.rate, 0, 0, 600);
      op.centerX = clampField(op.centerX, 0, -0.45f, 0.45f);
      op.centerY = clampField(op.centerY, 0, -0.45f, 0.45f);
      if (op.count != 0) op.count = std::clamp(op.count, 1, 64);
    }
}

}  // namespace

void buildProgram(std::vector<Item> items, Program& program) {
  std::vector<StepClauses> steps;
  std::vector<bool> cutFlags;
  std::vector<Item> normalized = normalize(items);
  items.clear();
  applyCorrections(normalized);
  markPulsesOfActions(normalized);
  markLeadingModifiers(normalized);
  splitSteps(normalized, steps, cutFlags);
  repeatActionsGoingBack(steps);

  ParseState state(program);
  for (size_t s = 0; s < steps.size(); ++s) {
    Step step;
    step.cut = s < cutFlags.size() && cutFlags[s];
    program.steps.push_back(step);
    state.stepBeats = state.stepSeconds = 0;
    state.carry.clear();
    for (Clause& clause : steps[s]) buildClause(state, clause);
    addRiser(state);
    for (const Item* item : state.carry) applyStepWide(state, *item);
    panDirectedDrift(state);
    Step& built = program.steps.back();
    built.beats = static_cast<float>(
        std::isfinite(state.stepBeats) ? std::clamp(state.stepBeats, 0.0, 1024.0) : 0.0);
    built.seconds = static_cast<float>(
        std::isfinite(state.stepSeconds) ? std::clamp(state.stepSeconds, 0.0, 600.0) : 0.0);
  }
  finish(state);
}

}  // namespace knt
