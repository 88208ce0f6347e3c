// Working state of one prompt compilation and the rules that share it: how ops are made from
// action items (modifiers.cpp), how modifiers and numbers reach them (modifiers.cpp,
// numbers.cpp). Internal to the prompt language.
//
// Positions inside a clause are item indices; distances between items are measured in tokens
// (Item::tok). An Act item is a valid action when it is not negated and has an op; its op is
// the op with index Item::op in the current step.
#pragma once

#include <cstddef>
#include <vector>

#include "lang/lexicon.h"
#include "motion/program.h"

namespace knt {

using Clause = std::vector<Item>;

// Ops made from action words (and bare colours) across the whole program.
constexpr size_t MAX_OPS = 40;

struct ParseState {
  explicit ParseState(Program& target) : program(target) {}

  Program& program;
  // Current step: its explicit duration (0 = unset) and the items of its action-less clauses,
  // applied to all of its ops once its clauses are done. The pointers point into the step's
  // clauses, which stay in place while the step is built.
  double stepBeats = 0;
  double stepSeconds = 0;
  std::vector<const Item*> carry;
  // Items of action-less clauses holding an "all" word, applied to every op of the program.
  std::vector<Item> globalMods;
  bool syncSeen = false;   // a modifier with the sync property was met
  bool looseMods = false;  // an action-less clause held a Mod, Num or BeatIdx item
  bool softSeen = false;   // an action-less clause held a strength or rate below 1
  float looseStrength = 0; // the last strength above 1 an action-less clause held, 0 = none
  bool actionNegated = false;  // a negation switched an action word off

  Step& step() { return program.steps.back(); }
  size_t opCount() const;
};

// The item's phrase, or a phrase without any setting when it has none.
const Spec& phraseOf(const Item& item);
bool validAction(const Item& item);

// --- ops and modifiers (modifiers.cpp) ---

// Writes a phrase's settings onto one op: strength, speed, curve, flags, axis, colour (kinds
// that take one), direction, then beat sync, period and mask.
void applyMod(Op& op, const Spec& spec);
// Writes a phrase's sign, rotation sense, axis, centre and direction onto one op, as the op's
// kind understands them.
void applyDirection(Op& op, const Spec& spec);
// The sync settings of a sync item (its phrase's sync, period or mask; a beat index's mask).
void applySyncPart(Op& op, const Item& item);

// Target rules for the modifier at index `d` of `clause`; they answer op indices of the current
// step. nearestAction: the closest valid action at or before the modifier, else the closest
// after it, ties to the earlier item; -1 when none. `accepts` restricts the kinds (null = any).
int nearestAction(const Clause& clause, size_t d, const std::vector<Op>& ops,
                  bool (*accepts)(Kind) = nullptr);
// Op indices (distinct, in clause order) of the actions before `d`, else of those after it.
std::vector<int> clauseTargets(const Clause& clause, size_t d);
// Op indices of the actions between the previous sync item and `d`, else of those between `d`
// and the next sync item.
std::vector<int> syncTargets(const Clause& clause, size_t d);
// For a period at index `d` that no action of its own reaches, right after a beat index or a
// rhythm word ("the last beat") with nothing but modifiers between ("on beat 4 of every 4th
// bar", "phách 1 mỗi 8 ô nhịp"): the op indices that beat index reaches; empty otherwise.
std::vector<int> beatIndexTargets(const Clause& clause, size_t d);
// Plays an op once every `beats` beats; when its rhythm is a single beat, on that beat: in the
// period's first bar, or in its last when `lastBar`. The period replaces the rhythm.
void periodOnBeat(Op& op, double beats, bool lastBar);

// Makes ops from the clause's non-negated action items (merging a repeated kind into the
// previous op, and a pulse word into the op of the action before it) and records each item's
// op. Stops once the program holds MAX_OPS ops.
void createOps(ParseState& state, Clause& clause);
// Attaches the modifiers, beat indices, numbers and edge words of a clause with actions.
void attachClauseItems(ParseState& state, const Clause& clause);
// Applies one collected item to every op of the current step.
void applyStepWide(ParseState& state, const Item& item);
// Applies one collected item to every op of every step.
void applyProgramWide(Program& program, const Item& item);
// Appends a colour op to the current step (a colour word without an action to colour).
void addTint(ParseState& state, const Item& item);

// --- numbers (numbers.cpp) ---

// Numbers that stand for a period: governed by "every", fractions without unit, beat counts
// between 0 and 1 without preposition.
bool isPeriodNumber(const Item& item);
// Places the number at index `d` of a clause with actions.
void applyClauseNumber(ParseState& state, const Clause& clause, size_t d);
// Applies a number of an action-less clause to one op of its step.
void applyStepNumber(Op& op, const Item& item);
// Sets the current step's duration from a beat or second count unless one is already set.
void setStepDuration(ParseState& state, Unit unit, double v);

// Clamps to [lo, hi]; NaN gives lo.
double clampNum(double v, double lo, double hi);

}  // namespace knt
