// What a sanitized frame state may hold, field by field (the rules of the frame state's field
// list), checked without a test framework so that the test suites and the fuzz targets share
// one definition.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "motion/frame_state.h"

namespace knt {

// One line per field of `s` that a sanitized state may not hold; empty when all are fine.
inline std::vector<std::string> stateViolations(const State& s) {
  constexpr float PI_F = 3.14159265f;
  std::vector<std::string> out;
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    const float v = stateField(s, i);
    const FieldRule& b = STATE_FIELDS[i].rule;
    bool ok = std::isfinite(v);
    if (ok) {
      switch (b.range) {
        case FieldRange::Free: break;
        case FieldRange::Clamp: ok = v >= b.lo && v <= b.hi; break;
        case FieldRange::RoundClamp: ok = v >= b.lo && v <= b.hi && v == std::round(v); break;
        case FieldRange::Angle: ok = v >= -PI_F && v <= PI_F; break;
        case FieldRange::ModTwo: ok = std::fabs(v) < 2.0f; break;
        case FieldRange::ModTau: ok = std::fabs(v) <= 2.0f * PI_F; break;
      }
    }
    if (!ok) out.push_back(std::string(STATE_FIELDS[i].name) + " = " + std::to_string(v));
  }
  return out;
}

}  // namespace knt
