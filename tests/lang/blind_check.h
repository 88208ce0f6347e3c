// Scores a compiled prompt against the expectation written from its meaning line alone (the
// blind corpus, blind_corpus.tsv). An expectation is a list of assertions separated by spaces:
//
//   KIND or KIND|KIND2...   an op of one of these kinds plays in the scope, with the modifiers
//                           appended after ":" (rhythm beat b1..b4 b2+4 offbeat bar 2bar 4bar
//                           8bar, strength hi lo, speed fast slow, direction cw ccw left right
//                           up down in out, a colour name, turns 0.5turn 1turn 2turn)
//   !KIND                   no such op plays in the scope
//   [intro] ... [else]      the scope that follows: a section of the song, or what plays
//                           outside the named sections; the main program before any marker
//   >                       what follows belongs to the next step of the scope
//   ?WORD                   the word is listed as not understood
//   none                    nothing moves in the scope but the kinds it asserts ("tilt none" is
//                           a still tilt); oos  the row asks for what the product does not do
//
// A row is right when every assertion holds, partial when at least half do, wrong otherwise,
// and out of scope when `oos` is its only assertion.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "describe/describe_parts.h"
#include "lang/lexicon.h"
#include "lang/tokenizer.h"
#include "motion/program.h"
#include "motion/timeline.h"

namespace knt {
namespace blind {

enum class Verdict { Right, Partial, Wrong, OutOfScope };

inline const char* verdictName(Verdict v) {
  switch (v) {
    case Verdict::Right: return "right";
    case Verdict::Partial: return "partial";
    case Verdict::Wrong: return "wrong";
    case Verdict::OutOfScope: return "oos";
  }
  return "?";
}

// The steps a scope plays, or null when the program has no such scope.
inline const std::vector<Step>* scopeSteps(const Program& p, const std::string& scope) {
  if (scope.empty()) return &p.steps;
  static const std::vector<Step> NOTHING;
  const SectionLabel label = scope == "else"        ? SectionLabel::Outside
                             : scope == "intro"     ? SectionLabel::Intro
                             : scope == "build"     ? SectionLabel::Build
                             : scope == "drop"      ? SectionLabel::Drop
                             : scope == "breakdown" ? SectionLabel::Breakdown
                             : scope == "outro"     ? SectionLabel::Outro
                                                    : SectionLabel::Outside;
  if (p.sections.empty()) return nullptr;
  for (const Section& s : p.sections)
    if (s.label == label) return &s.steps;
  // A prompt with sections whose outside part moves nothing plays nothing there.
  return label == SectionLabel::Outside ? &NOTHING : nullptr;
}

inline bool near(double a, double b) { return std::fabs(a - b) < 0.01; }

inline bool pulseLike(const Op& op) {
  return op.sync || op.kind == Kind::Bounce || op.kind == Kind::Squash || op.kind == Kind::Flash ||
         op.kind == Kind::Blackout;
}

inline uint16_t beatsMask(const std::string& list) {
  uint16_t mask = 0;
  for (const std::string& b : split(list, '+'))
    if (b.size() == 1 && b[0] >= '1' && b[0] <= '4') mask |= beatBit(b[0] - '0');
  return mask;
}

// Whether the op has the modifier `m`; false for a modifier the checker does not know.
inline bool hasModifier(const Op& op, const std::string& m) {
  const bool rotation = op.kind == Kind::Rotate || op.kind == Kind::Spin ||
                        op.kind == Kind::Sway || op.kind == Kind::CardSpin;
  if (m == "beat")
    return pulseLike(op) && (op.mask == 0 || op.mask == 0x1111) && op.periodSeconds == 0 &&
           (op.periodBeats == 0 || near(op.periodBeats, 1));
  // A pulse every two beats from the one hits beats 1 and 3.
  if (m == "b1+3" && pulseLike(op) && op.mask == 0 && near(op.periodBeats, 2)) return true;
  if (m.size() >= 2 && m[0] == 'b' && m[1] >= '1' && m[1] <= '4') return op.mask == beatsMask(m.substr(1));
  if (m == "offbeat") return op.mask == 0x4444;
  if (m == "bar") return op.mask == 0x0001 || (op.sync && op.mask == 0 && near(op.periodBeats, 4));
  // Once every N bars: a period of N bars, or a move that lasts N bars and starts again.
  if (m == "2bar" || m == "4bar" || m == "8bar")
    return op.mask == 0 && (near(op.periodBeats, 4.0 * (m[0] - '0')) || near(op.durBeats, 4.0 * (m[0] - '0')));
  if (m == "hi") return op.amount > 1.25f;
  if (m == "lo") return op.amount < 0.8f;
  // A strobe or flash is fast when its flashes come closer than its standard half beat.
  if (m == "fast")
    return op.rate > 1.3f || ((op.kind == Kind::Strobe || op.kind == Kind::Flash) && op.periodBeats > 0 &&
                              op.periodBeats < 0.5f);
  if (m == "slow") return op.rate < 0.8f;
  if (m == "cw") return rotation && op.sign <= 0;
  if (m == "ccw") return rotation && op.sign > 0;
  if (m == "in") return op.sign >= 0;
  if (m == "out") return op.sign < 0;
  // A pan without a direction moves right, a scroll left.
  const bool undirected = op.dirX == 0 && op.dirY == 0;
  if (m == "left") return op.dirX < 0 || (undirected && op.kind == Kind::Scroll) || (op.kind == Kind::Zoom && op.centerX < 0);
  if (m == "right") return op.dirX > 0 || (undirected && op.kind == Kind::Pan) || (op.kind == Kind::Zoom && op.centerX > 0);
  if (m == "up") return op.dirY > 0 || (op.kind == Kind::Zoom && op.centerY > 0);
  if (m == "down") return op.dirY < 0 || (op.kind == Kind::Zoom && op.centerY < 0);
  if (m.size() > 4 && m.compare(m.size() - 4, 4, "turn") == 0) {
    const double turns = std::atof(m.c_str());
    // A continuous rotation without an angle of its own turns once per cycle.
    const bool oncePerCycle = rotation && op.valueUnit == Unit::None && op.periodBeats > 0 &&
                              modeOf(op) == Mode::Continuous;
    return (op.valueUnit == Unit::Turns && near(op.value, turns)) ||
           (op.valueUnit == Unit::Deg && near(op.value, 360 * turns)) || (oncePerCycle && near(turns, 1));
  }
  // A colour: the palette name of the op's colour; a flash or strobe without one is white.
  if (!op.hasColor) return m == "white" && (op.kind == Kind::Flash || op.kind == Kind::Strobe);
  std::string name = colorName(op.color, false);
  if (m == "purple" && name == "purple") return true;
  return name == m;
}

inline bool kindNamed(Kind k, const std::string& tag) { return tag == kindName(k); }

// Whether some op of `steps` matches one of the alternatives, each a kind with its modifiers
// ("rotate:slow|spin:slow").
inline bool anyOp(const std::vector<const Step*>& steps, const std::string& alternatives) {
  for (const std::string& alt : split(alternatives, '|')) {
    const std::vector<std::string> parts = split(alt, ':');
    if (parts.empty()) continue;
    for (const Step* step : steps)
      for (const Op& op : step->ops) {
        if (!kindNamed(op.kind, parts[0])) continue;
        bool all = true;
        for (size_t m = 1; m < parts.size(); ++m) all = all && hasModifier(op, parts[m]);
        if (all) return true;
      }
  }
  return false;
}

// The folded keys of a text's words, joined by spaces.
inline std::string foldedWords(const std::string& text) {
  std::string out;
  for (const Tok& t : tokenize(text)) {
    if (t.kind == TokKind::Sep) continue;
    if (!out.empty()) out += ' ';
    out += t.kind == TokKind::Number ? t.raw : t.key;
  }
  return out;
}

inline bool listedUnknown(const Program& p, const std::string& word) {
  const std::string want = foldedWords(word);
  for (const std::string& u : p.unknown)
    if (foldedWords(u) == want) return true;
  return false;
}

// Kinds that move the picture (camera moves and distortions), as opposed to colour, light,
// overlays and fades.
inline bool moves(Kind k) {
  return static_cast<int>(k) <= static_cast<int>(Kind::Heat) || k == Kind::Tunnel ||
         k == Kind::Stutter;
}

// "none": nothing moves in the scope, apart from the kinds the same scope asserts ("tilt none"
// is a still tilt).
inline bool movesNothing(const std::vector<const Step*>& steps, const std::vector<std::string>& asserted) {
  for (const Step* step : steps)
    for (const Op& op : step->ops) {
      if (!moves(op.kind)) continue;
      bool named = false;
      for (const std::string& a : asserted)
        for (const std::string& alt : split(a, '|'))
          named = named || kindNamed(op.kind, split(alt, ':')[0]);
      if (!named) return false;
    }
  return true;
}

struct Outcome {
  Verdict verdict = Verdict::Wrong;
  int held = 0;
  int total = 0;
  std::string failed;  // the assertions that do not hold, space-separated
};

// The scopes ("" for the main program) whose assertions name steps with ">".
inline std::vector<std::string> sequencedScopes(const std::string& expect) {
  std::vector<std::string> scopes;
  std::string scope;
  for (const std::string& a : split(expect, ' ')) {
    if (a.size() > 2 && a.front() == '[' && a.back() == ']') scope = a.substr(1, a.size() - 2);
    if (a == ">") scopes.push_back(scope);
  }
  return scopes;
}

// The kinds a scope asserts to be present.
inline std::vector<std::string> assertedIn(const std::string& expect, const std::string& wanted) {
  std::vector<std::string> kinds;
  std::string scope;
  for (const std::string& a : split(expect, ' ')) {
    if (a.size() > 2 && a.front() == '[' && a.back() == ']') scope = a.substr(1, a.size() - 2);
    else if (scope == wanted && a != ">" && a != "none" && a != "oos" && a[0] != '!' && a[0] != '?')
      kinds.push_back(a);
  }
  return kinds;
}

inline Outcome check(const Program& p, const std::string& expect) {
  Outcome out;
  const std::vector<std::string> sequenced = sequencedScopes(expect);
  std::string scope;
  int stepIndex = 0;
  bool onlyOos = true;
  for (const std::string& a : split(expect, ' ')) {
    if (a.size() > 2 && a.front() == '[' && a.back() == ']') {
      scope = a.substr(1, a.size() - 2);
      stepIndex = 0;
      continue;
    }
    if (a == ">") {
      ++stepIndex;
      continue;
    }
    if (a == "oos") continue;
    onlyOos = false;
    bool holds = false;
    if (a == "none") {
      const std::vector<Step>* all = scopeSteps(p, scope);
      std::vector<const Step*> steps;
      if (all != nullptr)
        for (const Step& s : *all) steps.push_back(&s);
      holds = all != nullptr && movesNothing(steps, assertedIn(expect, scope));
    } else if (a[0] == '?') {
      holds = listedUnknown(p, a.substr(1));
    } else {
      const bool negated = a[0] == '!';
      const std::vector<Step>* all = scopeSteps(p, scope);
      std::vector<const Step*> steps;
      // A sequence ("first X, then Y") names its steps; otherwise any step of the scope counts.
      const bool inSequence =
          std::find(sequenced.begin(), sequenced.end(), scope) != sequenced.end();
      if (all != nullptr) {
        if (inSequence && !negated) {
          if (static_cast<size_t>(stepIndex) < all->size()) steps.push_back(&(*all)[stepIndex]);
        } else {
          for (const Step& s : *all) steps.push_back(&s);
        }
      }
      const bool present = anyOp(steps, negated ? a.substr(1) : a);
      holds = all != nullptr && (negated ? !present : present);
    }
    ++out.total;
    if (holds)
      ++out.held;
    else
      out.failed += (out.failed.empty() ? "" : " ") + a;
  }
  if (onlyOos) {
    out.verdict = Verdict::OutOfScope;
  } else if (out.held == out.total) {
    out.verdict = Verdict::Right;
  } else if (2 * out.held >= out.total) {
    out.verdict = Verdict::Partial;
  }
  return out;
}

}  // namespace blind
}  // namespace knt
