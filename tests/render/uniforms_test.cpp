#include "render/uniforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace knt {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// The facts of one frame as the frame pipeline hands them over; 1920x1080 Auto by default.
struct Frame {
  float vpW = 1920, vpH = 1080;
  int edgeMode = 1;
  bool lowReady = false;
  float lowLod = 0, lowMax = 0;
  float quality = 0, mix = 1;
};

Uniforms pack(const State& s, const Frame& f = {}) {
  Uniforms u;
  packUniforms(s, f.vpW / f.vpH, f.vpW, f.vpH, 1.0f, 1.0f, f.edgeMode, f.lowReady, f.lowLod,
               f.lowMax, f.quality, f.mix, u);
  return u;
}

float at(const Uniforms& u, Slot slot, int offset = 0) {
  return u.u[slot.vec][slot.comp + offset];
}

TEST(PackUniforms, NeutralStateSwitchesNothingOn) {
  Uniforms u;
  for (auto& v : u.u)
    for (float& c : v) c = 7.0f;  // what the last frame left behind
  u.flags = -1;
  packUniforms(State{}, 4.0f / 3.0f, 640, 480, 0.5f, 0.75f, 1, false, 0, 0, 0, 1, u);

  EXPECT_EQ(u.flags, 0);
  EXPECT_EQ(at(u, RES), 640);
  EXPECT_EQ(at(u, RES, 1), 480);
  EXPECT_FLOAT_EQ(at(u, ASPECT), 4.0f / 3.0f);
  EXPECT_EQ(at(u, MAXUV), 0.5f);
  EXPECT_EQ(at(u, MAXUV, 1), 0.75f);
  EXPECT_EQ(at(u, INVZ), 1);
  EXPECT_EQ(at(u, COSR), 1);
  EXPECT_EQ(at(u, SINR), 0);
  EXPECT_EQ(at(u, MIXAMT), 1);
  EXPECT_EQ(at(u, INVS), 1);
  EXPECT_EQ(at(u, INVS, 1), 1);
  EXPECT_EQ(at(u, TC), 0.5f);
  EXPECT_EQ(at(u, TC, 1), 0.5f);
  EXPECT_EQ(at(u, TILTD), 2);
  EXPECT_EQ(at(u, WAVEFREQ), 3);
  EXPECT_EQ(at(u, RIPFREQ), 22);
  EXPECT_EQ(at(u, RIPRING), -1);
  EXPECT_EQ(at(u, KALSEG), 6);
  EXPECT_EQ(at(u, TILEN), 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(at(u, FLASHCOL, i), 1);
    EXPECT_EQ(at(u, TINTCOL, i), 1);
  }
  EXPECT_EQ(at(u, ALPHA), 1);
  EXPECT_EQ(at(u, TUNDARK), 1);
  EXPECT_EQ(at(u, EDGEAA), 0);
  // Rows that carry nothing this frame are cleared, not left from the last one.
  for (int vec : {5, 6, 7, 8, 27, 28})
    for (int c = 0; c < 4; ++c) EXPECT_EQ(u.u[vec][c], 0) << "U[" << vec << "]." << c;
  EXPECT_EQ(u.u[17][3], 0);
}

TEST(PackUniforms, InverseZoomIncludesCoverAndIsBounded) {
  struct Case {
    float zoom, cover, invz;
  } cases[] = {
      {1, 0, 0.5f}, {-1, 0, 2}, {0.5f, 0.5f, 0.5f}, {-4, 3, 2}, {-20, 0, 10000}, {4, 3, 1.0f / 128},
  };
  for (const Case& c : cases) {
    State s;
    s.zoom = c.zoom;
    s.cover = c.cover;
    EXPECT_FLOAT_EQ(at(pack(s), INVZ), c.invz) << "zoom " << c.zoom << " cover " << c.cover;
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
  for (const Case& c : cases) {
    Frame f;
    f.quality = c.quality;
    f.vpW = c.w;
    f.vpH = c.h;
    const Uniforms u = pack(State{}, f);
    EXPECT_EQ(at(u, TAPS), c.taps) << c.quality << " " << c.w << "x" << c.h;
    EXPECT_EQ(at(u, FASTQ), c.fastq) << c.quality << " " << c.w << "x" << c.h;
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
  Frame f;
  f.vpW = 200;
  f.vpH = 100;  // aspect 2
  const Uniforms u = pack(s, f);
  EXPECT_FLOAT_EQ(at(u, PAN), 0.2f);
  EXPECT_FLOAT_EQ(at(u, PAN, 1), -0.2f);
  EXPECT_FLOAT_EQ(at(u, FOCUS), 0.2f);  // 0.2 x aspect 2 x weight 0.5
  EXPECT_FLOAT_EQ(at(u, FOCUS, 1), -0.05f);
  EXPECT_FLOAT_EQ(at(u, INVS), 0.5f);
  EXPECT_FLOAT_EQ(at(u, INVS, 1), 4);
  EXPECT_NEAR(at(u, COSR), 0, 1e-7);
  EXPECT_FLOAT_EQ(at(u, SINR), 1);
  // The screen centre samples the picture at (P + (1 - z) R F) / (aspect, 1) + 0.5.
  EXPECT_NEAR(at(u, TC), (0.2 + 0.5 * (1 * -0.05)) / 2 + 0.5, 1e-6);
  EXPECT_NEAR(at(u, TC, 1), -0.2 + 0.5 * (-1 * 0.2) + 0.5, 1e-6);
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
    EXPECT_EQ(at(u, TILT_FLIP), c.flipAxis);
    const double a = c.tiltX, b = c.tiltY;
    EXPECT_NEAR(at(u, TILT_U), std::cos(b), 1e-6);
    EXPECT_NEAR(at(u, TILT_U, 2), -std::sin(b), 1e-6);
    EXPECT_NEAR(at(u, TILT_V, 1), std::cos(a), 1e-6);
    EXPECT_NEAR(at(u, TILT_N, 2), std::cos(a) * std::cos(b), 1e-6);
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
  Frame f;
  Uniforms u = pack(s, f);
  EXPECT_EQ(u.flags & (F_PAR | F_BLUR | F_GLOW), 0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(u.u[PARAMT.vec][c], 0);
  EXPECT_EQ(at(u, BLURAMT), 0.5f);  // written whether or not its stage runs

  f.lowReady = true;
  f.lowLod = 1.5f;
  f.lowMax = 9;
  u = pack(s, f);
  EXPECT_EQ(u.flags & (F_PAR | F_BLUR | F_GLOW), F_PAR | F_BLUR | F_GLOW);
  EXPECT_EQ(at(u, PARAMT), 0.5f);
  EXPECT_EQ(at(u, PARXY), 0.1f);
  EXPECT_EQ(at(u, PARXY, 1), -0.2f);
  EXPECT_EQ(at(u, DOLLY), 0.3f);
  EXPECT_EQ(at(u, LOWLOD), 1.5f);
  EXPECT_EQ(at(u, LOWMAX), 9);
}

TEST(PackUniforms, FlagsComeFromTheStateWithStrictThresholds) {
  struct Case {
    const char* what;
    void (*apply)(State&, Frame&);
    int32_t flags;
  } cases[] = {
      {"tile 1 of 1", [](State& s, Frame&) { s.tile = 1; s.tileCount = 1; }, 0},
      {"tile 1 of 2", [](State& s, Frame&) { s.tile = 1; s.tileCount = 2; }, F_TILE},
      {"wave at threshold", [](State& s, Frame&) { s.waveAmpX = 0.00001f; }, 0},
      {"wave y", [](State& s, Frame&) { s.waveAmpY = 0.00002f; }, F_WAVE},
      {"negative swirl", [](State& s, Frame&) { s.swirl = -0.5f; }, F_SWIRL},
      {"pinch", [](State& s, Frame&) { s.bulge = -0.3f; }, F_BULGE},
      {"heat haze", [](State& s, Frame&) { s.heatAmp = 0.01f; }, F_WOB},
      {"ripple", [](State& s, Frame&) { s.rippleAmp = 0.05f; }, F_RIP},
      {"kaleidoscope", [](State& s, Frame&) { s.kaleido = 0.5f; }, F_KAL},
      {"mirror", [](State& s, Frame&) { s.mirror = 1; }, F_MIR},
      {"scroll half on", [](State& s, Frame&) { s.scrollOn = 0.5f; }, 0},
      {"scroll", [](State& s, Frame&) { s.scrollOn = 1; }, F_SCROLL},
      {"tunnel", [](State& s, Frame&) { s.tunnel = 0.5f; }, F_TUN | F_POST},
      {"vhs", [](State& s, Frame&) { s.vhs = 0.5f; }, F_VHS | F_POST},
      {"pixelate", [](State& s, Frame&) { s.pixelate = 0.5f; }, F_PIX},
      {"glitch", [](State& s, Frame&) { s.glitch = 1; }, F_GLITCH},
      {"rgb split", [](State& s, Frame&) { s.rgbSplit = 0.01f; }, F_RGB},
      {"zoom blur", [](State& s, Frame&) { s.zoomBlur = 0.2f; }, F_ZBLUR},
      {"negative hue", [](State& s, Frame&) { s.hue = -0.2f; }, F_COLOR},
      {"tint", [](State& s, Frame&) { s.tint = 0.5f; }, F_COLOR},
      {"negative contrast", [](State& s, Frame&) { s.contrast = -0.5f; }, F_COLOR},
      {"sweep", [](State& s, Frame&) { s.sweep = 1; }, F_OVER},
      {"snow and grain", [](State& s, Frame&) { s.snow = 1; s.grain = 1; }, F_OVER | F_POST},
      {"letterbox", [](State& s, Frame&) { s.letterbox = 1; }, F_POST},
      {"fade", [](State& s, Frame&) { s.alpha = 0.5f; }, F_ALPHA},
      {"mix", [](State&, Frame& f) { f.mix = 0.5f; }, F_MIX},
      {"dolly alone", [](State& s, Frame& f) { s.dolly = -0.0021f; f.lowReady = true; }, F_PAR},
      {"NaN swirl", [](State& s, Frame&) { s.swirl = NaN; }, 0},
      {"NaN mix", [](State&, Frame& f) { f.mix = NaN; }, 0},
  };
  for (const Case& c : cases) {
    State s;
    Frame f;
    c.apply(s, f);
    EXPECT_EQ(pack(s, f).flags, c.flags) << c.what;
  }
}

TEST(PackUniforms, NonFiniteValuesReachTheShaderAsZero) {
  State s;
  s.swirl = NaN;
  s.panX = NaN;
  s.glitchSeed = INF;
  s.zoom = INF;
  Frame f;
  f.mix = NaN;
  const Uniforms u = pack(s, f);
  EXPECT_EQ(at(u, SWIRL), 0);
  EXPECT_EQ(u.flags & F_SWIRL, 0);
  EXPECT_EQ(at(u, PAN), 0);
  EXPECT_EQ(at(u, TC), 0.5f);  // derived from the cleaned pan
  EXPECT_EQ(at(u, GSEED), 0);
  EXPECT_EQ(at(u, INVZ), 0);   // an infinite zoom shows nothing of the picture's scale
  EXPECT_EQ(at(u, MIXAMT), 0);
  for (const auto& v : u.u)
    for (float c : v) EXPECT_TRUE(std::isfinite(c));
}

TEST(PackUniforms, EdgeSmoothingOnlyInTheTransparentMode) {
  for (int mode = 0; mode <= 3; ++mode) {
    Frame f;
    f.edgeMode = mode;
    EXPECT_EQ(at(pack(State{}, f), EDGEAA), mode == 3 ? 1 : 0) << "edge mode " << mode;
  }
}

}  // namespace
}  // namespace knt
