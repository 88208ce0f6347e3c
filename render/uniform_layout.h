// The layout of the effect shader's uniforms, stated once for both languages: how many vec4
// the array `U` holds, the name of every slot in it, and the stage bits of `Flags`.
//
// C++ reads the tables below as `Slot` and `int32_t` constants. The shader reads the same
// names as the #define lines of KNT_GLSL_UNIFORM_LAYOUT, which render/shader_sources.cpp puts
// in front of the effect source: a slot or a stage is added, moved or renamed here and
// nowhere else.
#pragma once

#include <cstdint>

#define KNT_UNIFORM_VEC_COUNT 29

// SLOT(name, vec, swizzle): the component(s) `swizzle` of U[vec]. C++ addresses a slot by its
// first component; the rest of a vector or colour follow in the same vec4. U[28] carries
// nothing.
#define KNT_UNIFORM_SLOTS(SLOT)                                                                  \
  SLOT(RES, 0, xy)          /* viewport size in pixels */                                       \
  SLOT(ASPECT, 0, z)        /* viewport width / height */                                       \
  SLOT(TAPS, 0, w)          /* zoom-blur taps */                                                \
  SLOT(MAXUV, 1, xy)        /* used fraction of the input texture */                            \
  SLOT(TC, 1, zw)           /* picture position sampled at the screen centre */                 \
  SLOT(INVZ, 2, x)          /* inverse zoom scale */                                            \
  SLOT(COSR, 2, y)                                                                              \
  SLOT(SINR, 2, z)                                                                              \
  SLOT(MIXAMT, 2, w)        /* the "Mix" value */                                               \
  SLOT(PAN, 3, xy)          /* screen units */                                                  \
  SLOT(FOCUS, 3, zw)        /* weighted zoom focus, screen units */                             \
  SLOT(INVS, 4, xy)         /* inverse stretch scales */                                        \
  SLOT(LOWLOD, 4, z)        /* level of the low-resolution copy matching the input's size */    \
  SLOT(TILTD, 4, w)         /* eye-to-screen distance of the tilt camera */                     \
  SLOT(TILT_U, 5, xyz)      /* in-plane x axis of the tilted card */                            \
  SLOT(TILT_V, 6, xyz)      /* in-plane y axis */                                               \
  SLOT(TILT_N, 7, xyz)      /* card normal */                                                   \
  SLOT(TILT_FLIP, 7, w)     /* seen from behind: 1 flips x, 2 flips y */                        \
  SLOT(PARAMT, 8, x)                                                                            \
  SLOT(PARXY, 8, yz)                                                                            \
  SLOT(DOLLY, 8, w)                                                                             \
  SLOT(WAVEAMP, 9, xy)                                                                          \
  SLOT(WAVEFREQ, 9, z)                                                                          \
  SLOT(WAVEPH, 9, w)                                                                            \
  SLOT(RIPAMP, 10, x)                                                                           \
  SLOT(RIPFREQ, 10, y)                                                                          \
  SLOT(RIPPH, 10, z)                                                                            \
  SLOT(RIPRING, 10, w)      /* radius of the single ring; negative for endless rings */         \
  SLOT(SWIRL, 11, x)                                                                            \
  SLOT(BULGE, 11, y)                                                                            \
  SLOT(LOWMAX, 11, z)       /* highest usable level of the low-resolution copy */               \
  SLOT(EDGEAA, 11, w)       /* 1 when the transparent edge mode smooths the border */           \
  SLOT(WOBAMP, 12, x)                                                                           \
  SLOT(WOBPH, 12, y)                                                                            \
  SLOT(HEATAMP, 12, z)                                                                          \
  SLOT(HEATPH, 12, w)                                                                           \
  SLOT(KALAMT, 13, x)                                                                           \
  SLOT(KALSEG, 13, y)                                                                           \
  SLOT(KALROT, 13, z)                                                                           \
  SLOT(MIRAMT, 13, w)                                                                           \
  SLOT(MIRMODE, 14, x)                                                                          \
  SLOT(TILEN, 14, y)                                                                            \
  SLOT(TILEAMT, 14, z)                                                                          \
  SLOT(TUNAMT, 14, w)                                                                           \
  SLOT(TUNPH, 15, x)                                                                            \
  SLOT(SCROLL, 15, yz)                                                                          \
  SLOT(PIXAMT, 15, w)                                                                           \
  SLOT(RGBAMT, 16, x)                                                                           \
  SLOT(RGBANG, 16, y)                                                                           \
  SLOT(ZBLUR, 16, z)                                                                            \
  SLOT(BLURAMT, 16, w)                                                                          \
  SLOT(GLITCH, 17, x)                                                                           \
  SLOT(GSEED, 17, y)                                                                            \
  SLOT(GLOW, 17, z)                                                                             \
  SLOT(VHS, 18, x)                                                                              \
  SLOT(VSEED, 18, y)                                                                            \
  SLOT(SCAN, 18, z)                                                                             \
  SLOT(GRAIN, 18, w)                                                                            \
  SLOT(BRIGHT, 19, x)                                                                           \
  SLOT(CONTRAST, 19, y)                                                                         \
  SLOT(SAT, 19, z)                                                                              \
  SLOT(HUE, 19, w)                                                                              \
  SLOT(INVERT, 20, x)                                                                           \
  SLOT(GRAY, 20, y)                                                                             \
  SLOT(FLASH, 20, z)                                                                            \
  SLOT(BLACK, 20, w)                                                                            \
  SLOT(FLASHCOL, 21, rgb)                                                                       \
  SLOT(TINTAMT, 21, w)                                                                          \
  SLOT(TINTCOL, 22, rgb)                                                                        \
  SLOT(ALPHA, 22, w)                                                                            \
  SLOT(SNOW, 23, x)                                                                             \
  SLOT(RAIN, 23, y)                                                                             \
  SLOT(SPARK, 23, z)                                                                            \
  SLOT(LEAK, 23, w)                                                                             \
  SLOT(SWEEP, 24, x)                                                                            \
  SLOT(VIGN, 24, y)                                                                             \
  SLOT(LBOX, 24, z)                                                                             \
  SLOT(GSEED2, 24, w)                                                                           \
  SLOT(SNOWOFF, 25, x)                                                                          \
  SLOT(RAINOFF, 25, y)                                                                          \
  SLOT(SPARKPH, 25, z)                                                                          \
  SLOT(SWEEPPOS, 25, w)                                                                         \
  SLOT(LEAKPH, 26, x)                                                                           \
  SLOT(SWAYPH, 26, y)                                                                           \
  SLOT(TUNDARK, 26, z)                                                                          \
  SLOT(FASTQ, 26, w)        /* 1 on the reduced-cost path */                                    \
  SLOT(WHIP, 27, xy)        /* whip-pan streak in picture coordinates, centred on the sample */ \
  SLOT(TRAILK, 27, z)       /* share of the last output frame that trails keep this frame */    \
  SLOT(TRAILFLOOR, 27, w)   /* taken off what trails keep: half a step of an 8-bit history */

// FLAG(name, bit): the stage bit 1 << bit of `Flags`.
#define KNT_STAGE_FLAGS(FLAG) \
  FLAG(F_TILT, 0)             \
  FLAG(F_PAR, 1)              \
  FLAG(F_WAVE, 2)             \
  FLAG(F_RIP, 3)              \
  FLAG(F_SWIRL, 4)            \
  FLAG(F_BULGE, 5)            \
  FLAG(F_WOB, 6)              \
  FLAG(F_KAL, 7)              \
  FLAG(F_MIR, 8)              \
  FLAG(F_TILE, 9)             \
  FLAG(F_TUN, 10)             \
  FLAG(F_SCROLL, 11)          \
  FLAG(F_PIX, 12)             \
  FLAG(F_GLITCH, 13)          \
  FLAG(F_VHS, 14)             \
  FLAG(F_RGB, 15)             \
  FLAG(F_ZBLUR, 16)           \
  FLAG(F_BLUR, 17)            \
  FLAG(F_GLOW, 18)            \
  FLAG(F_COLOR, 19)           \
  FLAG(F_OVER, 20)            \
  FLAG(F_POST, 21)            \
  FLAG(F_MIX, 22)             \
  FLAG(F_ALPHA, 23)           \
  FLAG(F_WHIP, 24)            \
  FLAG(F_TRAILS, 25)          \
  FLAG(F_BLACK, 26)

// LAYER(name, bit): a part of a stage that runs when its amount is above 0 rather than by a
// bit of `Flags`. Packing sets no such bits; they name the parts a shader built for fewer
// stages (render/stage_set.h) can leave out as well.
#define KNT_LAYER_BITS(LAYER)                                                     \
  LAYER(L_SPLIT, 0)     /* RGB-split sampling: the split itself, glitch and VHS */ \
  LAYER(L_HUE, 1)       /* hue rotation of the colour stage */                      \
  LAYER(L_SNOW, 2)      /* overlays */                                             \
  LAYER(L_RAIN, 3)                                                                 \
  LAYER(L_SPARK, 4)                                                                \
  LAYER(L_LEAK, 5)                                                                 \
  LAYER(L_SWEEP, 6)                                                                \
  LAYER(L_SCAN, 7)      /* post */                                                 \
  LAYER(L_VIGN, 8)                                                                 \
  LAYER(L_GRAIN, 9)                                                                \
  LAYER(L_VHSNOISE, 10) /* VHS noise lines and fade */                             \
  LAYER(L_TUNDARK, 11)  /* tunnel darkening */                                     \
  LAYER(L_LBOX, 12)

namespace knt {

constexpr int UNIFORM_VEC_COUNT = KNT_UNIFORM_VEC_COUNT;

// One named slot of the block: component `comp` (0..3 for x..w) of U[vec].
struct Slot {
  int vec;
  int comp;
};

// The component a GLSL swizzle starts at: x or r 0, y or g 1, z or b 2, w or a 3.
constexpr int swizzleStart(const char* swizzle) {
  switch (swizzle[0]) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    default: return 3;
  }
}

#define KNT_SLOT_CONSTANT(name, vec, swizzle) constexpr Slot name{vec, swizzleStart(#swizzle)};
KNT_UNIFORM_SLOTS(KNT_SLOT_CONSTANT)
#undef KNT_SLOT_CONSTANT

#define KNT_FLAG_CONSTANT(name, bit) constexpr int32_t name = int32_t(1) << bit;
KNT_STAGE_FLAGS(KNT_FLAG_CONSTANT)
KNT_LAYER_BITS(KNT_FLAG_CONSTANT)
#undef KNT_FLAG_CONSTANT

namespace layout_check {

// Every slot lies inside the block and no two slots share a component.
struct Span {
  int vec, start, width;
};

#define KNT_SLOT_SPAN(name, vec, swizzle) Span{vec, swizzleStart(#swizzle), int(sizeof #swizzle) - 1},
constexpr Span SPANS[] = {KNT_UNIFORM_SLOTS(KNT_SLOT_SPAN)};
#undef KNT_SLOT_SPAN

constexpr bool slotsFitAndAreDisjoint() {
  bool used[UNIFORM_VEC_COUNT][4] = {};
  for (const Span& span : SPANS) {
    if (span.vec < 0 || span.vec >= UNIFORM_VEC_COUNT || span.start + span.width > 4) return false;
    for (int c = span.start; c < span.start + span.width; ++c) {
      if (used[span.vec][c]) return false;
      used[span.vec][c] = true;
    }
  }
  return true;
}
static_assert(slotsFitAndAreDisjoint(), "a uniform slot lies outside U or overlaps another");

}  // namespace layout_check

}  // namespace knt

// The GLSL side: "#define UNIFORM_VEC_COUNT 29", "#define RES U[0].xy", ...,
// "#define F_TILT (1 << 0)", ..., "#define L_SPLIT (1 << 0)", ..., one line each, as one
// string literal.
#define KNT_GLSL_STRING(x) #x
#define KNT_GLSL_NUMBER(x) KNT_GLSL_STRING(x)
#define KNT_GLSL_SLOT(name, vec, swizzle) "#define " #name " U[" #vec "]." #swizzle "\n"
#define KNT_GLSL_FLAG(name, bit) "#define " #name " (1 << " #bit ")\n"
#define KNT_GLSL_UNIFORM_LAYOUT                                              \
  "#define UNIFORM_VEC_COUNT " KNT_GLSL_NUMBER(KNT_UNIFORM_VEC_COUNT) "\n" \
  KNT_UNIFORM_SLOTS(KNT_GLSL_SLOT) KNT_STAGE_FLAGS(KNT_GLSL_FLAG) KNT_LAYER_BITS(KNT_GLSL_FLAG)
