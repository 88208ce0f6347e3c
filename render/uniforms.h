// Uniform packing: one frame State plus a few frame facts become the data the effect shader
// reads: 29 vec4 `U`, the stage bit set `Flags` (the caller adds the int `EdgeMode`).
//
// This is the one place where State fields meet shader slots. Conventions shared with the
// shader: pan and focus in aspect-corrected screen units (the frame height is 1), zoom as the
// inverse scale INVZ, stretch as per-axis inverse scales, the 3D tilt as an orthonormal basis.
#pragma once

#include <cstdint>

#include "motion/frame_state.h"

namespace knt {

constexpr int UNIFORM_VEC_COUNT = 29;

// The uniform block of one frame, uploaded as `U` (29 vec4) and `Flags`.
struct Uniforms {
  float u[UNIFORM_VEC_COUNT][4] = {};
  int32_t flags = 0;
};

// One named component of the block: component `comp` (0..3 for x..w) of U[vec]. Names of
// vectors and colours address their first component; the rest follow in the same vec4.
struct Slot {
  int vec;
  int comp;
};

inline float slotValue(const Uniforms& uniforms, Slot slot) {
  return uniforms.u[slot.vec][slot.comp];
}

constexpr Slot RES{0, 0};       // viewport size in pixels (.xy)
constexpr Slot ASPECT{0, 2};    // viewport width / height
constexpr Slot TAPS{0, 3};      // zoom-blur taps
constexpr Slot MAXUV{1, 0};     // used fraction of the input texture (.xy)
constexpr Slot TC{1, 2};        // picture position sampled at the screen centre (.xy)
constexpr Slot INVZ{2, 0};      // inverse zoom scale
constexpr Slot COSR{2, 1};
constexpr Slot SINR{2, 2};
constexpr Slot MIXAMT{2, 3};    // the "Mix" value
constexpr Slot PAN{3, 0};       // screen units (.xy)
constexpr Slot FOCUS{3, 2};     // weighted zoom focus, screen units (.xy)
constexpr Slot INVS{4, 0};      // inverse stretch scales (.xy)
constexpr Slot LOWLOD{4, 2};    // level of the low-resolution copy matching the input's size
constexpr Slot TILTD{4, 3};     // eye-to-screen distance of the tilt camera
constexpr int TILT_U = 5;       // U[5].xyz: in-plane x axis of the tilted card
constexpr int TILT_V = 6;       // U[6].xyz: in-plane y axis
constexpr int TILT_N = 7;       // U[7].xyz: card normal; .w: 1 flips x, 2 flips y seen from behind
constexpr Slot PARAMT{8, 0};
constexpr Slot PARXY{8, 1};     // (.yz)
constexpr Slot DOLLY{8, 3};
constexpr Slot WAVEAMP{9, 0};   // (.xy)
constexpr Slot WAVEFREQ{9, 2};
constexpr Slot WAVEPH{9, 3};
constexpr Slot RIPAMP{10, 0};
constexpr Slot RIPFREQ{10, 1};
constexpr Slot RIPPH{10, 2};
constexpr Slot RIPRING{10, 3};
constexpr Slot SWIRL{11, 0};
constexpr Slot BULGE{11, 1};
constexpr Slot LOWMAX{11, 2};   // highest usable level of the low-resolution copy
constexpr Slot EDGEAA{11, 3};   // 1 when the transparent edge mode smooths the border
constexpr Slot WOBAMP{12, 0};
constexpr Slot WOBPH{12, 1};
constexpr Slot HEATAMP{12, 2};
constexpr Slot HEATPH{12, 3};
constexpr Slot KALAMT{13, 0};
constexpr Slot KALSEG{13, 1};
constexpr Slot KALROT{13, 2};
constexpr Slot MIRAMT{13, 3};
constexpr Slot MIRMODE{14, 0};
constexpr Slot TILEN{14, 1};
constexpr Slot TILEAMT{14, 2};
constexpr Slot TUNAMT{14, 3};
constexpr Slot TUNPH{15, 0};
constexpr Slot SCROLL{15, 1};   // (.yz)
constexpr Slot PIXAMT{15, 3};
constexpr Slot RGBAMT{16, 0};
constexpr Slot RGBANG{16, 1};
constexpr Slot ZBLUR{16, 2};
constexpr Slot BLURAMT{16, 3};
constexpr Slot GLITCH{17, 0};
constexpr Slot GSEED{17, 1};
constexpr Slot GLOW{17, 2};
constexpr Slot VHS{18, 0};
constexpr Slot VSEED{18, 1};
constexpr Slot SCAN{18, 2};
constexpr Slot GRAIN{18, 3};
constexpr Slot BRIGHT{19, 0};
constexpr Slot CONTRAST{19, 1};
constexpr Slot SAT{19, 2};
constexpr Slot HUE{19, 3};
constexpr Slot INVERT{20, 0};
constexpr Slot GRAY{20, 1};
constexpr Slot FLASH{20, 2};
constexpr Slot BLACK{20, 3};
constexpr Slot FLASHCOL{21, 0}; // (.rgb)
constexpr Slot TINTAMT{21, 3};
constexpr Slot TINTCOL{22, 0};  // (.rgb)
constexpr Slot ALPHA{22, 3};
constexpr Slot SNOW{23, 0};
constexpr Slot RAIN{23, 1};
constexpr Slot SPARK{23, 2};
constexpr Slot LEAK{23, 3};
constexpr Slot SWEEP{24, 0};
constexpr Slot VIGN{24, 1};
constexpr Slot LBOX{24, 2};
constexpr Slot GSEED2{24, 3};
constexpr Slot SNOWOFF{25, 0};
constexpr Slot RAINOFF{25, 1};
constexpr Slot SPARKPH{25, 2};
constexpr Slot SWEEPPOS{25, 3};
constexpr Slot LEAKPH{26, 0};
constexpr Slot SWAYPH{26, 1};
constexpr Slot TUNDARK{26, 2};
constexpr Slot FASTQ{26, 3};    // 1 on the reduced-cost path

// Stage bits of `Flags`; the shader declares the same values.
constexpr int32_t F_TILT = 1;
constexpr int32_t F_PAR = 2;
constexpr int32_t F_WAVE = 4;
constexpr int32_t F_RIP = 8;
constexpr int32_t F_SWIRL = 16;
constexpr int32_t F_BULGE = 32;
constexpr int32_t F_WOB = 64;
constexpr int32_t F_KAL = 128;
constexpr int32_t F_MIR = 256;
constexpr int32_t F_TILE = 512;
constexpr int32_t F_TUN = 1024;
constexpr int32_t F_SCROLL = 2048;
constexpr int32_t F_PIX = 4096;
constexpr int32_t F_GLITCH = 8192;
constexpr int32_t F_VHS = 16384;
constexpr int32_t F_RGB = 32768;
constexpr int32_t F_ZBLUR = 65536;
constexpr int32_t F_BLUR = 131072;
constexpr int32_t F_GLOW = 262144;
constexpr int32_t F_COLOR = 524288;
constexpr int32_t F_OVER = 1048576;
constexpr int32_t F_POST = 2097152;
constexpr int32_t F_MIX = 4194304;
constexpr int32_t F_ALPHA = 8388608;

// Fills `out` for one frame of a sanitized State. aspect = vpW / vpH (viewport at least 1x1);
// uvMax is the used fraction of the input texture; edgeMode the shader edge mode 0..3;
// lowReady says whether the low-resolution copy exists this frame (else the effects that read
// it stay off), lowLod and lowMax are its level numbers. quality is the "Quality" value
// (0 Auto, 1 Best, 2 Fast) and mix the "Mix" value. Non-finite results are written as 0.
void packUniforms(const State& s, float aspect, float vpW, float vpH, float uvMaxX,
                  float uvMaxY, int32_t edgeMode, bool lowReady, float lowLod, float lowMax,
                  float quality, float mix, Uniforms& out);

}  // namespace knt
