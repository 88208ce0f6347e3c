#include "render/uniforms.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace knt {

namespace {

// Writes a computed value; the GPU never sees NaN or infinity.
inline void put(Uniforms& out, Slot slot, double value) {
  out.u[slot.vec][slot.comp] = std::isfinite(value) ? float(value) : 0.0f;
}

inline void putVec(Uniforms& out, int vec, double x, double y, double z, double w) {
  put(out, Slot{vec, 0}, x);
  put(out, Slot{vec, 1}, y);
  put(out, Slot{vec, 2}, z);
  put(out, Slot{vec, 3}, w);
}

// Zoom-blur taps: Fast 6, Best 16, Auto from the pixel count (12 up to about 2.1 Mpx, fewer
// above, never below 4).
double zoomBlurTaps(float quality, double pixels) {
  if (quality > 1.5f) return 6;
  if (quality > 0.5f) return 16;
  double taps = 12.0 * std::sqrt(2100000.0 / std::max(pixels, 1.0));
  return std::round(std::min(std::max(taps, 4.0), 12.0));  // halves away from zero
}

bool anyAbove(float limit, std::initializer_list<float> values) {
  for (float v : values)
    if (v > limit) return true;
  return false;
}

bool anyAbsAbove(float limit, std::initializer_list<float> values) {
  for (float v : values)
    if (std::fabs(v) > limit) return true;
  return false;
}

int32_t stageFlags(const State& s, const FrameFacts& frame) {
  int32_t f = 0;
  if (std::fabs(s.tiltX) > 0.0001f || std::fabs(s.tiltY) > 0.0001f) f |= F_TILT;
  if (frame.lowReady && (s.parallax > 0.002f || std::fabs(s.dolly) > 0.002f)) f |= F_PAR;
  if (s.waveAmpX > 0.00001f || s.waveAmpY > 0.00001f) f |= F_WAVE;
  if (s.rippleAmp > 0.00001f) f |= F_RIP;
  if (std::fabs(s.swirl) > 0.0001f) f |= F_SWIRL;
  if (std::fabs(s.bulge) > 0.0001f) f |= F_BULGE;
  if (s.wobbleAmp > 0.00001f || s.heatAmp > 0.00001f) f |= F_WOB;
  if (s.kaleido > 0.001f) f |= F_KAL;
  if (s.mirror > 0.001f) f |= F_MIR;
  if (s.tileCount > 1.5f && s.tile > 0.001f) f |= F_TILE;
  if (s.tunnel > 0.001f) f |= F_TUN;
  if (s.scrollOn > 0.5f) f |= F_SCROLL;
  if (s.pixelate > 0.001f) f |= F_PIX;
  if (s.glitch > 0.001f) f |= F_GLITCH;
  if (s.vhs > 0.001f) f |= F_VHS;
  if (s.rgbSplit > 0.00001f) f |= F_RGB;
  if (s.zoomBlur > 0.001f) f |= F_ZBLUR;
  if (frame.lowReady && s.blur > 0.002f) f |= F_BLUR;
  if (frame.lowReady && s.glow > 0.002f) f |= F_GLOW;
  if (anyAbsAbove(0.0001f, {s.brightness, s.contrast, s.saturation, s.hue}) ||
      anyAbove(0.0001f, {s.invert, s.gray, s.flash, s.blackout, s.tint}))
    f |= F_COLOR;
  if (anyAbove(0.001f, {s.snow, s.rain, s.sparkle, s.leak, s.sweep})) f |= F_OVER;
  if (anyAbove(0.001f, {s.vhs, s.scanlines, s.grain, s.vignette, s.letterbox, s.tunnel}))
    f |= F_POST;
  if (frame.mix < 0.9999f) f |= F_MIX;
  if (s.alpha < 0.9999f) f |= F_ALPHA;
  return f;
}

}  // namespace

void packUniforms(const State& s, const FrameFacts& frame, Uniforms& out) {
  for (int i = 1; i < UNIFORM_VEC_COUNT; ++i)
    for (float& c : out.u[i]) c = 0.0f;

  const float aspect = frame.vpW / frame.vpH;
  const double pixels = double(frame.vpW) * double(frame.vpH);
  putVec(out, 0, frame.vpW, frame.vpH, aspect, zoomBlurTaps(frame.quality, pixels));

  // Camera. INVZ in float64; the derived centre TC uses the values as the shader sees them.
  const double invz = 1.0 / std::max(std::pow(2.0, double(s.zoom) + double(s.cover)), 0.0001);
  put(out, INVZ, invz);
  put(out, COSR, std::cos(double(s.rotation)));
  put(out, SINR, std::sin(double(s.rotation)));
  put(out, MIXAMT, frame.mix);
  putVec(out, 3, s.panX * aspect, s.panY, s.focusX * aspect * s.focusWeight,
         s.focusY * s.focusWeight);
  putVec(out, 4, std::exp2(-double(s.stretchX)), std::exp2(-double(s.stretchY)), frame.lowLod, 2.0);

  const float z = slotValue(out, INVZ), c = slotValue(out, COSR), sn = slotValue(out, SINR);
  const float px = slotValue(out, PAN), py = slotValue(out, PAN, 1);
  const float fx = slotValue(out, FOCUS), fy = slotValue(out, FOCUS, 1);
  put(out, MAXUV, frame.uvMaxX);
  put(out, Slot{MAXUV.vec, 1}, frame.uvMaxY);
  put(out, TC, (px + (1.0f - z) * (c * fx + sn * fy)) / aspect + 0.5f);
  put(out, Slot{TC.vec, 3}, py + (1.0f - z) * (c * fy - sn * fx) + 0.5f);

  // Tilt basis: in-plane axes U[5], U[6] and normal U[7] of the card turned by a about x and
  // b about y; U[7].w picks the axis to flip when the card shows its back.
  const double a = s.tiltX, b = s.tiltY;
  if (std::fabs(s.tiltX) > 0.0001f || std::fabs(s.tiltY) > 0.0001f) {
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    putVec(out, TILT_U.vec, cb, 0, -sb, 0);
    putVec(out, TILT_V.vec, sa * sb, ca, sa * cb, 0);
    putVec(out, TILT_N.vec, ca * sb, -sa, ca * cb, std::fabs(a) <= std::fabs(b) ? 1 : 2);
  }

  if (frame.lowReady && (s.parallax > 0.002f || std::fabs(s.dolly) > 0.002f))
    putVec(out, 8, s.parallax, s.parallaxX, s.parallaxY, s.dolly);

  putVec(out, 9, s.waveAmpX, s.waveAmpY, s.waveFreq, s.wavePhase);
  putVec(out, 10, s.rippleAmp, s.rippleFreq, s.ripplePhase, s.rippleRing);
  putVec(out, 11, s.swirl, s.bulge, frame.lowMax, frame.edgeMode == 3 ? 1 : 0);
  putVec(out, 12, s.wobbleAmp, s.wobblePhase, s.heatAmp, s.heatPhase);
  putVec(out, 13, s.kaleido, s.kaleidoSegments, s.kaleidoRotation, s.mirror);
  putVec(out, 14, s.mirrorMode, s.tileCount, s.tile, s.tunnel);
  putVec(out, 15, s.tunnelPhase, s.scrollX, s.scrollY, s.pixelate);
  putVec(out, 16, s.rgbSplit, s.rgbAngle, s.zoomBlur, s.blur);
  putVec(out, 17, s.glitch, s.glitchSeed, s.glow, 0);
  putVec(out, 18, s.vhs, s.vhsSeed, s.scanlines, s.grain);
  putVec(out, 19, s.brightness, s.contrast, s.saturation, s.hue);
  putVec(out, 20, s.invert, s.gray, s.flash, s.blackout);
  putVec(out, 21, s.flashColor[0], s.flashColor[1], s.flashColor[2], s.tint);
  putVec(out, 22, s.tintColor[0], s.tintColor[1], s.tintColor[2], s.alpha);
  putVec(out, 23, s.snow, s.rain, s.sparkle, s.leak);
  putVec(out, 24, s.sweep, s.vignette, s.letterbox, s.grainSeed);
  putVec(out, 25, s.snowOffset, s.rainOffset, s.sparklePhase, s.sweepPos);
  const bool fast = frame.quality > 1.5f || (!(frame.quality > 0.5f) && pixels > 8500000.0);
  putVec(out, 26, s.leakPhase, s.swayPhase, 1.0, fast ? 1 : 0);

  out.flags = stageFlags(s, frame);
}

}  // namespace knt
