// The presets: the table itself, and every preset compiled through the real lexicon.
#include "lang/presets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lang/parser.h"
#include "tests/lang/program_checks.h"

namespace knt {
namespace {

const Program& compiled(const char* name, std::vector<Program>& cache) {
  const std::vector<Preset>& all = presets();
  if (cache.empty())
    for (const Preset& p : all) cache.push_back(parsePrompt(p.prompt));
  for (size_t i = 0; i < all.size(); ++i)
    if (std::strcmp(all[i].name, name) == 0) return cache[i];
  ADD_FAILURE() << "no preset " << name;
  static const Program NONE;
  return NONE;
}

// First in the file, so that in a full run the threads are also the first users of the
// lexicon and of the preset table, whose one-time builds they then race for.
TEST(Presets, SameTextSameProgramOnAnyThread) {
  constexpr int THREADS = 8;
  constexpr int ROUNDS = 10;
  // got[t][round * n + i]: thread t's dump of preset i in that round.
  std::vector<std::vector<std::string>> got(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&got, t] {
      const std::vector<Preset>& all = presets();
      got[t].resize(ROUNDS * all.size());
      for (int round = 0; round < ROUNDS; ++round)
        for (size_t i = 0; i < all.size(); ++i) {
          // Each thread walks the table from a different place.
          const size_t k = (i + static_cast<size_t>(t) * 7) % all.size();
          got[t][round * all.size() + k] = dumpProgram(parsePrompt(all[k].prompt));
        }
    });
  for (std::thread& th : threads) th.join();

  const std::vector<Preset>& all = presets();
  std::vector<std::string> expected;
  for (const Preset& p : all) expected.push_back(dumpProgram(parsePrompt(p.prompt)));
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(dumpProgram(parsePrompt(all[i].prompt)), expected[i]) << all[i].name;
  for (int t = 0; t < THREADS; ++t)
    for (int round = 0; round < ROUNDS; ++round)
      for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(got[t][round * all.size() + i], expected[i])
            << "thread " << t << " round " << round << ", " << all[i].name;
}

TEST(Presets, TableInSelectorOrder) {
  const std::vector<Preset>& all = presets();
  ASSERT_EQ(all.size(), 33u);
  EXPECT_STREQ(all[0].name, "Beat Zoom");
  EXPECT_STREQ(all[0].prompt, "zoom đập theo nhịp");
  EXPECT_STREQ(all[29].name, "Zoom In / Out");
  EXPECT_STREQ(all[29].prompt, "zoom vào 2 ô nhịp rồi zoom ra 2 ô nhịp");
  EXPECT_EQ(&presets(), &all);  // one table, built once
  for (const Preset& p : all) {
    EXPECT_GT(std::strlen(p.name), 0u);
    for (const char* c = p.name; *c; ++c) EXPECT_LT(static_cast<unsigned char>(*c), 0x80u);
  }
}

TEST(Presets, EveryPresetIsUnderstoodCompletely) {
  for (const Preset& p : presets()) {
    const Program prog = parsePrompt(p.prompt);
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(prog.unknown.empty()) << prog.unknown.size() << " unknown: " << prog.unknown[0];
    EXPECT_FALSE(prog.empty()) << dumpProgram(prog);
    EXPECT_TRUE(prog.removed.empty());
    expectFinished(prog, p.name);
  }
}

TEST(Presets, PresetsMeanWhatTheirNamesSay) {
  std::vector<Program> cache;
  auto op = [&](const char* name, size_t step, size_t index) -> Op {
    const Program& p = compiled(name, cache);
    if (step >= p.steps.size() || index >= p.steps[step].ops.size()) {
      ADD_FAILURE() << name << " has no op " << step << "/" << index << "\n" << dumpProgram(p);
      return Op{};
    }
    return p.steps[step].ops[index];
  };

  EXPECT_EQ(op("Beat Zoom", 0, 0).kind, Kind::Zoom);
  EXPECT_TRUE(op("Beat Zoom", 0, 0).sync);

  // Kick Punch: a strong zoom on the kick, a shake on the beat, a white flash on beat 1.
  const Op kick = op("Kick Punch", 0, 0);
  EXPECT_EQ(kick.mask, 0x1111);
  EXPECT_FLOAT_EQ(kick.amount, 1.7f);
  EXPECT_EQ(op("Kick Punch", 0, 1).kind, Kind::Shake);
  EXPECT_TRUE(op("Kick Punch", 0, 1).sync);
  const Op flash = op("Kick Punch", 0, 2);
  EXPECT_EQ(flash.kind, Kind::Flash);
  EXPECT_EQ(flash.mask, 0x0001);
  EXPECT_TRUE(flash.hasColor);
  EXPECT_FLOAT_EQ(flash.amount, 0.55f);

  // Ken Burns spells its macro out: a slow zoom in and a gentle pan to the right.
  EXPECT_EQ(op("Ken Burns", 0, 0).sign, 1);
  EXPECT_FLOAT_EQ(op("Ken Burns", 0, 0).rate, 0.5f);
  EXPECT_EQ(op("Ken Burns", 0, 1).kind, Kind::Pan);
  EXPECT_EQ(op("Ken Burns", 0, 1).dirX, 1.0f);

  EXPECT_EQ(op("Sway 2 Bars", 0, 0).periodBeats, 8.0f);
  EXPECT_EQ(op("Strobe 1/8", 0, 0).periodBeats, 0.5f);
  EXPECT_EQ(op("Kaleido 8", 0, 0).count, 8);
  EXPECT_EQ(op("Mirror Bounce", 0, 0).axis, Axis::Quad);
  EXPECT_EQ(op("Slow Spin", 0, 0).valueUnit, Unit::Turns);
  EXPECT_EQ(op("Slow Spin", 0, 0).periodBeats, 16.0f);
  EXPECT_EQ(op("Grid 3x3", 0, 0).count, 3);
  EXPECT_EQ(op("Shake Off-beat", 0, 0).mask, 0x4444);
  EXPECT_EQ(op("Flip Every Bar", 0, 0).periodBeats, 4.0f);
  EXPECT_EQ(op("Swirl Pulse", 0, 0).kind, Kind::Swirl);
  EXPECT_EQ(op("Heartbeat", 0, 0).mask, 0x0505);
  EXPECT_EQ(op("Heartbeat", 0, 1).kind, Kind::Vignette);
  EXPECT_EQ(op("Drop Hit", 0, 0).kind, Kind::Zoom);
  EXPECT_FLOAT_EQ(op("Drop Hit", 0, 0).amount, 2.4f);
  EXPECT_EQ(op("Old Film", 0, 0).kind, Kind::Grain);

  // Build Up: 16 beats of rising zoom and shake, then a strong zoom on the beat for 16 beats.
  const Program& build = compiled("Build Up 4 Bars", cache);
  ASSERT_EQ(build.steps.size(), 2u);
  EXPECT_EQ(build.steps[0].beats, 16.0f);
  EXPECT_EQ(build.steps[1].beats, 16.0f);
  EXPECT_EQ(op("Build Up 4 Bars", 0, 0).build, 1);
  EXPECT_EQ(op("Build Up 4 Bars", 0, 1).build, 1);
  EXPECT_TRUE(op("Build Up 4 Bars", 1, 0).sync);

  const Program& inOut = compiled("Zoom In / Out", cache);
  ASSERT_EQ(inOut.steps.size(), 2u);
  EXPECT_EQ(inOut.steps[0].beats, 8.0f);
  EXPECT_EQ(op("Zoom In / Out", 0, 0).sign, 1);
  EXPECT_EQ(op("Zoom In / Out", 1, 0).sign, -1);
}

}  // namespace
}  // namespace knt
