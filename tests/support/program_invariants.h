// The invariants every finished program satisfies, checked without a test framework so that
// the test suites and the fuzz targets share one definition.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "motion/program.h"

namespace knt {

// Inclusive bounds; NaN and infinities fail through isfinite, so finiteWithin(1024, 0.25, 1024) is
// true and finiteWithin(NaN, 0, 1) is false.
inline bool finiteWithin(double v, double lo, double hi) {
  return std::isfinite(v) && v >= lo && v <= hi;
}

// One line per broken invariant of a finished program; empty when it has none.
inline std::vector<std::string> programViolations(const Program& p) {
  std::vector<std::string> out;
  // Every check below runs regardless of earlier failures, so the result lists all broken
  // invariants, not just the first.
  auto fail = [&out](const std::string& what) { out.push_back(what); };

  // Zero is accepted as it stands; any other value must be finite in [0.25, 1024], so 0.1 and -2
  // both fail.
  if (p.loopBeats != 0 && !finiteWithin(p.loopBeats, 0.25, 1024))
    fail("loopBeats " + std::to_string(p.loopBeats));
  // The test is written as a negated pass condition so that NaN, which fails every comparison, is
  // reported.
  if (p.stutter != 0 && !(std::isfinite(p.stutter) && p.stutter >= 1))
    fail("stutter " + std::to_string(p.stutter));
  // A finished program carries intensity exactly 1.0f; any other value, even 0.999f, is reported.
  if (p.intensity != 1.0f) fail("intensity " + std::to_string(p.intensity));
  if (p.edge < -1 || p.edge > 4) fail("edge " + std::to_string(p.edge));
  if (p.unknown.size() > 6) fail("more than 6 unknown words");
  for (const std::string& u : p.unknown)
    if (u.empty() || u.size() > 24) fail("unknown word of " + std::to_string(u.size()) + " bytes");
  // Each pair is compared once, so a kind listed three times yields three "removed twice" lines
  // (pairs 0-1, 0-2, 1-2).
  for (size_t i = 0; i < p.removed.size(); ++i) {
    if (static_cast<int>(p.removed[i]) >= KIND_COUNT) fail("removed kind out of range");
    for (size_t j = i + 1; j < p.removed.size(); ++j)
      if (p.removed[i] == p.removed[j]) fail(std::string("removed twice: ") + kindName(p.removed[i]));
  }

  // The steps played, then each section's: a section is a prompt of its own, with removals of
  // its own that the program does not keep.
  auto checkSteps = [&](const std::vector<Step>& steps, const std::string& where, bool checkRemoved) {
    if (steps.size() > 16) fail(where + "more than 16 steps: " + std::to_string(steps.size()));
    for (size_t si = 0; si < steps.size(); ++si) {
      const Step& s = steps[si];
      const std::string step = where + "step " + std::to_string(si + 1) + ": ";
      if (!finiteWithin(s.beats, 0, 1024)) fail(step + "beats " + std::to_string(s.beats));
      if (!finiteWithin(s.seconds, 0, 600)) fail(step + "seconds " + std::to_string(s.seconds));
      // A step without ops must last somewhere: beats or seconds above zero; zero or NaN in both
      // is reported.
      if (s.ops.empty() && !(s.beats > 0 || s.seconds > 0)) fail(step + "no ops and no duration");
      for (const Op& o : s.ops) {
        // An out-of-range kind is reported once and its other fields are skipped, since the later
        // messages name the kind through kindName.
        if (static_cast<int>(o.kind) >= KIND_COUNT) {
          fail(step + "kind byte " + std::to_string(static_cast<int>(o.kind)));
          continue;
        }
        const std::string what = step + kindName(o.kind) + " ";
        auto range = [&](const char* field, double v, double lo, double hi) {
          if (!finiteWithin(v, lo, hi)) fail(what + field + " " + std::to_string(v));
        };
        range("amount", o.amount, 0, 4);
        range("value", o.value, -100000, 100000);
        range("periodBeats", o.periodBeats, 0, 512);
        range("periodSeconds", o.periodSeconds, 0, 600);
        range("delayBeats", o.delayBeats, -64, 64);
        range("rate", o.rate, 0.03, 32);
        range("dirX", o.dirX, -1, 1);
        range("dirY", o.dirY, -1, 1);
        range("durBeats", o.durBeats, 0, 1024);
        range("durSeconds", o.durSeconds, 0, 600);
        range("centerX", o.centerX, -0.45, 0.45);
        range("centerY", o.centerY, -0.45, 0.45);
        for (float c : o.color) range("colour", c, 0, 1);
        // Zero is accepted; otherwise count must lie in 1 to 64.
        if (o.count != 0 && (o.count < 1 || o.count > 64)) fail(what + "count " + std::to_string(o.count));
        // Each enum is compared with its last listed enumerator, so any value past that one is
        // reported.
        if (static_cast<int>(o.mode) > static_cast<int>(Mode::Continuous)) fail(what + "mode");
        if (static_cast<int>(o.shape) > static_cast<int>(Shape::EaseOut)) fail(what + "shape");
        if (static_cast<int>(o.valueUnit) > static_cast<int>(Unit::Turns)) fail(what + "valueUnit");
        if (static_cast<int>(o.axis) > static_cast<int>(Axis::Quad)) fail(what + "axis");
        if (o.sign < -1 || o.sign > 1) fail(what + "sign " + std::to_string(o.sign));
        if (o.build < -1 || o.build > 1) fail(what + "build " + std::to_string(o.build));
        // A period in beats or seconds, or a nonzero mask, is a rhythm and needs sync set.
        if ((o.periodBeats != 0 || o.periodSeconds != 0 || o.mask != 0) && !o.sync)
          fail(what + "has a rhythm but no sync");
        if (checkRemoved && std::find(p.removed.begin(), p.removed.end(), o.kind) != p.removed.end())
          fail(what + "was removed");
        // With two ops of a single-per-step kind, each of them finds a count of 2, so the message
        // appears twice.
        if (singlePerStep(o.kind) &&
            std::count_if(s.ops.begin(), s.ops.end(), [&](const Op& x) { return x.kind == o.kind; }) > 1)
          fail(what + "twice in a step");
      }
    }
  };
  // Only the played steps are checked against the program's removals.
  checkSteps(p.steps, "", true);
  for (const Section& section : p.sections) {
    const std::string where = std::string(sectionName(section.label)) + " ";
    if (static_cast<int>(section.label) >= SECTION_LABEL_COUNT) fail(where + "label out of range");
    // Section steps skip the removal check, because a section's removals are its own and are not
    // kept in p.removed.
    checkSteps(section.steps, where, false);
  }
  return out;
}

}  // namespace knt
