// One compiled program as one line of text: every field that differs from its default, so that
// two builds of the parser can be compared prompt by prompt. Uses only the fields the program
// model has had from the start, so that the generator also compiles against older sources.
#pragma once

#include <cstdio>
#include <string>

#include "motion/program.h"

namespace knt {

namespace line_detail {

inline void field(std::string& out, const char* name, double v, double def) {
  if (v == def) return;
  char buf[48];
  std::snprintf(buf, sizeof buf, " %s=%.7g", name, v);
  out += buf;
}

inline void flag(std::string& out, const char* name, bool v) {
  if (v) out += std::string(" ") + name;
}

inline std::string opLine(const Op& o) {
  const Op d;
  std::string out = kindName(o.kind);
  field(out, "mode", static_cast<int>(o.mode), static_cast<int>(d.mode));
  field(out, "shape", static_cast<int>(o.shape), static_cast<int>(d.shape));
  field(out, "amount", o.amount, d.amount);
  field(out, "value", o.value, d.value);
  field(out, "unit", static_cast<int>(o.valueUnit), static_cast<int>(d.valueUnit));
  field(out, "per", o.periodBeats, d.periodBeats);
  field(out, "perS", o.periodSeconds, d.periodSeconds);
  field(out, "delay", o.delayBeats, d.delayBeats);
  if (o.mask != d.mask) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " mask=%04x", o.mask);
    out += buf;
  }
  field(out, "rate", o.rate, d.rate);
  field(out, "dirX", o.dirX, d.dirX);
  field(out, "dirY", o.dirY, d.dirY);
  field(out, "sign", o.sign, d.sign);
  field(out, "axis", static_cast<int>(o.axis), static_cast<int>(d.axis));
  field(out, "count", o.count, d.count);
  if (o.hasColor) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " color=%.3g,%.3g,%.3g", o.color[0], o.color[1], o.color[2]);
    out += buf;
  }
  field(out, "dur", o.durBeats, d.durBeats);
  field(out, "durS", o.durSeconds, d.durSeconds);
  field(out, "build", o.build, d.build);
  flag(out, "sync", o.sync);
  flag(out, "cont", o.continuous);
  flag(out, "pp", o.pingPong);
  flag(out, "random", o.random);
  if (o.hasCenter) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " centre=%.3g,%.3g", o.centerX, o.centerY);
    out += buf;
  }
  field(out, "src", o.srcTok, d.srcTok);
  return out;
}

}  // namespace line_detail

// "[beats=8 cut] zoom amount=1.7 sync + rotate > ... | edge=2 loop=8 matched=3 unknown=abc,xyz
// removed=shake": steps and their ops, then the program's own fields, each where it is set.
inline std::string programLine(const Program& p) {
  using line_detail::field;
  std::string out;
  for (size_t s = 0; s < p.steps.size(); ++s) {
    const Step& step = p.steps[s];
    if (s > 0) out += " > ";
    std::string head;
    field(head, "beats", step.beats, 0);
    field(head, "seconds", step.seconds, 0);
    line_detail::flag(head, "cut", step.cut);
    if (!head.empty()) out += "[" + head.substr(1) + "] ";
    for (size_t k = 0; k < step.ops.size(); ++k)
      out += (k > 0 ? " + " : "") + line_detail::opLine(step.ops[k]);
  }
  out += " |";
  const Program d;
  field(out, "edge", p.edge, d.edge);
  field(out, "loop", p.loopBeats, d.loopBeats);
  field(out, "stutter", p.stutter, d.stutter);
  field(out, "intensity", p.intensity, d.intensity);
  field(out, "matched", p.matchedWords, d.matchedWords);
  for (size_t i = 0; i < p.unknown.size(); ++i) out += (i == 0 ? " unknown=" : ",") + p.unknown[i];
  for (size_t i = 0; i < p.removed.size(); ++i)
    out += std::string(i == 0 ? " removed=" : ",") + kindName(p.removed[i]);
  return out;
}

}  // namespace knt
