// Kinetra drawing frames in the headless host, driven through plugMain as a live host drives it:
// what a VJ sees while changing prompts during a set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ffgl/log.h"
#include "ffgl/plug_main.h"
#include "host/gl_context.h"
#include "host/host.h"
#include "host/test_card.h"
#include "plugin/Kinetra.h"

namespace knt {
namespace {

constexpr int W = 64, H = 36;
constexpr double TURN = 6.283185307179586;  // radians

class KinetraFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gl.create(error)) << "no OpenGL 4.1 core context: " << error;
    ASSERT_TRUE(host.attach(plugMain, SetLogCallback, error)) << error;
    ASSERT_TRUE(host.initialise(error)) << error;
    ASSERT_TRUE(host.instantiate(W, H, error)) << error;
    kinetra = dynamic_cast<Kinetra*>(ffglFindInstance(host.instance()));
    ASSERT_NE(kinetra, nullptr);
  }
  void TearDown() override {
    host.deinstantiate();
    host.deinitialise();
  }

  // One frame, 1/60 s after the last; the uniforms it drew with.
  Uniforms frame() {
    EXPECT_TRUE(host.processFrame(card, seconds += 1.0 / 60));
    return kinetra->lastUniforms();
  }

  GlContext gl;
  HeadlessHost host;
  Kinetra* kinetra = nullptr;
  const Image card = makeTestCard(W, H);
  double seconds = 0;
};

TEST_F(KinetraFrames, APromptChangedDuringAFadeBlendsFromWhatIsOnScreen) {
  // Frozen, every program holds one look, so only the fades move the picture. A prompt is
  // changed half way through each fade (0.62 s of 1.24 s), as a host that sends a prompt with
  // every keystroke does.
  ASSERT_TRUE(host.setParameter(PARAM_FREEZE, 1));
  ASSERT_TRUE(host.setParameter(PARAM_SMOOTH, 1));
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, ""));
  std::vector<Uniforms> drawn{frame()};
  for (const char* prompt : {"zoom vào", "xoay 45 độ", "lia sang trái", "lia lên"}) {
    ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, prompt));
    for (int i = 0; i < 37; ++i) drawn.push_back(frame());
    ASSERT_LT(kinetra->blendProgress(), 1.0f) << prompt;
  }
  while (kinetra->blendProgress() < 1.0f) drawn.push_back(frame());

  // The camera (zoom, angle, pan) moves by at most a few hundredths of its whole travel from
  // one frame to the next: the smoothstep of a 1.24 s fade at 60 fps moves by 1.5/74 at most.
  // Throwing a fade away shows as a jump of about half the distance between two looks.
  const struct {
    const char* name;
    float (*of)(const Uniforms&);
  } camera[] = {
      {"zoom", [](const Uniforms& u) { return slotValue(u, INVZ); }},
      {"angle", [](const Uniforms& u) { return std::atan2(slotValue(u, SINR), slotValue(u, COSR)); }},
      {"pan x", [](const Uniforms& u) { return slotValue(u, PAN); }},
      {"pan y", [](const Uniforms& u) { return slotValue(u, PAN, 1); }},
  };
  for (const auto& value : camera) {
    float lo = value.of(drawn[0]), hi = lo, worstStep = 0;
    for (size_t f = 1; f < drawn.size(); ++f) {
      const float v = value.of(drawn[f]);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      worstStep = std::max(worstStep, std::fabs(v - value.of(drawn[f - 1])));
    }
    EXPECT_GT(hi - lo, 0.01f) << value.name << " never moved";
    EXPECT_LE(worstStep, 0.05f * (hi - lo)) << value.name;
  }
}

TEST_F(KinetraFrames, SwitchingSyncMidSetCarriesTheMotionOn) {
  // "xoay chậm" turns the picture steadily with the beats. The host plays 128 bpm and reports
  // with every frame; "Sync" goes to "Manual BPM" (also 128) ten seconds in, and back to the
  // host five seconds later. The picture turns on every frame, never back, at the same speed
  // across the first switch and within half and one and a half times it while the second one
  // joins the host's bar.
  host.beat = BeatSimulation{128.0};
  ASSERT_TRUE(host.setParameter(PARAM_MANUAL_BPM, 128));
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "xoay chậm"));
  auto angle = [](const Uniforms& u) { return std::atan2(slotValue(u, SINR), slotValue(u, COSR)); };
  double previous = angle(frame());
  std::vector<double> turned;  // per frame, radians, in the direction of the beats
  for (int f = 1; f < 20 * 60; ++f) {
    if (f == 10 * 60 + 17) {
      ASSERT_TRUE(host.setParameter(PARAM_SYNC, 1));
    }
    if (f == 15 * 60 + 29) {
      ASSERT_TRUE(host.setParameter(PARAM_SYNC, 0));
    }
    const double now = angle(frame());
    turned.push_back(-std::remainder(now - previous, TURN));  // the angle falls as the beats rise
    previous = now;
  }
  const double steady = turned[60];
  ASSERT_GT(steady, 0.0);
  for (size_t f = 0; f < turned.size(); ++f) {
    EXPECT_GE(turned[f], 0.45 * steady) << "frame " << f + 1;
    EXPECT_LE(turned[f], 1.55 * steady) << "frame " << f + 1;
  }
}

TEST_F(KinetraFrames, AHostClockThatGoesBackDoesNotHoldThePicture) {
  // An hour into the set the host restarts its transport (its time goes from 3600 s to 0) and
  // sends no more beat reports: the picture goes on turning at the last tempo.
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "xoay chậm"));
  auto angle = [](const Uniforms& u) { return std::atan2(slotValue(u, SINR), slotValue(u, COSR)); };
  seconds = 3600;
  for (int f = 0; f < 60; ++f) frame();
  host.sendBeatInfo = false;
  seconds = 0;
  double previous = angle(frame());
  for (int f = 0; f < 90; ++f) {
    const double now = angle(frame());
    EXPECT_NE(now, previous) << "frame " << f;
    previous = now;
  }
}

}  // namespace
}  // namespace knt
