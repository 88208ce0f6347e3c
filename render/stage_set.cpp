#include "render/stage_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "motion/timeline.h"
#include "render/shader_sources.h"

namespace knt {

namespace {

// The layers of `uniforms` that the shader's own checks run: by their amount, and only inside
// a stage that runs. The RGB split also opens when glitch or VHS widens it.
int32_t layersUsed(const Uniforms& uniforms) {
  const int32_t flags = uniforms.flags;
  auto above0 = [&](Slot slot) { return slotValue(uniforms, slot) > 0.0f; };
  int32_t layers = 0;
  if (slotValue(uniforms, RGBAMT) != 0.0f || (flags & (F_GLITCH | F_VHS))) layers |= L_SPLIT;
  if ((flags & F_COLOR) && slotValue(uniforms, HUE) != 0.0f) layers |= L_HUE;
  if (flags & F_OVER) {
    if (above0(SNOW)) layers |= L_SNOW;
    if (above0(RAIN)) layers |= L_RAIN;
    if (above0(SPARK)) layers |= L_SPARK;
    if (above0(LEAK)) layers |= L_LEAK;
    if (above0(SWEEP)) layers |= L_SWEEP;
  }
  if (flags & F_POST) {
    if (above0(SCAN)) layers |= L_SCAN;
    if (above0(VIGN)) layers |= L_VIGN;
    if (above0(GRAIN)) layers |= L_GRAIN;
    if (above0(VHS)) layers |= L_VHSNOISE;
    if (above0(TUNAMT)) layers |= L_TUNDARK;
    if (above0(LBOX)) layers |= L_LBOX;
  }
  return layers;
}

}  // namespace

StageSet stagesUsed(const Uniforms& uniforms) { return StageSet{uniforms.flags, layersUsed(uniforms)}; }

StageSet programStages(const Program& program, double bpm, float intensity, float mix) {
  // Sixteen instants to the beat at rate 1, more for faster ops, so that a short flash of a
  // fast strobe is met too.
  float fastest = 1.0f;
  for (const Step& step : program.steps)
    for (const Op& op : step.ops) fastest = std::max(fastest, op.rate);
  const double stepBeats = 1.0 / (16.0 * double(fastest));
  const double tempo = cleanBpm(bpm);
  const double cycle = std::max(double(program.cycleBeats(tempo)), stepBeats);
  const int instants = int(std::min(double(MAX_STAGE_INSTANTS), std::ceil(cycle / stepBeats)));
  FrameFacts facts;
  facts.lowReady = true;  // the stages that read the low-resolution copy count whenever they could run
  facts.historyReady = true;  // and so do the trails
  facts.mix = mix;
  StageSet set;
  State state;
  Uniforms uniforms;
  for (int i = 0; i < instants; ++i) {
    const double beats = cycle * i / instants;
    evaluate(program, TimeCtx{beats, beats, beats * 60.0 / tempo, tempo, intensity}, state);
    sanitizeState(state);
    packUniforms(state, facts, uniforms);
    set |= stagesUsed(uniforms);
  }
  return set;
}

std::string effectVariantSource(const StageSet& set) {
  char masks[96];
  std::snprintf(masks, sizeof masks, "#define STAGE_MASK %d\n#define LAYER_MASK %d\n", int(set.stages),
                int(set.layers));
  return std::string(SHADER_GLSL_VERSION) + masks + SHADER_EFFECT_BODY;
}

}  // namespace knt
