#include "render/uniforms.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace knt {

namespace {

// Writes computed values to `slot` and the components after it; the GPU never sees NaN or
// infinity.
template <typename... Values>
void put(Uniforms& out, Slot slot, Values... values) {
  float* component = &out.u[slot.vec][slot.comp];
  ((*component++ = std::isfinite(double(values)) ? float(values) : 0.0f), ...);
}

// Zoom-blur taps: Fast 6, Best 16, Auto from the pixel count (12 up to about 2.1 Mpx, fewer
// above, never below 4).
double zoomBlurTaps(float quality, double pixels) {
  if (quality > 1.5f) return 6;
  if (quality > 0.5f) return 16;
  double taps = 12.0 * std::sqrt(2100000.0 / std::max(pixels, 1.0));
  return std::round(std::min(std::max(taps, 4.0), 12.0));  // halves away from zero
}

// The reduced-cost path: "Quality" Fast, or Auto above about 8.5 Mpx.
bool fastPath(float quality, double pixels) {
  return quality > 1.5f || (!(quality > 0.5f) && pixels > 8500000.0);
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
  if (std::fabs(s.whipX) > 0.0005f || std::fabs(s.whipY) > 0.0005f) f |= F_WHIP;
  if (frame.historyReady && s.trails > 0.001f) f |= F_TRAILS;
  if (s.black > 0.5f) f |= F_BLACK;
  return f;
}

// The viewport, the used part of the input, the low-resolution copy and the cost settings.
void putFrame(const FrameFacts& frame, float aspect, Uniforms& out) {
  const double pixels = double(frame.vpW) * double(frame.vpH);
  put(out, RES, frame.vpW, frame.vpH);
  put(out, ASPECT, aspect);
  put(out, TAPS, zoomBlurTaps(frame.quality, pixels));
  put(out, FASTQ, fastPath(frame.quality, pixels) ? 1 : 0);
  put(out, MAXUV, frame.uvMaxX, frame.uvMaxY);
  put(out, LOWLOD, frame.lowLod);
  put(out, LOWMAX, frame.lowMax);
  put(out, EDGEAA, frame.edgeMode == 3 ? 1 : 0);
  put(out, MIXAMT, frame.mix);
}

// Zoom, rotation, pan, focus and stretch, and TC, the picture position that the screen centre
// samples under them (the centre of the zoom blur).
void putCamera(const State& s, float aspect, Uniforms& out) {
  put(out, INVZ, 1.0 / std::max(std::pow(2.0, double(s.zoom) + double(s.cover)), 0.0001));
  put(out, COSR, std::cos(double(s.rotation)));
  put(out, SINR, std::sin(double(s.rotation)));
  put(out, PAN, s.panX * aspect, s.panY);
  put(out, FOCUS, s.focusX * aspect * s.focusWeight, s.focusY * s.focusWeight);
  put(out, INVS, std::exp2(-double(s.stretchX)), std::exp2(-double(s.stretchY)));
  put(out, TILTD, 2.0);  // the tilt camera always sees the card from the same distance

  // TC from the values as the shader sees them.
  const float z = slotValue(out, INVZ), c = slotValue(out, COSR), sn = slotValue(out, SINR);
  const float px = slotValue(out, PAN), py = slotValue(out, PAN, 1);
  const float fx = slotValue(out, FOCUS), fy = slotValue(out, FOCUS, 1);
  put(out, TC, (px + (1.0f - z) * (c * fx + sn * fy)) / aspect + 0.5f,
      py + (1.0f - z) * (c * fy - sn * fx) + 0.5f);
}

// The card turned by a about x and b about y: its in-plane axes and normal, and the axis to
// flip when it shows its back.
void putTilt(const State& s, Uniforms& out) {
  const double a = s.tiltX, b = s.tiltY;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  put(out, TILT_U, cb, 0, -sb);
  put(out, TILT_V, sa * sb, ca, sa * cb);
  put(out, TILT_N, ca * sb, -sa, ca * cb);
  put(out, TILT_FLIP, std::fabs(a) <= std::fabs(b) ? 1 : 2);
}

void putParallax(const State& s, Uniforms& out) {
  put(out, PARAMT, s.parallax);
  put(out, PARXY, s.parallaxX, s.parallaxY);
  put(out, DOLLY, s.dolly);
}

// The screen-space remaps and distortions.
void putDistortions(const State& s, Uniforms& out) {
  put(out, TUNAMT, s.tunnel);
  put(out, TUNPH, s.tunnelPhase);
  put(out, TUNDARK, 1.0);  // the tunnel darkens its middle fully
  put(out, KALAMT, s.kaleido);
  put(out, KALSEG, s.kaleidoSegments);
  put(out, KALROT, s.kaleidoRotation);
  put(out, MIRAMT, s.mirror);
  put(out, MIRMODE, s.mirrorMode);
  put(out, TILEN, s.tileCount);
  put(out, TILEAMT, s.tile);
  put(out, WAVEAMP, s.waveAmpX, s.waveAmpY);
  put(out, WAVEFREQ, s.waveFreq);
  put(out, WAVEPH, s.wavePhase);
  put(out, RIPAMP, s.rippleAmp);
  put(out, RIPFREQ, s.rippleFreq);
  put(out, RIPPH, s.ripplePhase);
  put(out, RIPRING, s.rippleRing);
  put(out, SWIRL, s.swirl);
  put(out, BULGE, s.bulge);
  put(out, WOBAMP, s.wobbleAmp);
  put(out, WOBPH, s.wobblePhase);
  put(out, HEATAMP, s.heatAmp);
  put(out, HEATPH, s.heatPhase);
}

// What moves the sampling position after the camera, and how the input is sampled there.
void putSampling(const State& s, Uniforms& out) {
  put(out, SCROLL, s.scrollX, s.scrollY);
  put(out, PIXAMT, s.pixelate);
  put(out, GLITCH, s.glitch);
  put(out, GSEED, s.glitchSeed);
  put(out, VHS, s.vhs);
  put(out, VSEED, s.vhsSeed);
  put(out, RGBAMT, s.rgbSplit);
  put(out, RGBANG, s.rgbAngle);
  put(out, ZBLUR, s.zoomBlur);
  put(out, BLURAMT, s.blur);
  put(out, GLOW, s.glow);
}

// Colour grading, overlays and the finish.
void putLooks(const State& s, Uniforms& out) {
  put(out, BRIGHT, s.brightness);
  put(out, CONTRAST, s.contrast);
  put(out, SAT, s.saturation);
  put(out, HUE, s.hue);
  put(out, INVERT, s.invert);
  put(out, GRAY, s.gray);
  put(out, FLASH, s.flash);
  put(out, FLASHCOL, s.flashColor[0], s.flashColor[1], s.flashColor[2]);
  put(out, BLACK, s.blackout);
  put(out, TINTAMT, s.tint);
  put(out, TINTCOL, s.tintColor[0], s.tintColor[1], s.tintColor[2]);
  put(out, SNOW, s.snow);
  put(out, SNOWOFF, s.snowOffset);
  put(out, SWAYPH, s.swayPhase);
  put(out, RAIN, s.rain);
  put(out, RAINOFF, s.rainOffset);
  put(out, SPARK, s.sparkle);
  put(out, SPARKPH, s.sparklePhase);
  put(out, LEAK, s.leak);
  put(out, LEAKPH, s.leakPhase);
  put(out, SWEEP, s.sweep);
  put(out, SWEEPPOS, s.sweepPos);
  put(out, SCAN, s.scanlines);
  put(out, VIGN, s.vignette);
  put(out, GRAIN, s.grain);
  put(out, GSEED2, s.grainSeed);
  put(out, LBOX, s.letterbox);
  put(out, ALPHA, s.alpha);
}

// The whip's streak, and the share of the last frame the trails keep: exp(-dt / time constant),
// so that they fade by the clock whatever the frame rate. An 8-bit history rounds a faint
// trail back up to where it was; half a step taken off each frame lets it reach black.
void putFrameEffects(const State& s, const FrameFacts& frame, Uniforms& out) {
  put(out, WHIP, s.whipX, s.whipY);
  if (out.flags & F_TRAILS) {
    put(out, TRAILK, std::exp(-std::max(frame.dt, 0.0) / (double(s.trails) * double(TRAIL_SECONDS))));
    put(out, TRAILFLOOR, frame.historyCoarse ? 0.5 / 255.0 : 0.0);
  }
}

}  // namespace

void packUniforms(const State& s, const FrameFacts& frame, Uniforms& out) {
  out = Uniforms();  // slots of stages that are off this frame stay 0
  out.flags = stageFlags(s, frame);
  const float aspect = frame.vpW / frame.vpH;
  putFrame(frame, aspect, out);
  putCamera(s, aspect, out);
  if (out.flags & F_TILT) putTilt(s, out);
  if (out.flags & F_PAR) putParallax(s, out);
  putDistortions(s, out);
  putSampling(s, out);
  putLooks(s, out);
  putFrameEffects(s, frame, out);
}

}  // namespace knt
