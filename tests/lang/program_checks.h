// Test helpers for compiled programs: a full text dump (for equality with a readable diff)
// and the invariants every finished program must satisfy.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "motion/program.h"
#include "tests/support/program_invariants.h"

namespace knt {

inline std::string dumpProgram(const Program& p) {
  std::string out;
  char buf[512];
  std::snprintf(buf, sizeof buf, "edge %d loop %.9g stutter %.9g intensity %.9g matched %d\n",
                p.edge, p.loopBeats, p.stutter, p.intensity, p.matchedWords);
  out += buf;
  for (const std::string& u : p.unknown) out += "unknown " + u + "\n";
  for (Kind k : p.removed) out += std::string("removed ") + kindName(k) + "\n";
  for (const Step& s : p.steps) {
    std::snprintf(buf, sizeof buf, "step beats %.9g seconds %.9g cut %d\n", s.beats, s.seconds,
                  s.cut);
    out += buf;
    for (const Op& o : s.ops) {
      std::snprintf(buf, sizeof buf,
                    "  %s mode %d shape %d amount %.9g value %.9g unit %d period %.9g/%.9g "
                    "delay %.9g mask %04x rate %.9g dir %.9g,%.9g sign %d axis %d count %d "
                    "color %d %.9g,%.9g,%.9g dur %.9g/%.9g build %d sync %d cont %d pp %d "
                    "random %d centre %d %.9g,%.9g src %d\n",
                    kindName(o.kind), int(o.mode), int(o.shape), o.amount, o.value,
                    int(o.valueUnit), o.periodBeats, o.periodSeconds, o.delayBeats, o.mask,
                    o.rate, o.dirX, o.dirY, o.sign, int(o.axis), o.count, o.hasColor,
                    o.color[0], o.color[1], o.color[2], o.durBeats, o.durSeconds, o.build,
                    o.sync, o.continuous, o.pingPong, o.random, o.hasCenter, o.centerX,
                    o.centerY, o.srcTok);
      out += buf;
    }
  }
  return out;
}

// Checks every invariant of a finished program; `context` names the prompt in failures.
inline void expectFinished(const Program& p, const std::string& context) {
  for (const std::string& violation : programViolations(p)) ADD_FAILURE() << context << ": " << violation;
}

}  // namespace knt
