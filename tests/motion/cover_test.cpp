// Edge coverage: which edge mode applies, how much extra zoom keeps the frame filled, and the
// coverage test itself, checked against the effect shader's camera stage. This executable also
// counts heap allocations to show that evaluation and the cover search allocate nothing.
#include "motion/cover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "motion/timeline.h"
#include "op_builder.h"

// Every allocation of this test program goes through here; while counting is on, each one is
// recorded.
static std::atomic<bool> g_counting{false};
static std::atomic<long> g_allocations{0};

// Allocation and release go through one pair of out-of-line functions so that the compiler
// pairs every new with this file's delete.
__attribute__((noinline)) static void* acquire(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) static void release(void* p) noexcept { std::free(p); }

void* operator new(std::size_t size) { return acquire(size); }
void* operator new[](std::size_t size) { return acquire(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace knt {
namespace {

using test::OpB;
using test::programOf;

constexpr double PI = 3.14159265358979323846;
const float WIDE = 16.0f / 9.0f;
const float LOG2_15 = std::log2(1.5f);

float cover(const Program& p, int edge, float aspect = WIDE, float intensity = 1) {
  return computeCover(p, intensity, aspect, edge, 120);
}

TEST(EffectiveEdge, RequestThenProgramThenFlipRule) {
  const Program flip = programOf({{OpB(Kind::Flip)}});
  const Program cardSpin = programOf({{OpB(Kind::Zoom), OpB(Kind::CardSpin)}});
  const Program plain = programOf({{OpB(Kind::Zoom)}});
  Program fillFlip = flip;
  fillFlip.edge = EdgeFill;
  Program autoFlip = flip;
  autoFlip.edge = EdgeAuto;

  EXPECT_EQ(effectiveEdge(plain, 0), EdgeAuto);
  EXPECT_EQ(effectiveEdge(flip, 0), EdgeTransparent);
  EXPECT_EQ(effectiveEdge(cardSpin, 0), EdgeTransparent);
  EXPECT_EQ(effectiveEdge(fillFlip, 0), EdgeFill);
  EXPECT_EQ(effectiveEdge(autoFlip, 0), EdgeAuto);  // the prompt asked for auto explicitly
  EXPECT_EQ(effectiveEdge(flip, EdgeMirror), EdgeMirror);
  EXPECT_EQ(effectiveEdge(fillFlip, EdgeRepeat), EdgeRepeat);
  EXPECT_EQ(effectiveEdge(Program(), 0), EdgeAuto);

  // A flip's program therefore needs no cover: the card's surroundings are transparent.
  EXPECT_EQ(cover(flip, effectiveEdge(flip, 0)), 0.0f);
}

TEST(Cover, NoneForBorderModesEmptyProgramsAndColourOnly) {
  const Program pan = programOf({{OpB(Kind::Pan)}});
  ASSERT_GT(cover(pan, EdgeAuto), 0.0f);
  for (int edge : {2, 3, 4, 7, -1}) EXPECT_EQ(cover(pan, edge), 0.0f) << edge;
  EXPECT_EQ(cover(Program(), EdgeFill), 0.0f);

  const Program colours = programOf({{OpB(Kind::Hue), OpB(Kind::Tint).color(1, 0, 0), OpB(Kind::Glow).sync(),
                                      OpB(Kind::Bright), OpB(Kind::Snow), OpB(Kind::Strobe), OpB(Kind::Glitch)},
                                     {OpB(Kind::Gray), OpB(Kind::Invert).sync()}});
  EXPECT_EQ(cover(colours, EdgeAuto), 0.0f);
  EXPECT_EQ(cover(colours, EdgeFill), 0.0f);
}

TEST(Cover, GentleSwayNeedsJustEnoughZoom) {
  // Rolling a 16:9 frame by 5 degrees needs the scale cos 5 + sin 5 * 16/9.
  const Program sway = programOf({{OpB(Kind::Sway)}});
  const double want = std::log2(std::cos(5 * PI / 180) + std::sin(5 * PI / 180) * WIDE);
  EXPECT_NEAR(cover(sway, EdgeAuto), want, 1e-4);
  EXPECT_NEAR(cover(sway, EdgeFill), want, 1e-4);
  // Half the intensity, half the angle.
  const double half = std::log2(std::cos(2.5 * PI / 180) + std::sin(2.5 * PI / 180) * WIDE);
  EXPECT_NEAR(cover(sway, EdgeAuto, WIDE, 0.5f), half, 1e-4);
  EXPECT_EQ(cover(sway, EdgeAuto, WIDE, 0), 0.0f);
}

TEST(Cover, RotationCapsDependOnMode) {
  // A spin reaches every angle; the probes read it as a quarter turn either way.
  const Program spin = programOf({{OpB(Kind::Spin)}});
  // Auto covers at most 20 degrees, which needs more than 1.5: the cap is reached.
  EXPECT_FLOAT_EQ(cover(spin, EdgeAuto), LOG2_15);
  // Fill covers the full quarter turn; the worst candidate angle is 60 degrees.
  EXPECT_NEAR(cover(spin, EdgeFill), std::log2(0.5 + std::sqrt(3.0) / 2 * WIDE), 1e-4);
  // So does a 90 degree turn in a sequence of steps, which hands the angle on.
  const Program turn = programOf({{OpB(Kind::Rotate).value(90, Unit::Deg)}, {OpB(Kind::Pan).amount(0)}});
  EXPECT_FLOAT_EQ(cover(turn, EdgeAuto), LOG2_15);
  EXPECT_NEAR(cover(turn, EdgeFill), std::log2(0.5 + std::sqrt(3.0) / 2 * WIDE), 1e-4);
  // Tilts: large in fill, capped at 25 degrees in auto; the result always stays within the limits.
  const Program tilt = programOf({{OpB(Kind::Tilt).continuous()}});
  EXPECT_GT(cover(tilt, EdgeAuto), 0.0f);
  EXPECT_LE(cover(tilt, EdgeAuto), LOG2_15);
  EXPECT_LE(cover(tilt, EdgeFill), 2.0f);
  EXPECT_GT(cover(tilt, EdgeFill), cover(tilt, EdgeAuto));
}

TEST(Cover, ScreenRemapsSkipAutoButSearchInFill) {
  for (Kind remap : {Kind::Kaleido, Kind::Tile, Kind::Tunnel}) {
    const Program p = programOf({{OpB(Kind::Sway), OpB(remap)}});
    EXPECT_EQ(cover(p, EdgeAuto), 0.0f) << kindName(remap);
    EXPECT_GT(cover(p, EdgeFill), 0.0f) << kindName(remap);
  }
}

TEST(Cover, WarpsShrinkThePictureByAMargin) {
  // A wave displaces by up to 0.012; the margin is half of 1.2 times that, on each side.
  const Program wave = programOf({{OpB(Kind::Wave)}});
  EXPECT_NEAR(cover(wave, EdgeAuto), std::log2(1 / (1 - 1.2 * 0.012)), 1e-4);
}

TEST(Cover, SequencesSampleTheCarriedCamera) {
  // Two steps each panning 5 percent: the second starts where the first ended, 0.1 frames.
  const Program twoPans = programOf({{OpB(Kind::Pan).value(5, Unit::Pct)}, {OpB(Kind::Pan).value(5, Unit::Pct)}});
  EXPECT_NEAR(cover(twoPans, EdgeAuto), std::log2(1 / (1 - 2 * 0.1)), 1e-4);

  // An elastic ease overshoots its end; only sampling the played program sees that.
  auto panThenHold = [](Shape shape) {
    Program p = programOf({{OpB(Kind::Pan).value(10, Unit::Pct).shape(shape).durBeats(4)}, {OpB(Kind::Hold)}});
    p.steps[1].beats = 4;
    return p;
  };
  const float smooth = cover(panThenHold(Shape::Smooth), EdgeAuto);
  EXPECT_NEAR(smooth, std::log2(1 / (1 - 2 * 0.1)), 1e-4);
  EXPECT_GT(cover(panThenHold(Shape::Elastic), EdgeAuto), smooth + 0.05f);
}

TEST(Cover, FocusPointCountsInTheSearch) {
  // A centred zoom-in alone never uncovers anything.
  const Program zoomIn = programOf({{OpB(Kind::Zoom).center(0.3f, 0.2f)}});
  EXPECT_EQ(cover(zoomIn, EdgeFill), 0.0f);
  // Zooming out by 0.8 needs 1.25; with a pan the cover must also absorb the pan.
  const Program out = programOf({{OpB(Kind::Zoom).value(0.8f, Unit::Factor), OpB(Kind::Pan)}});
  EXPECT_NEAR(cover(out, EdgeAuto), std::log2(1.25 / (1 - 2 * 0.06)), 1e-4);
  // The cover zoom pivots on the focus point too: near a corner it cannot pull that corner in.
  const Program outNearCorner = programOf({{OpB(Kind::Zoom).value(0.8f, Unit::Factor).center(0.45f, 0.45f), OpB(Kind::Pan)}});
  EXPECT_FLOAT_EQ(cover(outNearCorner, EdgeAuto), LOG2_15);
}

TEST(Cover, BadAspectsReadAsWide) {
  const Program p = programOf({{OpB(Kind::Sway), OpB(Kind::Pan).dir(0, 1)}});
  const float wide = cover(p, EdgeFill, WIDE);
  EXPECT_NE(cover(p, EdgeFill, 1.0f), wide);
  for (float bad : {0.0f, 1000.0f, -2.0f, 0.01f, 100.0f, NAN, INFINITY}) EXPECT_EQ(cover(p, EdgeFill, bad), wide) << bad;
  // Bad tempo and intensity do not poison the result either.
  EXPECT_EQ(computeCover(p, 1, WIDE, EdgeFill, NAN), wide);
  EXPECT_EQ(computeCover(p, NAN, WIDE, EdgeFill, 120), wide);
}

// --- the coverage test against the effect shader's camera stage -----------------------------

// The shader's inverse camera for one screen point p (frame-height units around the centre),
// written the way the shader reads its uniforms: card basis vectors, INVS, INVZ, FOCUS, COSR /
// SINR, PAN. Gives the picture coordinate t (0..1 inside) or false when the ray misses the card.
bool shaderSample(const Cam& cam, double scale, double aspect, double px, double py, double& tx, double& ty) {
  double qx = px, qy = py;
  const double a = cam.tiltX, b = cam.tiltY;
  if (std::fabs(a) > 0.0001 || std::fabs(b) > 0.0001) {
    const double u5[3] = {std::cos(b), 0, -std::sin(b)};
    const double u6[3] = {std::sin(a) * std::sin(b), std::cos(a), std::sin(a) * std::cos(b)};
    const double n[3] = {std::cos(a) * std::sin(b), -std::sin(a), std::cos(a) * std::cos(b)};
    const double d = 2.0;  // TILTD
    const double rr[3] = {qx, qy, d};
    const double dn = rr[0] * n[0] + rr[1] * n[1] + rr[2] * n[2];
    if (std::fabs(dn) < 1e-6) return false;
    const double k = d * n[2] / dn;
    if (k <= 0) return false;
    const double X[3] = {k * rr[0], k * rr[1], k * rr[2] - d};
    qx = X[0] * u5[0] + X[1] * u5[1] + X[2] * u5[2];
    qy = X[0] * u6[0] + X[1] * u6[1] + X[2] * u6[2];
  }
  qx *= std::exp2(-cam.stretchX);
  qy *= std::exp2(-cam.stretchY);
  const double invz = 1.0 / std::max(std::exp2(cam.zoom + std::log2(scale)), 0.0001);
  const double fx = cam.focusX * aspect * cam.focusWeight, fy = cam.focusY * cam.focusWeight;
  qx = qx * invz + fx * (1 - invz);
  qy = qy * invz + fy * (1 - invz);
  const double c = std::cos(cam.rotation), s = std::sin(cam.rotation);
  const double rx = c * qx + s * qy, ry = -s * qx + c * qy;
  tx = (rx + cam.panX * aspect) / aspect + 0.5;
  ty = ry + cam.panY + 0.5;
  return true;
}

TEST(Covered, AgreesWithTheShaderCamera) {
  const double h = WIDE / 2;
  const double points[8][2] = {{-h, -0.5}, {h, -0.5}, {-h, 0.5}, {h, 0.5}, {0, -0.5}, {0, 0.5}, {-h, 0}, {h, 0}};
  uint32_t rng = 12345;
  auto uniform = [&rng](double lo, double hi) {
    rng = rng * 1664525u + 1013904223u;
    return lo + (hi - lo) * (rng >> 8) / double(1 << 24);
  };
  int decided = 0, inside = 0;
  for (int i = 0; i < 4000; ++i) {
    Cam cam;
    cam.zoom = float(uniform(-0.6, 0.2));
    cam.panX = float(uniform(-0.15, 0.15));
    cam.panY = float(uniform(-0.15, 0.15));
    cam.rotation = float(uniform(-0.6, 0.6));
    cam.tiltX = i % 3 == 0 ? 0.0f : float(uniform(-1.2, 1.2));
    cam.tiltY = i % 5 == 0 ? 0.0f : float(uniform(-1.2, 1.2));
    cam.stretchX = float(uniform(-0.3, 0));
    cam.stretchY = float(uniform(-0.3, 0));
    if (i % 2) {
      cam.focusX = float(uniform(-0.45, 0.45));
      cam.focusY = float(uniform(-0.45, 0.45));
      cam.focusWeight = 1;
    }
    const float scale = float(uniform(1, 4));
    bool all = true, clear = true;
    for (const auto& p : points) {
      double tx, ty;
      if (!shaderSample(cam, scale, WIDE, p[0], p[1], tx, ty)) {
        all = false;
        continue;
      }
      const double edge = std::min(std::min(tx, 1 - tx), std::min(ty, 1 - ty));
      if (std::fabs(edge) < 1e-4) clear = false;  // too close to call in single precision
      if (edge < 0) all = false;
    }
    if (!clear) continue;
    ++decided;
    inside += all;
    ASSERT_EQ(covered(cam, scale, WIDE, 0), all) << "camera " << i;
  }
  // Both answers must have been exercised plenty.
  EXPECT_GT(decided, 3500);
  EXPECT_GT(inside, 300);
  EXPECT_LT(inside, decided - 300);
}

TEST(Covered, MarginAndMissedRays) {
  Cam still;
  EXPECT_TRUE(covered(still, 1, WIDE, 0));
  EXPECT_FALSE(covered(still, 1, WIDE, 0.01f));
  EXPECT_TRUE(covered(still, 1.0f / 0.98f + 1e-4f, WIDE, 0.01f));
  Cam out;
  out.zoom = -0.5f;
  EXPECT_FALSE(covered(out, 1.41f, WIDE, 0));
  EXPECT_TRUE(covered(out, 1.4143f, WIDE, 0));
  // Tilted edge-on the rays from the frame's side miss the card.
  Cam edgeOn;
  edgeOn.tiltY = float(PI / 2);
  EXPECT_FALSE(covered(edgeOn, 4, WIDE, 0));
}

// --- no heap allocation per frame or per search --------------------------------------------

TEST(NoAllocation, EvaluateAndComputeCover) {
  const Program sequence = programOf({
      {OpB(Kind::FadeIn)},
      {OpB(Kind::Zoom).durBeats(2), OpB(Kind::Pan).sync().mask(0x1010), OpB(Kind::Shake), OpB(Kind::Glitch).random()},
      {OpB(Kind::Rotate).value(90, Unit::Deg), OpB(Kind::Tilt).sync(), OpB(Kind::Snow), OpB(Kind::Kaleido).sync()},
      {OpB(Kind::Drift), OpB(Kind::Sweep), OpB(Kind::Squash), OpB(Kind::Hue).sync(), OpB(Kind::Spin).value(2, Unit::Turns)},
  });
  Program looped = programOf({{OpB(Kind::Sway), OpB(Kind::Wave)}, {OpB(Kind::Dolly)}, {OpB(Kind::Orbit)}});
  looped.stutter = 4;

  g_allocations = 0;
  g_counting = true;
  State s;
  double sum = 0;
  for (int i = 0; i < 2000; ++i) {
    TimeCtx t;
    t.beats = t.localBeats = i * 0.037;
    t.seconds = i * 0.02;
    evaluate(sequence, t, s);
    sum += s.zoom;
    evaluate(looped, t, s);
    sum += s.rotation;
  }
  for (int edge : {EdgeAuto, EdgeFill})
    for (float intensity : {0.0f, 0.5f, 1.0f, 2.0f}) {
      sum += computeCover(sequence, intensity, WIDE, edge, 128);
      sum += computeCover(looped, intensity, 4.0f / 3.0f, edge, 90);
    }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace knt
