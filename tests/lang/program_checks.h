// Test helpers for compiled programs: a full text dump (for equality with a readable diff)
// and the invariants every finished program must satisfy.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "motion/program.h"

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

inline bool within(double v, double lo, double hi) {
  return std::isfinite(v) && v >= lo && v <= hi;
}

// Checks every invariant of a finished program; `context` names the prompt in failures.
inline void expectFinished(const Program& p, const std::string& context) {
  SCOPED_TRACE(context);
  EXPECT_LE(p.steps.size(), 16u);
  EXPECT_TRUE(p.loopBeats == 0 || within(p.loopBeats, 0.25, 1024)) << p.loopBeats;
  EXPECT_TRUE(p.stutter == 0 || within(p.stutter, 1, 1e9)) << p.stutter;
  EXPECT_EQ(p.intensity, 1.0f);
  EXPECT_TRUE(p.edge >= -1 && p.edge <= 4) << p.edge;
  EXPECT_LE(p.unknown.size(), 6u);
  for (const std::string& u : p.unknown) {
    EXPECT_FALSE(u.empty());
    EXPECT_LE(u.size(), 24u);
  }
  for (size_t i = 0; i < p.removed.size(); ++i)
    for (size_t j = i + 1; j < p.removed.size(); ++j) EXPECT_NE(p.removed[i], p.removed[j]);

  for (const Step& s : p.steps) {
    EXPECT_TRUE(within(s.beats, 0, 1024)) << s.beats;
    EXPECT_TRUE(within(s.seconds, 0, 600)) << s.seconds;
    EXPECT_TRUE(!s.ops.empty() || s.beats > 0 || s.seconds > 0) << "empty step";
    for (const Op& o : s.ops) {
      const std::string what = kindName(o.kind);
      EXPECT_LT(static_cast<int>(o.kind), KIND_COUNT);
      EXPECT_TRUE(within(o.amount, 0, 4)) << what << " amount " << o.amount;
      EXPECT_TRUE(within(o.value, -100000, 100000)) << what << " value " << o.value;
      EXPECT_LE(static_cast<int>(o.valueUnit), static_cast<int>(Unit::Turns)) << what;
      EXPECT_TRUE(within(o.periodBeats, 0, 512)) << what << " periodBeats " << o.periodBeats;
      EXPECT_TRUE(within(o.periodSeconds, 0, 600)) << what << " periodSeconds";
      EXPECT_TRUE(within(o.delayBeats, -64, 64)) << what << " delayBeats " << o.delayBeats;
      EXPECT_TRUE(within(o.rate, 0.03, 32)) << what << " rate " << o.rate;
      EXPECT_TRUE(within(o.durBeats, 0, 1024)) << what << " durBeats " << o.durBeats;
      EXPECT_TRUE(within(o.durSeconds, 0, 600)) << what << " durSeconds " << o.durSeconds;
      EXPECT_TRUE(within(o.centerX, -0.45, 0.45)) << what << " centerX " << o.centerX;
      EXPECT_TRUE(within(o.centerY, -0.45, 0.45)) << what << " centerY " << o.centerY;
      EXPECT_TRUE(within(o.dirX, -1, 1) && within(o.dirY, -1, 1)) << what << " direction";
      EXPECT_TRUE(o.count == 0 || (o.count >= 1 && o.count <= 64)) << what << " count";
      for (float c : o.color) EXPECT_TRUE(within(c, 0, 1)) << what << " colour";
      EXPECT_TRUE(o.sign >= -1 && o.sign <= 1) << what << " sign";
      EXPECT_TRUE(o.build >= -1 && o.build <= 1) << what << " build";
      EXPECT_LE(static_cast<int>(o.axis), static_cast<int>(Axis::Quad)) << what;
      if (o.periodBeats != 0 || o.periodSeconds != 0 || o.mask != 0) {
        EXPECT_TRUE(o.sync) << what << " has a rhythm but no sync";
      }
      EXPECT_TRUE(std::find(p.removed.begin(), p.removed.end(), o.kind) == p.removed.end())
          << what << " was removed";
      if (singlePerStep(o.kind)) {
        EXPECT_EQ(std::count_if(s.ops.begin(), s.ops.end(),
                                [&](const Op& x) { return x.kind == o.kind; }),
                  1)
            << what << " twice in a step";
      }
    }
  }
}

}  // namespace knt
