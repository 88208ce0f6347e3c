// Builds ops and evaluation contexts in code for the motion tests, reading like a prompt:
// OpB(Kind::Zoom).sync().value(2, Unit::Factor).
#pragma once

#include "motion/program.h"
#include "motion/timeline.h"

namespace knt {
namespace test {

struct OpB {
  Op op;
  explicit OpB(Kind k) { op.kind = k; }
  OpB& mode(Mode m) { op.mode = m; return *this; }
  OpB& shape(Shape s) { op.shape = s; return *this; }
  OpB& amount(float a) { op.amount = a; return *this; }
  OpB& value(float v, Unit u) { op.value = v; op.valueUnit = u; return *this; }
  OpB& sync() { op.sync = true; return *this; }
  OpB& continuous() { op.continuous = true; return *this; }
  OpB& pingPong() { op.pingPong = true; return *this; }
  OpB& random() { op.random = true; return *this; }
  OpB& sign(int s) { op.sign = static_cast<int8_t>(s); return *this; }
  OpB& axis(Axis a) { op.axis = a; return *this; }
  OpB& dir(float x, float y) { op.dirX = x; op.dirY = y; return *this; }
  OpB& count(int n) { op.count = n; return *this; }
  OpB& color(float r, float g, float b) {
    op.color[0] = r; op.color[1] = g; op.color[2] = b; op.hasColor = true;
    return *this;
  }
  OpB& mask(uint16_t m) { op.mask = m; op.sync = true; return *this; }
  OpB& rate(float r) { op.rate = r; return *this; }
  OpB& period(float beats) { op.periodBeats = beats; op.sync = true; return *this; }
  OpB& delay(float beats) { op.delayBeats = beats; return *this; }
  OpB& durBeats(float beats) { op.durBeats = beats; return *this; }
  OpB& build(int b) { op.build = static_cast<int8_t>(b); return *this; }
  OpB& center(float x, float y) { op.centerX = x; op.centerY = y; op.hasCenter = true; return *this; }
  operator Op() const { return op; }
};

// A one-step program at global beat `beats` (local time the same).
inline Ctx oneStep(double beats) {
  Ctx c;
  c.beats = c.localBeats = beats;
  c.single = true;
  return c;
}

// Step `stepBeat` beats into a step of `stepLen` beats of a multi-step program; the global
// beat is `beats`.
inline Ctx inStep(double stepBeat, double stepLen, double beats = 0) {
  Ctx c;
  c.beats = c.localBeats = beats;
  c.stepBeat = stepBeat;
  c.stepLen = stepLen;
  c.single = false;
  return c;
}

inline Program programOf(std::initializer_list<std::initializer_list<Op>> steps) {
  Program p;
  for (const auto& ops : steps) {
    Step s;
    s.ops.assign(ops.begin(), ops.end());
    p.steps.push_back(s);
  }
  return p;
}

}  // namespace test
}  // namespace knt
