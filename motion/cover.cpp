#include "motion/cover.h"

#include <algorithm>
#include <cmath>

#include "motion/frame_state.h"
#include "motion/operation.h"
#include "motion/timeline.h"

namespace knt {

namespace {

constexpr double HALF_PI = 1.57079632679489661923;

bool isScreenRemap(Kind k) { return k == Kind::Kaleido || k == Kind::Tile || k == Kind::Tunnel; }

// How far a program can push the camera, summed over its ops.
struct Bounds {
  double panX = 0, panY = 0;   // largest pan, frame widths / heights
  double rotation = 0;         // largest roll
  double tiltX = 0, tiltY = 0; // largest tilts
  double zoomOut = 0;          // most zoomed-out value, <= 0
  double squeezeX = 0, squeezeY = 0;  // most squeezed stretch, <= 0
  double warp = 0;             // how far distortions displace the picture, frame heights
  bool focus = false;
  float focusX = 0, focusY = 0;
  bool remap = false;          // kaleidoscope, grid or tunnel: the screen no longer maps 1:1
};

double larger(float a, float b) { return std::max(a, b); }
double largerAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
double negativePart(float a, float b) { return std::min(0.0, static_cast<double>(std::min(a, b))); }

// Applies each op alone at its two probe extremes and sums what it can do to the camera.
void opBounds(const Program& program, float intensity, double bpm, Bounds& b) {
  Ctx ctx;
  ctx.beats = ctx.localBeats = ctx.seconds = ctx.stepBeat = 0;
  ctx.stepLen = 16;
  ctx.bpm = bpm;
  ctx.intensity = intensity * program.intensity;
  ctx.single = program.steps.size() == 1;
  ctx.settle = false;

  for (const Step& step : program.steps) {
    for (const Op& op : step.ops) {
      if (isScreenRemap(op.kind)) b.remap = true;
      if (op.kind == Kind::Zoom && op.hasCenter) {  // the last centred zoom wins
        b.focus = true;
        b.focusX = op.centerX;
        b.focusY = op.centerY;
      }
      State hi, lo;
      ctx.coverMode = 1;
      applyOp(op, ctx, hi);
      ctx.coverMode = 2;
      applyOp(op, ctx, lo);

      b.panX += largerAbs(hi.panX, lo.panX);
      b.panY += largerAbs(hi.panY, lo.panY);
      b.rotation += largerAbs(hi.rotation, lo.rotation);
      b.tiltX += largerAbs(hi.tiltX, lo.tiltX);
      b.tiltY += largerAbs(hi.tiltY, lo.tiltY);
      b.zoomOut += negativePart(hi.zoom, lo.zoom);
      b.squeezeX += negativePart(hi.stretchX, lo.stretchX);
      b.squeezeY += negativePart(hi.stretchY, lo.stretchY);
      b.warp += 1.2 * (larger(hi.waveAmpX, lo.waveAmpX) + larger(hi.waveAmpY, lo.waveAmpY) +
                       larger(hi.rippleAmp, lo.rippleAmp) + larger(hi.wobbleAmp, lo.wobbleAmp) +
                       larger(hi.heatAmp, lo.heatAmp)) +
                0.5 * largerAbs(hi.dolly, lo.dolly) + 0.04 * larger(hi.parallax, lo.parallax) +
                largerAbs(hi.parallaxX, lo.parallaxX) + largerAbs(hi.parallaxY, lo.parallaxY);
    }
  }
}

// Steps hand their camera on to the steps after them, so a sequence can drift further than
// any single op: sample the whole cycle.
void carriedBounds(const Program& program, float intensity, double bpm, Bounds& b) {
  const double cycle = program.cycleBeats(bpm);
  for (int i = 0; i < 64; ++i) {
    TimeCtx t;
    t.beats = t.localBeats = i / 64.0 * cycle;
    t.seconds = 0;
    t.bpm = bpm;
    t.intensity = intensity;
    State s;
    evaluate(program, t, s);
    b.panX = std::max(b.panX, static_cast<double>(std::fabs(s.panX)));
    b.panY = std::max(b.panY, static_cast<double>(std::fabs(s.panY)));
    b.zoomOut = std::min(b.zoomOut, static_cast<double>(s.zoom));
  }
}

// Scale a candidate camera needs: 1 when it already covers, maxScale when even that does not
// suffice, else the covering end of an 18-step bisection.
float neededScale(const Cam& cam, float maxScale, float aspect, float margin) {
  if (covered(cam, 1.0f, aspect, margin)) return 1.0f;
  if (!covered(cam, maxScale, aspect, margin)) return maxScale;
  float lo = 1.0f, hi = maxScale;
  for (int i = 0; i < 18; ++i) {
    const float mid = 0.5f * (lo + hi);
    if (covered(cam, mid, aspect, margin))
      hi = mid;
    else
      lo = mid;
  }
  return hi;
}

// The largest scale any corner of the bounds needs; stops as soon as one needs maxScale.
float searchScale(const Bounds& b, float maxScale, float aspect, float margin) {
  const double r = b.rotation;
  const int rotationSteps = r <= 0.0001 ? 0 : 6;
  Cam cam;
  cam.zoom = static_cast<float>(b.zoomOut);
  cam.stretchX = static_cast<float>(b.squeezeX);
  cam.stretchY = static_cast<float>(b.squeezeY);
  if (b.focus) {
    cam.focusX = b.focusX;
    cam.focusY = b.focusY;
    cam.focusWeight = 1;
  }
  float best = 1.0f;
  for (int px = -1; px <= 1; px += 2)
    for (int py = -1; py <= 1; py += 2)
      for (int tx = -1; tx <= 1; tx += 2)
        for (int ty = -1; ty <= 1; ty += 2)
          for (int k = 0; k <= rotationSteps; ++k)
            for (int sign = 1; sign >= -1; sign -= 2) {
              cam.panX = static_cast<float>(px * b.panX);
              cam.panY = static_cast<float>(py * b.panY);
              cam.tiltX = static_cast<float>(tx * b.tiltX);
              cam.tiltY = static_cast<float>(ty * b.tiltY);
              cam.rotation = static_cast<float>(sign * k * r / 6.0);
              best = std::max(best, neededScale(cam, maxScale, aspect, margin));
              if (best >= maxScale) return maxScale;
            }
  return best;
}

}  // namespace

int effectiveEdge(const Program& program, int requested) {
  if (requested != 0) return requested;
  if (program.edge >= 0) return program.edge;
  // A card seen from behind has nothing around it: show transparency, not a smeared edge.
  for (const Step& step : program.steps)
    for (const Op& op : step.ops)
      if (op.kind == Kind::Flip || op.kind == Kind::CardSpin) return EdgeTransparent;
  return EdgeAuto;
}

float computeCover(const Program& program, float intensity, float aspect, int edge, double bpm) {
  // Mirror, repeat and transparent show something sensible at the border by themselves; an
  // unknown mode is treated like them rather than guessed at.
  if (edge != EdgeAuto && edge != EdgeFill) return 0.0f;
  if (program.steps.empty()) return 0.0f;
  const bool autoMode = edge == EdgeAuto;
  const double tempo = cleanBpm(bpm);
  const float hostIntensity = playedIntensity(intensity);

  Bounds b;
  opBounds(program, hostIntensity, tempo, b);
  // Kaleidoscope, grid and tunnel rebuild the whole screen; in auto mode a zoom would only
  // crop them.
  if (autoMode && b.remap) return 0.0f;
  if (program.steps.size() >= 2) carriedBounds(program, hostIntensity, tempo, b);

  // Auto mode keeps big rotations and tilts from zooming the picture away: it covers up to
  // 20 degrees of roll and 25 degrees of tilt and lets the rest show the edge.
  b.rotation = std::min(b.rotation, HALF_PI);
  b.tiltX = std::min(b.tiltX, 1.2);
  b.tiltY = std::min(b.tiltY, 1.2);
  if (autoMode) {
    b.rotation = std::min(b.rotation, 0.34906584);
    b.tiltX = std::min(b.tiltX, 0.43633232);
    b.tiltY = std::min(b.tiltY, 0.43633232);
  }
  b.warp = std::min(b.warp, 0.25);

  const double reach = b.panX + b.panY + b.rotation + b.tiltX + b.tiltY - b.zoomOut - b.squeezeX -
                       b.squeezeY + b.warp;
  if (reach < 1e-5 && !b.focus) return 0.0f;

  const float maxScale = autoMode ? 1.5f : 4.0f;
  const float usedAspect = aspect > 0.01f && aspect < 100.0f ? aspect : 16.0f / 9.0f;
  const float margin = static_cast<float>(0.5 * b.warp);
  const float scale = searchScale(b, maxScale, usedAspect, margin);
  return std::log2(std::min(scale, maxScale));
}

bool covered(const Cam& cam, float scale, float aspect, float margin) {
  const float h = aspect * 0.5f;
  const float points[8][2] = {{-h, -0.5f}, {h, -0.5f}, {-h, 0.5f}, {h, 0.5f},
                              {0.0f, -0.5f}, {0.0f, 0.5f}, {-h, 0.0f}, {h, 0.0f}};
  const bool tilted = std::fabs(cam.tiltX) > 1e-5f || std::fabs(cam.tiltY) > 1e-5f;
  const float ca = std::cos(cam.tiltX), sa = std::sin(cam.tiltX);
  const float cb = std::cos(cam.tiltY), sb = std::sin(cam.tiltY);
  const float invSx = std::exp2(-cam.stretchX), invSy = std::exp2(-cam.stretchY);
  const float invZ = 1.0f / (std::exp2(cam.zoom) * scale);
  const float fx = cam.focusX * aspect * cam.focusWeight, fy = cam.focusY * cam.focusWeight;
  const float cr = std::cos(cam.rotation), sr = std::sin(cam.rotation);
  const float limitX = h - margin * aspect, limitY = 0.5f - margin;

  for (const auto& point : points) {
    float x = point[0], y = point[1];
    if (tilted) {
      // The eye at the origin looks through the screen at distance 2 onto the tilted card.
      const float nx = ca * sb, ny = -sa, nz = ca * cb;
      const float d = x * nx + y * ny + 2.0f * nz;
      if (!(std::fabs(d) >= 1e-6f)) return false;
      const float k = 2.0f * nz / d;
      if (!(k > 0.0f)) return false;  // the ray misses the card
      const float X = x * k, Y = y * k, Z = 2.0f * k - 2.0f;
      x = X * cb - Z * sb;
      y = X * sa * sb + Y * ca + Z * sa * cb;
    }
    x *= invSx;
    y *= invSy;
    x = x * invZ + fx * (1.0f - invZ);
    y = y * invZ + fy * (1.0f - invZ);
    const float qx = cr * x + sr * y + cam.panX * aspect;
    const float qy = -sr * x + cr * y + cam.panY;
    if (!(std::fabs(qx) <= limitX && std::fabs(qy) <= limitY)) return false;
  }
  return true;
}

}  // namespace knt
