// The effect shader drawn directly in the headless context: real pixels checked against what
// each stage must produce. Frames are small so that a CPU renderer draws them quickly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/test_card.h"
#include "render/shader_sources.h"
#include "shader_harness.h"

namespace knt {
namespace {

constexpr double PI = 3.14159265358979323846;

struct Rgba {
  int r, g, b, a;
};

void put(Image& img, int x, int y, Rgba c) {
  uint8_t* p = img.at(x, y);
  p[0] = uint8_t(c.r);
  p[1] = uint8_t(c.g);
  p[2] = uint8_t(c.b);
  p[3] = uint8_t(c.a);
}

Rgba get(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

int maxDiff(Rgba a, Rgba b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b),
                   std::abs(a.a - b.a)});
}

Image solid(int w, int h, Rgba c) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(img, x, y, c);
  return img;
}

// Opaque picture whose red grows to the right and green downwards: any displacement shows.
Image gradient(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      put(img, x, y, {x * 255 / (w - 1), y * 255 / (h - 1), 128, 255});
  return img;
}

// A disc of `colour` on `background`, centred on pixel (cx, cy) counted from the top left.
Image marker(int w, int h, int cx, int cy, double radius, Rgba colour, Rgba background) {
  Image img = solid(w, h, background);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (std::hypot(x - cx, y - cy) <= radius) put(img, x, y, colour);
  return img;
}

struct Point {
  double x, y;  // pixel units from the top left corner of the frame
};

// Centre of mass of the red channel; false when the frame has no red at all.
bool redCentroid(const Image& img, Point& c) {
  double sum = 0, sx = 0, sy = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const double w = img.at(x, y)[0];
      sum += w;
      sx += w * (x + 0.5);
      sy += w * (y + 0.5);
    }
  }
  if (sum <= 0) return false;
  c = {sx / sum, sy / sum};
  return true;
}

class EffectShader : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    h = sharedHarness(error);
    ASSERT_NE(h, nullptr) << "no OpenGL 4.1 core context or shaders: " << error;
  }
  void TearDown() override {
    if (h) {
      EXPECT_EQ(h->takeError(), GLenum(GL_NO_ERROR)) << "a draw raised a GL error";
    }
  }
  ShaderHarness* h = nullptr;
};

TEST_F(EffectShader, AllFourShadersBuildWithTheirUniforms) {
  for (const char* fragment : {SHADER_EFFECT, SHADER_BOX, SHADER_PASS}) {
    FFGLShader shader;
    EXPECT_TRUE(shader.Compile(SHADER_VERTEX, fragment)) << "the compiler's log is on stderr";
    shader.FreeGLResources();
  }
  for (const char* name : {"U", "Flags", "EdgeMode", "InputTexture", "LowTexture", "HistoryTexture"})
    EXPECT_GE(glGetUniformLocation(h->effectProgram, name), 0) << name;
  for (const char* name : {"InputTexture", "MaxUV", "Step"})
    EXPECT_GE(glGetUniformLocation(h->boxProgram, name), 0) << name;
  for (const char* name : {"InputTexture", "MaxUV"})
    EXPECT_GE(glGetUniformLocation(h->passProgram, name), 0) << name;
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EffectShader, NeutralStateReproducesTheInput) {
  Image card = makeTestCard(64, 48);
  put(card, 10, 10, {60, 30, 90, 128});    // half transparent, premultiplied
  put(card, 11, 10, {200, 100, 50, 128});  // colour above alpha: not a premultiplied colour
  put(card, 12, 10, {0, 0, 0, 0});
  const Image out = h->effect(card, State{}, 64, 48, 1);
  ASSERT_EQ(out.width, 64);
  int worst = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      Rgba want = get(card, x, y);
      want = {std::min(want.r, want.a), std::min(want.g, want.a), std::min(want.b, want.a),
              want.a};
      worst = std::max(worst, maxDiff(get(out, x, y), want));
    }
  }
  EXPECT_LE(worst, 1);
}

TEST_F(EffectShader, EnabledStagesWithNothingToDoKeepThePicture) {
  const Image card = makeTestCard(64, 48);
  Uniforms u;
  FrameFacts frame;
  frame.vpW = 64;
  frame.vpH = 48;
  frame.edgeMode = 1;
  packUniforms(State{}, frame, u);
  u.flags = F_ZBLUR | F_COLOR;  // taps all at one point, hue 0 skipped, every grade neutral
  const Image out = h->effect(card, u, 64, 48, 1);
  int worst = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) worst = std::max(worst, maxDiff(get(out, x, y), get(card, x, y)));
  EXPECT_LE(worst, 1);
}

TEST_F(EffectShader, CameraMovesTheMarkerByTheExpectedAmount) {
  const int W = 96, H = 64;
  const double aspect = double(W) / H;
  const Image card = marker(W, H, 66, 20, 3.0, {255, 255, 255, 255}, {0, 0, 0, 255});
  struct Case {
    const char* what;
    float zoom, panX, panY, rotation;
  } cases[] = {
      {"zoom in twice", 1, 0, 0, 0},
      {"pan right", 0, 0.125f, 0, 0},
      {"pan up", 0, 0, 0.25f, 0},
      {"quarter turn", 0, 0, 0, float(PI / 2)},
      {"all at once", 0.5f, -0.05f, 0.1f, -0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State s;
    s.zoom = c.zoom;
    s.panX = c.panX;
    s.panY = c.panY;
    s.rotation = c.rotation;
    // Where the marker must land: the camera maps screen position p to the picture position
    // R(p / 2^zoom) + pan (screen units, y up, R the rotation by -angle), so invert that.
    const double px = (66.5 / W - 0.5) * aspect, py = 0.5 - 20.5 / H;
    const double vx = px - c.panX * aspect, vy = py - c.panY;
    const double cr = std::cos(c.rotation), sr = std::sin(c.rotation), z = std::exp2(-c.zoom);
    const double qx = (cr * vx - sr * vy) / z, qy = (sr * vx + cr * vy) / z;
    const Point want = {(qx / aspect + 0.5) * W, (0.5 - qy) * H};
    ASSERT_TRUE(want.x > 8 && want.x < W - 8 && want.y > 8 && want.y < H - 8);

    const Image out = h->effect(card, s, W, H, 3);  // transparent edges: no copies of the marker
    Point got;
    ASSERT_TRUE(redCentroid(out, got));
    EXPECT_NEAR(got.x, want.x, 0.5);
    EXPECT_NEAR(got.y, want.y, 0.5);
  }
}

// Blocks of 16 x 16 pixels in twelve distinct colours.
Rgba blockColour(int column, int rowFromTop) {
  return {40 + 60 * column, 40 + 80 * rowFromTop, (column + rowFromTop) % 2 ? 210 : 30, 255};
}

TEST_F(EffectShader, EdgeModesFillAroundAZoomedOutPicture) {
  const int W = 64, H = 48;
  Image blocks(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) put(blocks, x, y, blockColour(x / 16, y / 16));
  State s;
  s.zoom = -1;  // the picture covers the middle half of the frame
  const char* names[] = {"clamp", "mirror", "repeat", "transparent"};
  for (int mode = 0; mode <= 3; ++mode) {
    SCOPED_TRACE(names[mode]);
    const Image out = h->effect(blocks, s, W, H, mode);
    int checked = 0, wrong = 0, outside = 0;
    for (int j = 0; j < H; ++j) {
      for (int i = 0; i < W; ++i) {
        // Picture position sampled by this pixel (y up): twice as far from the centre.
        const double t[2] = {2 * (i + 0.5) / W - 0.5, 2 * (1 - (j + 0.5) / H) - 0.5};
        const int size[2] = {W, H};
        double e[2];
        bool skip = false, out3 = false;
        for (int k = 0; k < 2; ++k) {
          const double v = t[k];
          if (mode == 0) e[k] = std::min(1.0, std::max(0.0, v));
          if (mode == 1) e[k] = 1 - std::fabs(1 - (v - 2 * std::floor(v / 2)));
          if (mode == 2) e[k] = v - std::floor(v);
          if (mode == 3) {
            e[k] = v;
            out3 = out3 || v < 0 || v > 1;
            // The soft border fades the pixels next to the picture's edge.
            skip = skip || std::fabs(v) < 3.0 / size[k] || std::fabs(v - 1) < 3.0 / size[k];
          }
          const double texel = e[k] * size[k];
          for (int b = 16; b < size[k]; b += 16) skip = skip || std::fabs(texel - b) < 1.5;
        }
        if (skip) continue;
        ++checked;
        const Rgba got = get(out, i, j);
        if (out3) {
          ++outside;
          wrong += maxDiff(got, {0, 0, 0, 0}) > 0;
          continue;
        }
        const int column = std::min(3, int(e[0] * W) / 16);
        const int rowFromTop = 2 - std::min(2, int(e[1] * H) / 16);
        if (maxDiff(got, blockColour(column, rowFromTop)) > 2) ++wrong;
      }
    }
    EXPECT_GT(checked, W * H / 3);
    EXPECT_EQ(wrong, 0);
    if (mode == 3) {
      EXPECT_GT(outside, W * H / 3);
    }
  }
}

TEST_F(EffectShader, TransparentEdgeFadesOverOnePixel) {
  const int W = 64, H = 48;
  State s;
  s.zoom = -1;
  s.panX = -1.0f / 128;  // puts the picture's left edge a quarter pixel before pixel 16's centre
  const Image out = h->effect(solid(W, H, {255, 255, 255, 255}), s, W, H, 3);
  const int row = H / 2;
  EXPECT_EQ(get(out, 15, row).a, 0);
  EXPECT_NEAR(get(out, 16, row).a, 191, 3);  // 0.25 px inside: 0.25 + 0.5 covered
  EXPECT_EQ(maxDiff(get(out, 16, row), {191, 191, 191, 191}) <= 3, true);  // stays premultiplied
  EXPECT_EQ(get(out, 17, row).a, 255);
  EXPECT_EQ(get(out, 8, row).a, 0);
}

TEST_F(EffectShader, RippleRingMovesOnlyNearItsRadius) {
  const int W = 128, H = 96;
  const double aspect = double(W) / H;
  const Image card = gradient(W, H);
  const Image still = h->effect(card, State{}, W, H, 1);
  State ring;
  ring.rippleAmp = 0.05f;
  ring.rippleRing = 0.3f;
  State endless = ring;
  endless.rippleRing = -1;
  const Image ringOut = h->effect(card, ring, W, H, 1);
  const Image endlessOut = h->effect(card, endless, W, H, 1);

  int ringInner = 0, ringOuter = 0, ringBand = 0, endlessOuter = 0;
  for (int j = 0; j < H; ++j) {
    for (int i = 0; i < W; ++i) {
      const double r = std::hypot(((i + 0.5) / W - 0.5) * aspect, (j + 0.5) / H - 0.5);
      const int dRing = maxDiff(get(ringOut, i, j), get(still, i, j));
      const int dEndless = maxDiff(get(endlessOut, i, j), get(still, i, j));
      if (r < 0.05) ringInner = std::max(ringInner, dRing);
      if (r > 0.58) ringOuter = std::max(ringOuter, dRing);
      if (r > 0.2 && r < 0.4) ringBand = std::max(ringBand, dRing);
      if (r > 0.58) endlessOuter = std::max(endlessOuter, dEndless);
    }
  }
  EXPECT_LE(ringInner, 2);
  EXPECT_LE(ringOuter, 2);
  EXPECT_GE(ringBand, 6);
  EXPECT_GE(endlessOuter, 6);  // endless rings reach the corners
}

// Screen position of the centre of output pixel (i, j) in frame heights from the middle, y up.
Point centred(int i, int j, int w, int h) {
  return {((i + 0.5) / w - 0.5) * w / h, 0.5 - (j + 0.5) / h};
}

// Closer to the middle than this (in frame heights) the tunnel's rings are finer than a pixel.
constexpr double TUNNEL_CORE = 0.12;

bool outsideTunnelCore(int i, int j, int w, int h) {
  const Point p = centred(i, j, w, h);
  return std::hypot(p.x, p.y) >= TUNNEL_CORE;
}

// The tunnel alone over `picture`, with mirrored edges as every tunnel is drawn.
Image drawTunnel(ShaderHarness& h, const Image& picture, float amount, float phase) {
  State s;
  s.tunnel = amount;
  s.tunnelPhase = phase;
  return h.effect(picture, s, picture.width, picture.height, 1);
}

// A colour step between two neighbouring pixels that stands out from the steps beside it.
struct Tear {
  int x, y;          // the first pixel of the pair
  bool alongColumn;  // the second pixel lies below the first, else to its right
  int step, beside;  // the step across the pair; the largest within two pixels either side
};

// Looks along every row and column of `img`, outside the tunnel's core, for tears: steps more
// than twice as large as any step just beside them (beyond rounding), where two unrelated
// parts of the picture meet.
std::vector<Tear> tears(const Image& img) {
  std::vector<Tear> found;
  for (const bool alongColumn : {false, true}) {
    const int lines = alongColumn ? img.width : img.height;
    const int length = alongColumn ? img.height : img.width;
    for (int line = 0; line < lines; ++line) {
      auto x = [&](int k) { return alongColumn ? line : k; };
      auto y = [&](int k) { return alongColumn ? k : line; };
      auto outside = [&](int k) { return outsideTunnelCore(x(k), y(k), img.width, img.height); };
      std::vector<int> steps(length - 1, -1);  // -1: the pair reaches into the core
      for (int k = 0; k + 1 < length; ++k)
        if (outside(k) && outside(k + 1))
          steps[k] = maxDiff(get(img, x(k), y(k)), get(img, x(k + 1), y(k + 1)));
      for (int k = 0; k + 1 < length; ++k) {
        if (steps[k] < 0) continue;
        int beside = 0;
        for (int d : {-2, -1, 1, 2})
          if (k + d >= 0 && k + d + 1 < length) beside = std::max(beside, steps[k + d]);
        if (steps[k] > 2 * beside + 6) found.push_back({x(k), y(k), alongColumn, steps[k], beside});
      }
    }
  }
  return found;
}

std::string listTears(const std::vector<Tear>& found) {
  std::string text = std::to_string(found.size()) + " tears, first at";
  for (size_t n = 0; n < std::min<size_t>(found.size(), 6); ++n) {
    const Tear& t = found[n];
    text += " (" + std::to_string(t.x) + ", " + std::to_string(t.y) +
            (t.alongColumn ? ") down " : ") right ") + std::to_string(t.step) + " beside " +
            std::to_string(t.beside) + ";";
  }
  return text;
}

TEST_F(EffectShader, TunnelWallsHaveNoSeamAndNoRingEdges) {
  const Image picture = gradient(128, 96);  // every row and every column of it differs
  struct Case {
    float amount, phase;
  } cases[] = {{1, 0}, {1, 0.37f}, {1, -0.8f}, {0.6f, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tunnel " << c.amount << ", phase " << c.phase);
    const std::vector<Tear> found = tears(drawTunnel(*h, picture, c.amount, c.phase));
    EXPECT_TRUE(found.empty()) << listTears(found);
  }
}

TEST_F(EffectShader, TunnelShowsTheMiddleOfThePictureAtItsOwnScaleAndSpeed) {
  const int W = 128, H = 96;
  const Image picture = gradient(W, H);
  for (const float phase : {0.0f, 0.45f}) {
    SCOPED_TRACE(testing::Message() << "phase " << phase);
    const Image out = drawTunnel(*h, picture, 1, phase);
    int checked = 0, worst = 0;
    for (int j = 0; j < H; ++j) {
      for (int i = 0; i < W; ++i) {
        // The walls: the picture's width once per turn, its height once per unit of 0.16 / r,
        // moving with the phase; darker towards the middle.
        const Point p = centred(i, j, W, H);
        const double r = std::hypot(p.x, p.y);
        const double across = std::atan2(p.y, p.x) / (2 * PI) + 0.5;
        const double depth = 0.16 / r + phase - std::floor(0.16 / r + phase);
        // Only where the picture's middle half shows: the walls turn back at its quarter lines.
        if (r < TUNNEL_CORE || std::fabs(across - 0.5) > 0.24 || std::fabs(depth - 0.5) > 0.24)
          continue;
        ++checked;
        const double k = std::min(1.0, r / 0.3), dark = k * k * (3 - 2 * k);
        const double red = (across * W - 0.5) / (W - 1) * 255;
        const double green = ((1 - depth) * H - 0.5) / (H - 1) * 255;  // rows run downwards
        const Rgba want = {int(std::lround(red * dark)), int(std::lround(green * dark)),
                           int(std::lround(128 * dark)), 255};
        worst = std::max(worst, maxDiff(get(out, i, j), want));
      }
    }
    EXPECT_GT(checked, W * H / 10);
    EXPECT_LE(worst, 3);
  }
}

TEST_F(EffectShader, TunnelLooksTheSameOneWholePhaseLater) {
  // The phase comes wrapped into one cycle, so a cycle's end and the next one's start must
  // show the same walls or the tunnel would jump once per cycle.
  const int W = 128, H = 96;
  const Image picture = gradient(W, H);
  const Image reference = drawTunnel(*h, picture, 1, 0.3f);
  for (const float phase : {1.3f, -0.7f}) {
    SCOPED_TRACE(testing::Message() << "phase " << phase);
    const Image out = drawTunnel(*h, picture, 1, phase);
    int worst = 0;
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i)
        if (outsideTunnelCore(i, j, W, H))
          worst = std::max(worst, maxDiff(get(out, i, j), get(reference, i, j)));
    EXPECT_LE(worst, 1);
  }
}

// Number of runs of equal colour along a line of pixels.
int runs(const Image& img, bool alongColumn, int fixed) {
  const int n = alongColumn ? img.height : img.width;
  int count = 1;
  for (int k = 1; k < n; ++k) {
    const Rgba a = alongColumn ? get(img, fixed, k - 1) : get(img, k - 1, fixed);
    const Rgba b = alongColumn ? get(img, fixed, k) : get(img, k, fixed);
    if (maxDiff(a, b) > 3) ++count;
  }
  return count;
}

TEST_F(EffectShader, FullPixelationLeavesEighteenBlockRows) {
  struct Size {
    int w, h, columns;
  } sizes[] = {{128, 96, 24}, {160, 90, 32}, {64, 48, 24}};
  State s;
  s.pixelate = 1;
  for (const Size& z : sizes) {
    SCOPED_TRACE(testing::Message() << z.w << "x" << z.h);
    const Image out = h->effect(gradient(z.w, z.h), s, z.w, z.h, 1);
    EXPECT_EQ(runs(out, true, z.w / 2 + 1), 18);
    EXPECT_EQ(runs(out, false, z.h / 2 + 1), z.columns);  // square blocks: 18 x aspect
  }
}

TEST_F(EffectShader, LetterboxOnlyBelowCinemaAspect) {
  struct Size {
    int w, h;
    bool bars;
  } sizes[] = {{128, 96, true}, {160, 90, true}, {235, 100, false}, {256, 96, false}};
  State s;
  s.letterbox = 1;
  for (const Size& z : sizes) {
    SCOPED_TRACE(testing::Message() << z.w << "x" << z.h);
    const Image out = h->effect(solid(z.w, z.h, {255, 255, 255, 255}), s, z.w, z.h, 1);
    const double barHeight = z.bars ? (1 - (double(z.w) / z.h) / 2.35) * 0.5 : 0;
    int blackRows = 0;
    for (int j = 0; j < z.h; ++j) {
      const double sy = 1 - (j + 0.5) / z.h;
      const bool black = sy < barHeight || sy > 1 - barHeight;
      blackRows += black;
      const Rgba want = black ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
      EXPECT_LE(maxDiff(get(out, z.w / 2, j), want), 1) << "row " << j;
    }
    if (z.bars) {
      EXPECT_GT(blackRows, 10);
    }
  }
}

TEST_F(EffectShader, TiltPastNinetyDegreesShowsTheBackTheRightWayRound) {
  const int W = 96, H = 64;
  // A red disc in the top left quarter on blue.
  const Image card = marker(W, H, 26, 18, 6.0, {255, 0, 0, 255}, {0, 0, 200, 255});
  struct Case {
    float tiltX, tiltY;
  } cases[] = {{0, 2.5f}, {0, -2.5f}, {2.5f, 0}, {-2.5f, 0}, {0, 0.6f}, {0.6f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tilt " << c.tiltX << ", " << c.tiltY);
    State s;
    s.tiltX = c.tiltX;
    s.tiltY = c.tiltY;
    const Image out = h->effect(card, s, W, H, 3);
    Point got;
    ASSERT_TRUE(redCentroid(out, got));
    EXPECT_LT(got.x, W / 2.0);  // still on the left
    EXPECT_LT(got.y, H / 2.0);  // still at the top
  }
}

TEST_F(EffectShader, TiltRaysThatMissTheCardAreTransparent) {
  const int W = 96, H = 64;
  State s;
  s.tiltY = 1.4f;  // nearly edge-on: the left part of the screen looks past the card
  const Image out = h->effect(solid(W, H, {200, 200, 200, 255}), s, W, H, 1);
  for (int j = 0; j < H; ++j) EXPECT_EQ(maxDiff(get(out, 0, j), {0, 0, 0, 0}), 0) << "row " << j;
  EXPECT_EQ(get(out, W / 2, H / 2).a, 255);
}

TEST_F(EffectShader, MixAndAlphaActOnTheFinishedPicture) {
  const int W = 64, H = 48;
  const Image card = makeTestCard(W, H);
  State inverted;
  inverted.invert = 1;
  inverted.alpha = 0.5f;
  const Image untouched = h->effect(card, inverted, W, H, 1, 0.0f);  // "Mix" 0: the input
  const Image faded = h->effect(card, inverted, W, H, 1, 1.0f);
  int worstMix = 0, worstFade = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const Rgba in = get(card, x, y);
      worstMix = std::max(worstMix, maxDiff(get(untouched, x, y), in));
      const Rgba want = {(255 - in.r) / 2, (255 - in.g) / 2, (255 - in.b) / 2, 128};
      worstFade = std::max(worstFade, maxDiff(get(faded, x, y), want));
    }
  }
  EXPECT_LE(worstMix, 1);
  EXPECT_LE(worstFade, 2);
}

TEST_F(EffectShader, BoxFilterAveragesNineSamples) {
  Image dot = solid(3, 3, {0, 0, 0, 255});
  put(dot, 1, 1, {255, 255, 255, 255});
  // One output texel, samples a third apart: exactly the nine texel centres.
  const Image out = h->box(dot, 1, 1, 1.0f / 3, 1.0f / 3);
  ASSERT_EQ(out.width, 1);
  EXPECT_LE(maxDiff(get(out, 0, 0), {28, 28, 28, 255}), 1);
}

// A whip pan's streak smears the picture along its direction only, and every tap goes through
// the edge mode: outside the picture the transparent mode reads nothing, the others read what
// they always read there.
TEST_F(EffectShader, WhipBlurFollowsItsDirectionAndTheEdgeMode) {
  constexpr int W = 64, H = 48;
  Image columns = solid(W, H, {0, 0, 0, 255});  // a white band, columns 24 to 39
  Image rows = solid(W, H, {0, 0, 0, 255});     // a white band, rows 16 to 31
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (x >= 24 && x < 40) put(columns, x, y, {255, 255, 255, 255});
      if (y >= 16 && y < 32) put(rows, x, y, {255, 255, 255, 255});
    }
  State whip;
  whip.whipX = 0.125f;  // an eight-pixel streak across
  const Image across = h->effect(columns, whip, W, H, 1);
  // Inside the band and far from it nothing changes; at its edges the band is smeared.
  EXPECT_EQ(get(across, 32, 20).r, 255);
  EXPECT_EQ(get(across, 4, 20).r, 0);
  EXPECT_GT(get(across, 22, 20).r, 40);
  EXPECT_LT(get(across, 22, 20).r, 215);
  EXPECT_EQ(get(across, 22, 20).r, get(across, 22, 40).r);  // the same on every row
  // Along the streak a band of rows stays as it is.
  const Image along = h->effect(rows, whip, W, H, 1);
  int worst = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) worst = std::max(worst, maxDiff(get(along, x, y), get(rows, x, y)));
  EXPECT_LE(worst, 1);

  // At the left border, half the taps lie outside the picture.
  const Image white = solid(W, H, {255, 255, 255, 255});
  EXPECT_EQ(get(h->effect(white, whip, W, H, 0), 0, 20).a, 255);  // clamp
  EXPECT_EQ(get(h->effect(white, whip, W, H, 1), 0, 20).a, 255);  // mirror
  EXPECT_EQ(get(h->effect(white, whip, W, H, 2), 0, 20).a, 255);  // repeat
  const Rgba edge = get(h->effect(white, whip, W, H, 3), 0, 20);  // transparent
  EXPECT_GT(edge.a, 64);
  EXPECT_LT(edge.a, 192);
  EXPECT_EQ(edge.r, edge.a);  // premultiplied white, nothing from beyond the picture
}

// A held black is (0, 0, 0) with the picture's alpha, whatever the other stages did.
TEST_F(EffectShader, HeldBlackIsExactBlackKeepingAlpha) {
  Image card = makeTestCard(32, 24);
  put(card, 3, 3, {60, 30, 90, 128});
  State s;
  s.black = 1;
  s.brightness = 0.5f;
  s.flash = 1;
  const Image out = h->effect(card, s, 32, 24, 1);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      const Rgba c = get(out, x, y);
      ASSERT_EQ(c.r + c.g + c.b, 0) << x << "," << y;
      ASSERT_EQ(c.a, get(card, x, y).a) << x << "," << y;
    }
}

}  // namespace
}  // namespace knt
