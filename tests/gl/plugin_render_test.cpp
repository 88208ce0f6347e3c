// The Kinetra plug-in drawing real frames in the headless host, driven through plugMain as a
// host that sends its own time drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ffgl/log.h"
#include "ffgl/plug_main.h"
#include "host/host.h"
#include "host/test_card.h"
#include "lang/parser.h"
#include "lang/presets.h"
#include "motion/timeline.h"
#include "plugin/Kinetra.h"
#include "plugin/effect_variants.h"
#include "plugin/shader_registry.h"
#include "shader_harness.h"

namespace knt {
namespace {

constexpr int W = 96, H = 54;

// Largest difference of any channel of any pixel.
int maxDifference(const Image& a, const Image& b) {
  int worst = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
  return worst;
}

double meanDifference(const Image& a, const Image& b) {
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / a.pixels.size();
}

// A black picture with one white dot.
Image markedCard(int w, int h, int x, int y) {
  Image img(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      uint8_t* p = img.at(i, j);
      const bool dot = std::abs(i - x) <= 1 && std::abs(j - y) <= 1;
      p[0] = p[1] = p[2] = dot ? 255 : 0;
      p[3] = 255;
    }
  return img;
}

// Centre of the bright pixels of a picture.
bool brightCentroid(const Image& img, double& cx, double& cy) {
  double sx = 0, sy = 0, n = 0;
  for (int j = 0; j < img.height; ++j)
    for (int i = 0; i < img.width; ++i)
      if (img.at(i, j)[0] > 128) {
        sx += i;
        sy += j;
        ++n;
      }
  if (n == 0) return false;
  cx = sx / n;
  cy = sy / n;
  return true;
}

class PluginRender : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_NE(sharedHarness(error), nullptr) << "no OpenGL 4.1 core context: " << error;
    HeadlessHost::takeLog();
    ASSERT_TRUE(host.attach(plugMain, SetLogCallback, error)) << error;
    ASSERT_TRUE(host.initialise(error)) << error;
  }

  void TearDown() override {
    host.deinstantiate();
    host.deinitialise();
    setEffectSourceForTesting(nullptr);
    setVariantPolicy(VariantPolicy::Driver);
    EXPECT_TRUE(sharedShaderSetRefs().empty());
  }

  void start(int w = W, int h = H) {
    std::string error;
    ASSERT_TRUE(host.instantiate(w, h, error)) << error;
    kinetra = dynamic_cast<Kinetra*>(ffglFindInstance(host.instance()));
    ASSERT_NE(kinetra, nullptr);
  }

  // One frame at `seconds` of the host's time; checks that the call left the GL state as found.
  Image frame(const Image& input, double seconds) {
    Image out;
    EXPECT_TRUE(host.processFrame(input, seconds, &out));
    EXPECT_EQ(host.glStateIssues(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return out;
  }

  HeadlessHost host;
  Kinetra* kinetra = nullptr;
};

TEST_F(PluginRender, APromptThatHoldsStillLeavesTheInputUnchanged) {
  start();
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "giữ nguyên"));
  const Image card = makeTestCard(W, H);
  for (double t : {0.0, 0.4, 1.3}) EXPECT_LE(maxDifference(frame(card, t), card), 1) << t;
  EXPECT_EQ(kinetra->framesDrawn(), 3u);
}

TEST_F(PluginRender, APanMovesTheCardByTheEvaluatedAmount) {
  start();
  ASSERT_TRUE(host.setParameter(PARAM_EDGES, 2));  // mirror: no cover zoom
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "lia sang phải 50%"));
  const Image card = markedCard(W, H, W / 2, H / 2);
  // 120 bpm: 7.5 s is beat 15 of the 16-beat loop, near the end of the move. Frames come
  // often enough for the bar counter to follow the host's bar phase.
  const double seconds = 7.5;
  for (double t = 0; t < seconds; t += 0.25) frame(card, t);
  const Image out = frame(card, seconds);
  TimeCtx t;
  t.beats = t.localBeats = seconds * 2.0;
  State s;
  evaluate(parsePrompt("lia sang phải 50%"), t, s);
  ASSERT_GT(s.panX, 0.1f);
  double cx, cy;
  ASSERT_TRUE(brightCentroid(out, cx, cy));
  // The camera moves right, so the picture moves left by the pan in frame widths.
  EXPECT_NEAR(cx, W / 2 - s.panX * W, 1.0);
  EXPECT_NEAR(cy, H / 2, 1.0);
}

TEST_F(PluginRender, EdgeSettingsReachTheShader) {
  // A zoom out shows the border of the picture.
  const Image card = makeTestCard(W, H);
  struct Case {
    float edges;
    bool cornerTransparent;
  } cases[] = {{4, true}, {3, false}, {2, false}, {1, false}, {0, false}};
  for (const Case& c : cases) {
    start();
    ASSERT_TRUE(host.setParameter(PARAM_EDGES, c.edges));
    ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "thu nhỏ 50%"));
    for (double t = 0; t < 7.9; t += 0.25) frame(card, t);
    const Image out = frame(card, 7.9);
    EXPECT_EQ(out.at(0, 0)[3] < 128, c.cornerTransparent) << "Edges " << c.edges;
    EXPECT_GT(out.at(W / 2, H / 2)[3], 200) << "Edges " << c.edges;
    host.deinstantiate();
  }
}

TEST_F(PluginRender, AutoEdgesFollowTheInputBorderAfterTwoAgreeingProbes) {
  start();
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "thu nhỏ 50%"));  // auto edges
  const Image opaque = makeTestCard(W, H);
  const Image bordered = makeTestCard(W, H, 12);
  double t = 0;
  for (int i = 0; i < 5; ++i) frame(opaque, t += 0.02);
  ASSERT_FALSE(kinetra->inputLooksTransparent());

  // The border turns transparent: one probe is not trusted, the next one (45 frames on) is.
  int switchedAt = -1;
  for (int i = 0; i < 120 && switchedAt < 0; ++i) {
    frame(bordered, t += 0.02);
    if (kinetra->inputLooksTransparent()) switchedAt = i;
  }
  EXPECT_GT(switchedAt, 40);
  EXPECT_LT(switchedAt, 100);
  // With the verdict, auto draws with transparent edges: the zoomed-out corner is empty.
  while (t < 7.9) frame(bordered, t += 0.25);
  EXPECT_EQ(frame(bordered, t).at(0, 0)[3], 0);

  // A new size is judged at once: an opaque input of another size switches back within two
  // frames (one to start the probe, one to read it).
  const Image bigger = makeTestCard(W + 10, H + 6);
  frame(bigger, t += 0.02);
  frame(bigger, t += 0.02);
  EXPECT_FALSE(kinetra->inputLooksTransparent());
}

TEST_F(PluginRender, InstancesInOneContextShareOneShaderSet) {
  const FFGLViewportStruct viewport{0, 0, W, H};
  Kinetra a, b;
  ASSERT_EQ(a.InitGL(&viewport), FF_SUCCESS);
  ASSERT_EQ(b.InitGL(&viewport), FF_SUCCESS);
  EXPECT_EQ(sharedShaderSetRefs(), std::vector<int32_t>{2});
  a.DeInitGL();
  EXPECT_EQ(sharedShaderSetRefs(), std::vector<int32_t>{1});
  b.DeInitGL();
  EXPECT_TRUE(sharedShaderSetRefs().empty());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PluginRender, ABrokenEffectShaderFallsBackToPassThrough) {
  setEffectSourceForTesting("#version 410 core\nthis does not compile\n");
  start();
  const std::vector<std::string> log = HeadlessHost::takeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Kinetra: main shader failed to compile - running as pass-through"),
            log.end());
  const Image card = makeTestCard(W, H);
  EXPECT_LE(maxDifference(frame(card, 0.5), card), 1);
  EXPECT_EQ(kinetra->framesDrawn(), 0u);  // pass-through frames are not effect frames
}

TEST_F(PluginRender, APromptChangeCrossFadesOverTheSmoothTime) {
  start();
  const Image card = makeTestCard(W, H);
  double t = 0;
  frame(card, t);
  ASSERT_EQ(kinetra->blendProgress(), 1.0f);
  ASSERT_TRUE(host.setParameter(PARAM_SMOOTH, 0.25f));  // 0.25 x 1.2 + 0.04 = 0.34 s
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "xoay chậm"));
  EXPECT_EQ(kinetra->blendProgress(), 0.0f);
  for (int i = 0; i < 16; ++i) frame(card, t += 0.02);
  EXPECT_NEAR(kinetra->blendProgress(), 16 * 0.02 / 0.34, 1e-4);
  frame(card, t += 0.02);
  frame(card, t += 0.02);
  EXPECT_EQ(kinetra->blendProgress(), 1.0f);
}

TEST_F(PluginRender, RestartTakesARisingEdgeAndRestartsTheFade) {
  start();
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "hiện dần"));  // fades in over 8 beats from the restart
  const Image card = makeTestCard(W, H);
  double t = 0;
  auto alphaAfter = [&](double seconds) {
    for (double end = t + seconds; t < end - 1e-9;) frame(card, t += 0.1);
    return slotValue(kinetra->lastUniforms(), ALPHA);
  };
  const float before = alphaAfter(2.0);  // 4 beats at 120 bpm: half way
  EXPECT_NEAR(before, 0.5f, 0.02f);
  ASSERT_TRUE(host.setParameter(PARAM_RESTART, 1));
  const float restarted = alphaAfter(0.1);
  EXPECT_LT(restarted, 0.01f);
  // Still held at 1: no new request, the fade goes on.
  ASSERT_TRUE(host.setParameter(PARAM_RESTART, 1));
  const float held = alphaAfter(1.0);
  EXPECT_GT(held, restarted);
  // Released and pressed again: a second restart.
  ASSERT_TRUE(host.setParameter(PARAM_RESTART, 0));
  ASSERT_TRUE(host.setParameter(PARAM_RESTART, 1));
  EXPECT_LT(alphaAfter(0.1), 0.01f);
}

TEST_F(PluginRender, TheSameHostTimesGiveTheSameFramesAtAnyPace) {
  // A host that sends its own time (frame n at n/60 s) and its beat renders the same frames
  // once as fast as it can and once with a pause before every frame: a step timed in seconds,
  // the cross-fade to a new prompt and the cover's easing all run on the host's time.
  const Image card = makeTestCard(64, 36);
  auto render = [&](std::chrono::milliseconds pause) {
    start(64, 36);
    EXPECT_TRUE(host.setTextParameter(PARAM_PROMPT, "lia sang phải trong 1 giây > zoom đập theo nhịp"));
    std::vector<Image> frames;
    for (int f = 0; f < 48; ++f) {
      if (f == 24) {
        EXPECT_TRUE(host.setTextParameter(PARAM_PROMPT, "xoay chậm, kính vạn hoa"));
      }
      std::this_thread::sleep_for(pause);
      frames.push_back(frame(card, f / 60.0));
    }
    host.deinstantiate();
    return frames;
  };
  const std::vector<Image> fast = render(std::chrono::milliseconds(0));
  const std::vector<Image> slow = render(std::chrono::milliseconds(25));
  ASSERT_EQ(fast.size(), slow.size());
  for (size_t f = 0; f < fast.size(); ++f) ASSERT_EQ(fast[f].pixels, slow[f].pixels) << "frame " << f;
}

TEST_F(PluginRender, AHostsTimeAloneSetsTheBeat) {
  // A host that sends only its time, frame n at n/60 s, on "Manual BPM" 120: a punch on every
  // beat is a punch every 30 frames, however fast the frames are drawn.
  start();
  host.sendBeatInfo = false;
  ASSERT_TRUE(host.setParameter(PARAM_PRESET, 1));  // Beat Zoom: zoom đập theo nhịp
  const Image card = makeTestCard(W, H);
  std::vector<float> zoom;
  for (int f = 0; f < 121; ++f) {
    frame(card, f / 60.0);
    zoom.push_back(slotValue(kinetra->lastUniforms(), INVZ));
  }
  std::vector<int> punches;  // frames where the picture is scaled most: the smallest inverse scale
  for (int f = 1; f + 1 < static_cast<int>(zoom.size()); ++f) {
    if (zoom[f] < zoom[f - 1] && zoom[f] <= zoom[f + 1]) punches.push_back(f);
  }
  ASSERT_GE(punches.size(), 3u);
  for (size_t i = 1; i < punches.size(); ++i) EXPECT_EQ(punches[i] - punches[i - 1], 30) << "punch " << i;
}

TEST_F(PluginRender, CoarseBeatReportsStillMoveThePictureEveryFrame) {
  // A host that reports its bar phase from the audio thread every 23 ms, in quarter-bar steps,
  // while it draws at 60 fps: the picture turns a little on every frame, never back.
  start();
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "xoay chậm"));  // turns steadily with the beats
  host.sendBeatInfo = false;
  const Image card = makeTestCard(W, H);
  const double bpm = 128;
  double nextReport = 0, previousAngle = 0;
  int still = 0, backwards = 0;
  for (int f = 0; f < 240; ++f) {
    const double t = f / 60.0;
    for (; nextReport <= t; nextReport += 0.023) {
      const double bars = nextReport * bpm / 240.0;
      BeatInfoStruct beat{float(bpm), float(std::floor((bars - std::floor(bars)) * 4.0) / 4.0)};
      host.call(FF_SET_TIME, FFMixedFromPointer(&nextReport), host.instance());  // its time goes with its audio
      host.call(FF_SET_BEATINFO, FFMixedFromPointer(&beat), host.instance());
    }
    frame(card, t);
    const Uniforms& u = kinetra->lastUniforms();
    const double angle = std::atan2(slotValue(u, SINR), slotValue(u, COSR));  // falls as the beats rise
    if (f > 60) {  // after the first steps: the clock knows the host's step by then
      if (angle == previousAngle) ++still;
      if (angle > previousAngle) ++backwards;
    }
    previousAngle = angle;
  }
  EXPECT_EQ(still, 0);
  EXPECT_EQ(backwards, 0);
}

TEST_F(PluginRender, AFrameNamingNoTextureIsRefusedWithoutAGlError) {
  start();
  GLuint deleted = 0;
  glGenTextures(1, &deleted);
  glBindTexture(GL_TEXTURE_2D, deleted);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &deleted);
  for (GLuint name : {deleted, GLuint(0xBEEF)}) {
    FFGLTextureStruct texture{W, H, W, H, name};
    FFGLTextureStruct* textures[1] = {&texture};
    ProcessOpenGLStruct record{1, textures, 0};
    EXPECT_EQ(host.call(FF_PROCESS_OPENGL, FFMixedFromPointer(&record), host.instance()).UIntValue, FF_FAIL) << name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
  }
  EXPECT_EQ(kinetra->framesDrawn(), 0u);
  // The next frame with a real texture draws as usual.
  const Image card = makeTestCard(W, H);
  frame(card, 0.1);
  EXPECT_EQ(kinetra->framesDrawn(), 1u);
}

TEST_F(PluginRender, EveryPresetMovesThePictureWithoutGarbage) {
  start(64, 36);
  const Image card = makeTestCard(64, 36);
  const size_t count = presets().size();
  double t = 0;
  for (size_t i = 1; i <= count; ++i) {
    ASSERT_TRUE(host.setParameter(PARAM_PRESET, static_cast<float>(i)));
    double moved = 0;
    for (int f = 0; f < 24; ++f) {
      const Image out = frame(card, t += 0.17);
      moved = std::max(moved, meanDifference(out, card));
      // A flat frame (one colour everywhere) where a picture is expected means a broken
      // state; blackouts, full flashes and faded-out frames are meant to be flat.
      const Uniforms& u = kinetra->lastUniforms();
      const bool meantFlat = slotValue(u, BLACK) > 0.5f || slotValue(u, FLASH) > 0.5f || slotValue(u, ALPHA) < 0.5f;
      bool flat = true;
      for (size_t p = 4; p < out.pixels.size() && flat; ++p) flat = out.pixels[p] == out.pixels[p % 4];
      EXPECT_TRUE(!flat || meantFlat) << presets()[i - 1].name << " frame " << f;
    }
    EXPECT_GT(moved, 2.0) << presets()[i - 1].name;
  }
}

// Every preset in turn, with cross-fades between them, at 150 % intensity and a partial mix:
// the frames drawn through shaders built for the programs' stages are the general shader's.
TEST_F(PluginRender, ShadersBuiltForTheProgramDrawTheGeneralShadersFrames) {
  const Image card = makeTestCard(64, 36);
  auto render = [&](VariantPolicy policy, uint64_t& variantFrames) {
    setVariantPolicy(policy);
    start(64, 36);
    EXPECT_TRUE(host.setParameter(PARAM_INTENSITY, 150.0f));
    std::vector<Image> frames;
    double t = 0;
    for (size_t i = 1; i <= presets().size(); ++i) {
      EXPECT_TRUE(host.setParameter(PARAM_PRESET, static_cast<float>(i)));
      EXPECT_TRUE(host.setParameter(PARAM_MIX, i % 3 == 0 ? 0.7f : 1.0f));
      for (int f = 0; f < 8; ++f) frames.push_back(frame(card, t += 0.13));
    }
    variantFrames = kinetra->variantFramesDrawn();
    host.deinstantiate();
    return frames;
  };
  uint64_t generalOnly = 0, built = 0;
  const std::vector<Image> general = render(VariantPolicy::Never, generalOnly);
  const std::vector<Image> special = render(VariantPolicy::Blocking, built);
  EXPECT_EQ(generalOnly, 0u);
  EXPECT_EQ(built, general.size()) << "every frame drawn through a variant";
  ASSERT_EQ(general.size(), special.size());
  for (size_t f = 0; f < general.size(); ++f) ASSERT_EQ(general[f].pixels, special[f].pixels) << "frame " << f;
}

// Every pixel black, with the alpha of `like`'s pixel.
bool exactBlack(const Image& img, const Image& like) {
  for (size_t i = 0; i < img.pixels.size(); i += 4)
    if (img.pixels[i] || img.pixels[i + 1] || img.pixels[i + 2] || img.pixels[i + 3] != like.pixels[i + 3]) return false;
  return true;
}

// The frames below run at 30 fps from 0 s: the host's clock moves on one frame at a time, as
// in a show (a jump of seconds would read as a stall).
TEST_F(PluginRender, AHeldBlackIsExactBlackForItsSpanAndNoLonger) {
  start();
  // At 120 bpm the black step is beats 4 to 6 of each 6-beat cycle: 2 s to 3 s, 5 s to 6 s.
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "giữ nguyên 4 nhịp rồi màn đen 2 nhịp"));
  Image card = makeTestCard(W, H);
  card.at(3, 3)[3] = 128;  // a half-transparent pixel keeps its alpha
  card.at(3, 3)[0] = card.at(3, 3)[1] = card.at(3, 3)[2] = 100;
  for (int f = 0; f <= 200; ++f) {
    const Image out = frame(card, f / 30.0);
    if (f % 30 == 0) continue;  // on a beat line: the grid decides, whichever frame it falls in
    const int beat = (2 * f / 30) % 6;
    const bool black = beat >= 4;
    EXPECT_EQ(exactBlack(out, card), black) << "frame " << f;
    if (!black) {
      EXPECT_LE(maxDifference(out, card), 1) << "frame " << f;
    }
  }
}

TEST_F(PluginRender, FreezeHoldsThePictureWhileTheInputChanges) {
  start();
  // Beat 4 of each bar at 120 bpm: 1.5 s to 2 s, 3.5 s to 4 s.
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "đứng hình nhịp 4"));
  auto input = [](int f) { return markedCard(W, H, 4 + f % 88, 10 + f % 30); };
  std::vector<Image> out;
  for (int f = 0; f <= 125; ++f) out.push_back(frame(input(f), f / 30.0));
  for (int f : {40, 44, 61, 70, 104, 121})
    EXPECT_LE(maxDifference(out[f], input(f)), 1) << "frame " << f << " plays";
  // The hold starts with the picture of its first frame (45 or 46, as the grid falls) and
  // keeps it to its end; the next hold takes a picture of its own.
  EXPECT_TRUE(maxDifference(out[46], input(45)) <= 1 || maxDifference(out[46], input(46)) <= 1);
  for (int f = 47; f < 60; ++f) EXPECT_EQ(out[f].pixels, out[46].pixels) << "frame " << f;
  for (int f = 107; f < 120; ++f) EXPECT_EQ(out[f].pixels, out[106].pixels) << "frame " << f;
  EXPECT_GT(maxDifference(out[106], out[46]), 100);
}

TEST_F(PluginRender, APromptChangeAndRestartStartTheHistoryClean) {
  start();
  ASSERT_TRUE(host.setParameter(PARAM_SMOOTH, 0));
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "đóng băng khung hình"));  // holds for ever
  const Image a = markedCard(W, H, 20, 20), b = markedCard(W, H, 50, 30), c = markedCard(W, H, 70, 10);
  int f = 0;
  auto next = [&](const Image& input) { return frame(input, f++ / 30.0); };
  EXPECT_LE(maxDifference(next(a), a), 1);
  EXPECT_LE(maxDifference(next(b), a), 1);
  ASSERT_TRUE(host.setParameter(PARAM_RESTART, 1));
  EXPECT_LE(maxDifference(next(b), b), 1);  // restarted: a new picture
  EXPECT_LE(maxDifference(next(c), b), 1);
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "freeze frame"));  // the same program, a new prompt
  EXPECT_LE(maxDifference(next(c), c), 1);
  EXPECT_LE(maxDifference(next(a), c), 1);
}

TEST_F(PluginRender, TrailsFadeByTheClockWhateverTheFrameRate) {
  // A white dot until 0.5 s, then nothing: what it leaves fades as exp(-(t - 0.5) / 0.35 s),
  // at 30 fps as at 60 fps, down to nothing.
  auto render = [&](int fps) {
    start();
    EXPECT_TRUE(host.setTextParameter(PARAM_PROMPT, "vệt bóng mờ"));
    std::vector<int> tenths;  // the dot's red at 0.0 s, 0.1 s, ... 3.0 s
    for (int f = 0; f <= 3 * fps; ++f) {
      const double t = double(f) / fps;
      const Image out = frame(f <= fps / 2 ? markedCard(W, H, 48, 27) : markedCard(W, H, -9, -9), t);
      if (f % (fps / 10) == 0) tenths.push_back(out.at(48, 27)[0]);
    }
    EXPECT_EQ(kinetra->historyBytes(), 2u * W * H * 8u);  // two half-float frames of the output's size
    host.deinstantiate();
    return tenths;
  };
  const std::vector<int> at30 = render(30), at60 = render(60);
  ASSERT_EQ(at30.size(), 31u);
  ASSERT_EQ(at60.size(), 31u);
  for (size_t i = 0; i < at30.size(); ++i) {
    const double t = 0.1 * i;
    const double want = t <= 0.5 ? 255 : 255 * std::exp(-(t - 0.5) / 0.35);
    EXPECT_NEAR(at30[i], want, 3) << t;
    EXPECT_NEAR(at60[i], at30[i], 3) << t;
  }
  EXPECT_EQ(at30.back(), 0);
  EXPECT_EQ(at60.back(), 0);
}

TEST_F(PluginRender, TheHistoryLivesOnlyWhileTheProgramNeedsIt) {
  start();
  ASSERT_TRUE(host.setParameter(PARAM_SMOOTH, 0));
  const Image card = makeTestCard(W, H);
  frame(card, 0);
  EXPECT_EQ(kinetra->historyBytes(), 0u);
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "echo, xoay chậm"));
  frame(card, 0.1);
  EXPECT_GT(kinetra->historyBytes(), 0u);
  ASSERT_TRUE(host.setTextParameter(PARAM_PROMPT, "xoay chậm"));
  frame(card, 0.2);  // still fading out
  frame(card, 0.3);
  EXPECT_EQ(kinetra->historyBytes(), 0u);
}

// A host may resize the output on any frame: the history follows the size, forgetting the
// frames it held, and a size it cannot make leaves nothing behind.
TEST_F(PluginRender, TheHistoryFollowsTheOutputsSize) {
  FrameHistory history;
  const FFGLFramebufferBindings host = FFGLFramebufferBindings::Current();
  ASSERT_TRUE(history.ensure(64, 36, true));
  EXPECT_EQ(history.bytes(), 2u * 64 * 36 * 8);  // trails: two half-float frames
  EXPECT_FALSE(history.hasFrame());
  history.beginFrame();
  history.finishFrame(host);
  EXPECT_TRUE(history.hasFrame());
  ASSERT_TRUE(history.ensure(64, 36, true));  // the same size keeps what it holds
  EXPECT_TRUE(history.hasFrame());
  ASSERT_TRUE(history.ensure(32, 18, true));
  EXPECT_FALSE(history.hasFrame());
  EXPECT_EQ(history.bytes(), 2u * 32 * 18 * 8);
  ASSERT_TRUE(history.ensure(32, 18, false));  // a freeze alone: one 8-bit frame
  EXPECT_EQ(history.bytes(), 32u * 18 * 4);
  history.beginFrame();
  history.finishFrame(host);
  EXPECT_TRUE(history.hasFrame());
  EXPECT_FALSE(history.ensure(0, 18, false));
  EXPECT_EQ(history.bytes(), 0u);
  history.release();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace knt
