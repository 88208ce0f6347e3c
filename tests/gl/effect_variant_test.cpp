// Effect shaders built for a program's stages: the same pixels as the general shader, for the
// presets and for prompts that reach the odd corners of the stage and layer checks.
#include <gtest/gtest.h>

#include <iostream>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/test_card.h"
#include "lang/parser.h"
#include "lang/presets.h"
#include "motion/timeline.h"
#include "plugin/effect_variants.h"
#include "render/shader_sources.h"
#include "render/stage_set.h"
#include "shader_harness.h"

namespace knt {
namespace {

constexpr double BPM = 128;

// Prompts whose stages switch on and off within the cycle, sit on thresholds, or use the
// parts that run by their amount: hue, the RGB split opened by glitch and VHS alone, each
// overlay and finish.
const std::vector<std::string> ODD_PROMPTS = {
    "strobe every beat, flash on beat 3",
    "glitch on the offbeat, vhs mạnh",
    "hue shift slowly, sat, contrast",
    "rgb split 2 beats then nothing 2 beats",
    "snow, rain, sparkle, light leak, light sweep",
    "scanlines, vignette, grain, letterbox",
    "tunnel, kaleidoscope 6, mirror, tile 3",
    "fade in 4 beats then fade out 4 beats",
    "wave, ripple, swirl, bulge, wobble, heat haze",
    "tilt 120 degrees, flip, card spin",
    "zoom blur on beat, pixelate, invert, gray, tint red, blackout on beat 4",
    "vệt bóng mờ, lia máy nhanh on the 1, tắt hình nhịp 4, tăng tốc dần, xoay",
    "no zoom, blorp, 1000%, speed x16 strobe",
    "",
};

struct Case {
  std::string name, prompt;
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Preset& p : presets()) all.push_back({p.name, p.prompt});
  for (const std::string& prompt : ODD_PROMPTS) all.push_back({"\"" + prompt + "\"", prompt});
  return all;
}

class EffectVariant : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    h = sharedHarness(error);
    ASSERT_NE(h, nullptr) << "no OpenGL 4.1 core context or shaders: " << error;
  }
  ShaderHarness* h = nullptr;
};

// Every frame away from the instants the estimate looks at needs no more than the estimate
// holds, and the variant for the estimate draws it byte for byte as the general shader does.
TEST_F(EffectVariant, DrawsWhatTheGeneralShaderDrawsAtEveryTime) {
  constexpr int W = 96, H = 54, INSTANTS = 16;
  const Image card = makeTestCard(W, H);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Program program = parsePrompt(c.prompt);
    const StageSet estimate = programStages(program, BPM, 1.0f, 1.0f);
    FFGLShader variant;
    ASSERT_TRUE(variant.Compile(SHADER_VERTEX, effectVariantSource(estimate).c_str()));

    const double cycle = program.cycleBeats(BPM);
    FrameFacts facts;
    facts.vpW = W;
    facts.vpH = H;
    for (int i = 0; i < INSTANTS; ++i) {
      const double beats = cycle * (i + 0.37) / INSTANTS;
      State state;
      evaluate(program, TimeCtx{beats, beats, beats * 60 / BPM, BPM, 1.0f}, state);
      sanitizeState(state);
      Uniforms uniforms;
      packUniforms(state, facts, uniforms);
      EXPECT_TRUE(estimate.contains(stagesUsed(uniforms))) << "at beat " << beats;
      const Image general = h->effect(card, uniforms, W, H, 1);
      const Image special = h->effect(card, uniforms, W, H, 1, variant.GetGLID());
      ASSERT_EQ(general.pixels, special.pixels) << "at beat " << beats;
    }
    variant.FreeGLResources();
  }
  EXPECT_EQ(h->takeError(), GLenum(GL_NO_ERROR));
}

// Where every stage and layer is on at once, the narrowest variant that holds them all and the
// general shader agree; so do a variant without any part and the general shader on a frame
// that needs none.
TEST_F(EffectVariant, WidestAndNarrowestFramesMatch) {
  constexpr int W = 64, H = 36;
  const Image card = makeTestCard(W, H);
  Uniforms all;
  for (auto& vec : all.u)
    for (float& v : vec) v = 0.3f;
  all.u[RES.vec][RES.comp] = W;
  all.u[RES.vec][RES.comp + 1] = H;
  all.u[ASPECT.vec][ASPECT.comp] = float(W) / H;
  all.u[TAPS.vec][TAPS.comp] = 6;
  all.u[INVZ.vec][INVZ.comp] = 1;
  all.u[COSR.vec][COSR.comp] = 1;
  all.u[SINR.vec][SINR.comp] = 0;
  all.u[TILTD.vec][TILTD.comp] = 2;
  all.u[TILT_N.vec][TILT_N.comp + 2] = 1;
  all.flags = (F_BLACK - 1);  // every stage but the held black, which would hide the others
  const Uniforms none = [&] {
    Uniforms u;
    u.u[RES.vec][RES.comp] = W;
    u.u[RES.vec][RES.comp + 1] = H;
    u.u[ASPECT.vec][ASPECT.comp] = float(W) / H;
    u.u[INVZ.vec][INVZ.comp] = 1;
    u.u[COSR.vec][COSR.comp] = 1;
    u.u[MAXUV.vec][MAXUV.comp] = u.u[MAXUV.vec][MAXUV.comp + 1] = 1;
    return u;
  }();
  for (const Uniforms& u : {all, none}) {
    const StageSet need = stagesUsed(u);
    FFGLShader variant;
    ASSERT_TRUE(variant.Compile(SHADER_VERTEX, effectVariantSource(need).c_str()));
    EXPECT_EQ(h->effect(card, u, W, H, 1).pixels, h->effect(card, u, W, H, 1, variant.GetGLID()).pixels)
        << "stages " << need.stages << " layers " << need.layers;
    variant.FreeGLResources();
  }
  EXPECT_EQ(stagesUsed(all).layers, (1 << 13) - 1) << "every layer is reached by its amount";
  EXPECT_EQ(stagesUsed(none), StageSet{}) << "a neutral frame needs no part";
  EXPECT_EQ(h->takeError(), GLenum(GL_NO_ERROR));
}

// The cache of a context: a variant is drawn once built and only for frames it holds; while the
// wanted one is under way, a built one that holds the frame stands in; a context keeps at most
// MAX_EFFECT_VARIANTS, dropping the least recently drawn.
TEST_F(EffectVariant, CacheDrawsBuiltVariantsThatHoldTheFrame) {
  const StageSet zoom{F_ZBLUR, 0}, zoomAndColour{F_ZBLUR | F_COLOR, L_HUE};

  EffectVariants never(VariantBuilds::Never);
  EXPECT_EQ(never.choose(zoom, zoom).program, 0u);
  EXPECT_EQ(never.pendingCount() + never.readyCount(), 0u) << "nothing is compiled without background builds";

  EffectVariants blocking(VariantBuilds::Blocking);
  const EffectVariants::Chosen wide = blocking.choose(zoomAndColour, zoom);
  ASSERT_NE(wide.program, 0u);
  EXPECT_GE(wide.locations->U, 0);
  for (int32_t bit = 0; bit < int32_t(MAX_EFFECT_VARIANTS); ++bit) blocking.choose(StageSet{1 << bit, 0}, StageSet{});
  EXPECT_EQ(blocking.readyCount(), MAX_EFFECT_VARIANTS);
  EXPECT_NE(blocking.choose(zoomAndColour, zoom).program, wide.program) << "the oldest was dropped and rebuilt";
  blocking.release();
  EXPECT_EQ(blocking.readyCount(), 0u);

  // Polled (where the driver offers the extension, whether or not it builds in the background):
  // drawn once done.
  const bool offered = hasGlExtension("GL_KHR_parallel_shader_compile");
  std::cout << "[          ] background builds offered: " << (offered ? "yes" : "no") << ", used by the plug-in: "
            << (variantBuildsHere() == VariantBuilds::Parallel ? "yes" : "no") << "\n";
  if (!offered) return;
  EffectVariants parallel(VariantBuilds::Parallel);
  EffectVariants::Chosen chosen = parallel.choose(zoom, zoom);
  for (int i = 0; i < 2000 && chosen.program == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    chosen = parallel.choose(zoom, zoom);
  }
  EXPECT_NE(chosen.program, 0u);
  EXPECT_NE(parallel.choose(zoomAndColour, zoom).program, 0u)
      << "the built variant stands in while the wider one is under way (or that one is done)";
  parallel.release();
  EXPECT_EQ(h->takeError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace knt
