/*
 * Checks packUniforms, which turns a State of the look and the FrameFacts of one frame (viewport,
 * quality, edge mode, mix, readiness of the low-resolution copy and the history) into the Uniforms
 * rows and the flags word the shader reads. Each test builds a State, adjusts a 1920x1080 frame
 * from hd(), packs it through pack() and reads values back by named slot with slotValue. Together
 * they pin the derived values, the flags that turn on only strictly above a threshold or once the
 * texture they need is ready, the rows cleared on every frame, and non-finite inputs sent on as
 * zero.
 */
#include "render/uniforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace knt {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// A frame of 1920x1080, "Quality" Auto, by default.
FrameFacts hd() {
  // Edge mode 1 keeps EDGEAA at 0, since the edge test below shows that only mode 3 sets it.
  FrameFacts f;
  f.vpW = 1920;
  f.vpH = 1080;
  f.edgeMode = 1;
  return f;
}

// Packs into a fresh Uniforms, so values left by an earlier frame cannot show here; the neutral
// test covers that case by packing over a filled one.
Uniforms pack(const State& s, const FrameFacts& f = hd()) {
  Uniforms u;
  packUniforms(s, f, u);
  return u;
}

TEST(PackUniforms, NeutralStateSwitchesNothingOn) {
  Uniforms u;
  for (auto& v : u.u)
    for (float& c : v) c = 7.0f;  // what the last frame left behind
  // flags -1 sets every bit, so a result of 0 shows the word is written afresh and not or-ed into.
  u.flags = -1;
  FrameFacts f;
  f.vpW = 640;
  f.vpH = 480;
  f.uvMaxX = 0.5f;
  f.uvMaxY = 0.75f;
  packUniforms(State{}, f, u);

  EXPECT_EQ(u.flags, 0);
  EXPECT_EQ(slotValue(u, RES), 640);
  EXPECT_EQ(slotValue(u, RES, 1), 480);
  EXPECT_FLOAT_EQ(slotValue(u, ASPECT), 4.0f / 3.0f);
  EXPECT_EQ(slotValue(u, MAXUV), 0.5f);
  EXPECT_EQ(slotValue(u, MAXUV, 1), 0.75f);
  // The neutral camera has scale 1, no rotation and a texture centre of 0.5. Settings such as tilt
  // depth 2, kaleidoscope segments 6 and tile count 2 get fixed values even though their flags are
  // off.
  EXPECT_EQ(slotValue(u, INVZ), 1);
  EXPECT_EQ(slotValue(u, COSR), 1);
  EXPECT_EQ(slotValue(u, SINR), 0);
  EXPECT_EQ(slotValue(u, MIXAMT), 1);
  EXPECT_EQ(slotValue(u, INVS), 1);
  EXPECT_EQ(slotValue(u, INVS, 1), 1);
  EXPECT_EQ(slotValue(u, TC), 0.5f);
  EXPECT_EQ(slotValue(u, TC, 1), 0.5f);
  EXPECT_EQ(slotValue(u, TILTD), 2);
  EXPECT_EQ(slotValue(u, WAVEFREQ), 3);
  EXPECT_EQ(slotValue(u, RIPFREQ), 22);
  EXPECT_EQ(slotValue(u, RIPRING), -1);
  EXPECT_EQ(slotValue(u, KALSEG), 6);
  EXPECT_EQ(slotValue(u, TILEN), 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(slotValue(u, FLASHCOL, i), 1);
    EXPECT_EQ(slotValue(u, TINTCOL, i), 1);
  }
  EXPECT_EQ(slotValue(u, ALPHA), 1);
  EXPECT_EQ(slotValue(u, TUNDARK), 1);
  EXPECT_EQ(slotValue(u, EDGEAA), 0);
  // Rows that carry nothing this frame are cleared, not left from the last one.
  for (int vec : {5, 6, 7, 8, 27, 28})
    for (int c = 0; c < 4; ++c) EXPECT_EQ(u.u[vec][c], 0) << "U[" << vec << "]." << c;
  // Element 3 of row 17 is cleared as well.
  EXPECT_EQ(u.u[17][3], 0);
}

TEST(PackUniforms, InverseZoomIncludesCoverAndIsBounded) {
  struct Case {
    float zoom, cover, invz;
  } cases[] = {
      {1, 0, 0.5f}, {-1, 0, 2}, {0.5f, 0.5f, 0.5f}, {-4, 3, 2}, {-20, 0, 10000}, {4, 3, 1.0f / 128},
  };
  // INVZ is 2 to the power of -(zoom + cover), capped at 10000. For example zoom -4 and cover 3
  // give 2^1 = 2, zoom 4 and cover 3 give 2^-7 = 1/128, and zoom -20 would give 2^20 but stops at
  // the cap.
  for (const Case& c : cases) {
    State s;
    s.zoom = c.zoom;
    s.cover = c.cover;
    EXPECT_FLOAT_EQ(slotValue(pack(s), INVZ), c.invz) << "zoom " << c.zoom << " cover " << c.cover;
  }
}

TEST(PackUniforms, ZoomBlurTapsAndFastPathFollowQualityAndSize) {
  struct Case {
    float quality, w, h, taps, fastq;
  } cases[] = {
      {0, 1920, 1080, 12, 0},  // Auto: 12 up to about 2.1 Mpx
      {0, 3840, 2160, 6, 0},   // fewer above, still the full path
      {0, 4096, 2160, 6, 1},   // above 8.5 Mpx the fast path
      {0, 7680, 4320, 4, 1},   // never below 4
      {0, 1, 1, 12, 0},
      {1, 4096, 2160, 16, 0},  // Best: always 16, never fast
      {2, 640, 360, 6, 1},     // Fast
  };
  // Pixel counts behind the rows: 1920x1080 is 2.07 Mpx and keeps 12 taps. 3840x2160 is 8.29 Mpx,
  // with 6 taps on the full path. 4096x2160 is 8.85 Mpx and crosses into the fast path.
  for (const Case& c : cases) {
    FrameFacts f = hd();
    f.quality = c.quality;
    f.vpW = c.w;
    f.vpH = c.h;
    const Uniforms u = pack(State{}, f);
    EXPECT_EQ(slotValue(u, TAPS), c.taps) << c.quality << " " << c.w << "x" << c.h;
    EXPECT_EQ(slotValue(u, FASTQ), c.fastq) << c.quality << " " << c.w << "x" << c.h;
  }
}

TEST(PackUniforms, CameraSlotsInScreenUnits) {
  State s;
  s.zoom = 1;  // INVZ 0.5
  s.rotation = float(M_PI / 2);
  s.panX = 0.1f;
  s.panY = -0.2f;
  s.focusX = 0.2f;
  s.focusY = -0.1f;
  s.focusWeight = 0.5f;
  s.stretchX = 1;
  s.stretchY = -2;
  FrameFacts f = hd();
  f.vpW = 200;
  f.vpH = 100;  // aspect 2
  const Uniforms u = pack(s, f);
  // Pan x is scaled by the aspect (0.1 x 2 = 0.2); pan y is not.
  EXPECT_FLOAT_EQ(slotValue(u, PAN), 0.2f);
  EXPECT_FLOAT_EQ(slotValue(u, PAN, 1), -0.2f);
  EXPECT_FLOAT_EQ(slotValue(u, FOCUS), 0.2f);  // 0.2 x aspect 2 x weight 0.5
  EXPECT_FLOAT_EQ(slotValue(u, FOCUS, 1), -0.05f);
  // INVS is 2 to the power of minus the stretch: 2^-1 = 0.5 and 2^2 = 4.
  EXPECT_FLOAT_EQ(slotValue(u, INVS), 0.5f);
  EXPECT_FLOAT_EQ(slotValue(u, INVS, 1), 4);
  EXPECT_NEAR(slotValue(u, COSR), 0, 1e-7);
  EXPECT_FLOAT_EQ(slotValue(u, SINR), 1);
  // The screen centre samples the picture at (P + (1 - z) R F) / (aspect, 1) + 0.5.
  EXPECT_NEAR(slotValue(u, TC), (0.2 + 0.5 * (1 * -0.05)) / 2 + 0.5, 1e-6);
  EXPECT_NEAR(slotValue(u, TC, 1), -0.2 + 0.5 * (-1 * 0.2) + 0.5, 1e-6);
}

TEST(PackUniforms, TiltIsAnOrthonormalBasisWithFlipAxis) {
  struct Case {
    float tiltX, tiltY, flipAxis;
  } cases[] = {{0.5f, 0, 2}, {0.2f, -0.3f, 1}, {-0.4f, 0.4f, 1}, {2.5f, 0.1f, 2}};
  for (const Case& c : cases) {
    State s;
    s.tiltX = c.tiltX;
    s.tiltY = c.tiltY;
    const Uniforms u = pack(s);
    SCOPED_TRACE(testing::Message() << "tilt " << c.tiltX << ", " << c.tiltY);
    EXPECT_TRUE(u.flags & F_TILT);
    // In these cases the flip axis is 2 where |tiltX| is the larger and 1 where |tiltY| is as
    // large or larger.
    EXPECT_EQ(slotValue(u, TILT_FLIP), c.flipAxis);
    const double a = c.tiltX, b = c.tiltY;
    EXPECT_NEAR(slotValue(u, TILT_U), std::cos(b), 1e-6);
    EXPECT_NEAR(slotValue(u, TILT_U, 2), -std::sin(b), 1e-6);
    EXPECT_NEAR(slotValue(u, TILT_V, 1), std::cos(a), 1e-6);
    EXPECT_NEAR(slotValue(u, TILT_N, 2), std::cos(a) * std::cos(b), 1e-6);
    // The rows from TILT_U to TILT_N must be adjacent. Every pair has a dot product of 0 and each
    // row has length 1.
    for (int i = TILT_U.vec; i <= TILT_N.vec; ++i) {
      for (int j = TILT_U.vec; j <= TILT_N.vec; ++j) {
        const double dot = double(u.u[i][0]) * u.u[j][0] + double(u.u[i][1]) * u.u[j][1] +
                           double(u.u[i][2]) * u.u[j][2];
        EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-6) << "U[" << i << "] . U[" << j << "]";
      }
    }
  }
  // At the threshold (the test is strict) the tilt stays off and its rows stay 0.
  State s;
  s.tiltX = 0.0001f;
  s.tiltY = -0.0001f;
  const Uniforms u = pack(s);
  EXPECT_EQ(u.flags & F_TILT, 0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(u.u[TILT_N.vec][c], 0);
}

TEST(PackUniforms, LowResolutionEffectsNeedTheCopy) {
  State s;
  s.parallax = 0.5f;
  s.parallaxX = 0.1f;
  s.parallaxY = -0.2f;
  s.dolly = 0.3f;
  s.blur = 0.5f;
  s.glow = 1;
  FrameFacts f = hd();
  Uniforms u = pack(s, f);
  EXPECT_EQ(u.flags & (F_PAR | F_BLUR | F_GLOW), 0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(u.u[PARAMT.vec][c], 0);
  EXPECT_EQ(slotValue(u, BLURAMT), 0.5f);  // written whether or not its stage runs

  // Once the copy is ready, all three flags turn on, and LOWLOD and LOWMAX carry lowLod and lowMax
  // unchanged.
  f.lowReady = true;
  f.lowLod = 1.5f;
  f.lowMax = 9;
  u = pack(s, f);
  EXPECT_EQ(u.flags & (F_PAR | F_BLUR | F_GLOW), F_PAR | F_BLUR | F_GLOW);
  EXPECT_EQ(slotValue(u, PARAMT), 0.5f);
  EXPECT_EQ(slotValue(u, PARXY), 0.1f);
  EXPECT_EQ(slotValue(u, PARXY, 1), -0.2f);
  EXPECT_EQ(slotValue(u, DOLLY), 0.3f);
  EXPECT_EQ(slotValue(u, LOWLOD), 1.5f);
  EXPECT_EQ(slotValue(u, LOWMAX), 9);
}

// The rows show the rules. Sign does not matter: negative swirl, hue, contrast, dolly and whip all
// turn their flags on. Wave stays off at 0.00001 and turns on at 0.00002. Scroll needs more than
// 0.5. Tiling needs a count above 1. Trails need a ready history. Tunnel, VHS, snow with grain,
// and letterbox also set F_POST. A NaN switches nothing on.
TEST(PackUniforms, FlagsComeFromTheStateWithStrictThresholds) {
  struct Case {
    const char* what;
    void (*apply)(State&, FrameFacts&);
    int32_t flags;
  } cases[] = {
      {"tile 1 of 1", [](State& s, FrameFacts&) { s.tile = 1; s.tileCount = 1; }, 0},
      {"tile 1 of 2", [](State& s, FrameFacts&) { s.tile = 1; s.tileCount = 2; }, F_TILE},
      {"wave at threshold", [](State& s, FrameFacts&) { s.waveAmpX = 0.00001f; }, 0},
      {"wave y", [](State& s, FrameFacts&) { s.waveAmpY = 0.00002f; }, F_WAVE},
      {"negative swirl", [](State& s, FrameFacts&) { s.swirl = -0.5f; }, F_SWIRL},
      {"pinch", [](State& s, FrameFacts&) { s.bulge = -0.3f; }, F_BULGE},
      {"heat haze", [](State& s, FrameFacts&) { s.heatAmp = 0.01f; }, F_WOB},
      {"ripple", [](State& s, FrameFacts&) { s.rippleAmp = 0.05f; }, F_RIP},
      {"kaleidoscope", [](State& s, FrameFacts&) { s.kaleido = 0.5f; }, F_KAL},
      {"mirror", [](State& s, FrameFacts&) { s.mirror = 1; }, F_MIR},
      {"scroll half on", [](State& s, FrameFacts&) { s.scrollOn = 0.5f; }, 0},
      {"scroll", [](State& s, FrameFacts&) { s.scrollOn = 1; }, F_SCROLL},
      {"tunnel", [](State& s, FrameFacts&) { s.tunnel = 0.5f; }, F_TUN | F_POST},
      {"vhs", [](State& s, FrameFacts&) { s.vhs = 0.5f; }, F_VHS | F_POST},
      {"pixelate", [](State& s, FrameFacts&) { s.pixelate = 0.5f; }, F_PIX},
      {"glitch", [](State& s, FrameFacts&) { s.glitch = 1; }, F_GLITCH},
      {"rgb split", [](State& s, FrameFacts&) { s.rgbSplit = 0.01f; }, F_RGB},
      {"zoom blur", [](State& s, FrameFacts&) { s.zoomBlur = 0.2f; }, F_ZBLUR},
      {"negative hue", [](State& s, FrameFacts&) { s.hue = -0.2f; }, F_COLOR},
      {"tint", [](State& s, FrameFacts&) { s.tint = 0.5f; }, F_COLOR},
      {"negative contrast", [](State& s, FrameFacts&) { s.contrast = -0.5f; }, F_COLOR},
      {"sweep", [](State& s, FrameFacts&) { s.sweep = 1; }, F_OVER},
      {"snow and grain", [](State& s, FrameFacts&) { s.snow = 1; s.grain = 1; }, F_OVER | F_POST},
      {"letterbox", [](State& s, FrameFacts&) { s.letterbox = 1; }, F_POST},
      {"fade", [](State& s, FrameFacts&) { s.alpha = 0.5f; }, F_ALPHA},
      {"mix", [](State&, FrameFacts& f) { f.mix = 0.5f; }, F_MIX},
      {"dolly alone", [](State& s, FrameFacts& f) { s.dolly = -0.0021f; f.lowReady = true; }, F_PAR},
      {"whip", [](State& s, FrameFacts&) { s.whipY = -0.001f; }, F_WHIP},
      {"trails without a last frame", [](State& s, FrameFacts&) { s.trails = 1; }, 0},
      {"trails", [](State& s, FrameFacts& f) { s.trails = 1; f.historyReady = true; }, F_TRAILS},
      {"held black", [](State& s, FrameFacts&) { s.black = 1; }, F_BLACK},
      {"NaN swirl", [](State& s, FrameFacts&) { s.swirl = NaN; }, 0},
      {"NaN mix", [](State&, FrameFacts& f) { f.mix = NaN; }, 0},
  };
  for (const Case& c : cases) {
    State s;
    FrameFacts f = hd();
    c.apply(s, f);
    EXPECT_EQ(pack(s, f).flags, c.flags) << c.what;
  }
}

// Trails keep exp(-dt / (trails x TRAIL_SECONDS)) of the last frame: by the clock, so that two
// frames of 1/60 s keep what one of 1/30 s keeps.
TEST(PackUniforms, TrailsKeepTheLastFrameByTheClock) {
  State s;
  s.trails = 2;
  s.whipX = 0.25f;
  FrameFacts f = hd();
  f.historyReady = true;
  f.dt = 1.0 / 60;
  const float at60 = slotValue(pack(s, f), TRAILK);
  f.dt = 1.0 / 30;
  const float at30 = slotValue(pack(s, f), TRAILK);
  EXPECT_NEAR(at60, std::exp(-1.0 / 60 / (2 * TRAIL_SECONDS)), 1e-6);
  // Squaring the 60 fps factor gives the 30 fps one, since exp(-a) squared is exp(-2a).
  EXPECT_NEAR(at60 * at60, at30, 1e-6);
  EXPECT_EQ(slotValue(pack(s, f), WHIP), 0.25f);
  // With a full-precision history the trail floor is 0; the whip amount passes through as set.
  EXPECT_EQ(slotValue(pack(s, f), TRAILFLOOR), 0.0f);
  f.historyCoarse = true;  // an 8-bit history: half a step off, so that a trail reaches black
  EXPECT_NEAR(slotValue(pack(s, f), TRAILFLOOR), 0.5f / 255, 1e-9);
  f.dt = 0;  // a repeated host time: nothing fades
  EXPECT_EQ(slotValue(pack(s, f), TRAILK), 1.0f);
}

TEST(PackUniforms, NonFiniteValuesReachTheShaderAsZero) {
  State s;
  s.swirl = NaN;
  s.panX = NaN;
  s.glitchSeed = INF;
  s.zoom = INF;
  FrameFacts f = hd();
  f.mix = NaN;
  const Uniforms u = pack(s, f);
  EXPECT_EQ(slotValue(u, SWIRL), 0);
  EXPECT_EQ(u.flags & F_SWIRL, 0);
  EXPECT_EQ(slotValue(u, PAN), 0);
  EXPECT_EQ(slotValue(u, TC), 0.5f);  // derived from the cleaned pan
  EXPECT_EQ(slotValue(u, GSEED), 0);
  EXPECT_EQ(slotValue(u, INVZ), 0);   // an infinite zoom shows nothing of the picture's scale
  // A NaN mix is packed as a mix of 0.
  EXPECT_EQ(slotValue(u, MIXAMT), 0);
  // Every element of every row must be finite, not only the slots checked above.
  for (const auto& v : u.u)
    for (float c : v) EXPECT_TRUE(std::isfinite(c));
}

TEST(PackUniforms, EdgeSmoothingOnlyInTheTransparentMode) {
  // Each mode is packed from a neutral State, so EDGEAA depends on the mode alone.
  for (int mode = 0; mode <= 3; ++mode) {
    FrameFacts f = hd();
    f.edgeMode = mode;
    EXPECT_EQ(slotValue(pack(State{}, f), EDGEAA), mode == 3 ? 1 : 0) << "edge mode " << mode;
  }
}

}  // namespace
}  // namespace knt
