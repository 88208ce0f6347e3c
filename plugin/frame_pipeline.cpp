// The GL side of the object: InitGL and DeInitGL, and one frame: clock, evaluation (and the
// cross-fade), cover, edge mode, the optional probe and low-resolution pass, uniform packing
// and the draw.
#include <algorithm>
#include <cmath>

#include "motion/cover.h"
#include "motion/timeline.h"
#include "plugin/Kinetra.h"

namespace knt {

namespace {

// The tempo may move this fraction of itself before the cached covers are computed again, so
// that a host's tempo ramp or a jittery tempo does not search on every frame. The covers of the
// thirty presets and of prompts timed in seconds did not change at all when the tempo moved by
// up to half of itself (computeCover at 70 to 174 bpm, aspect 16:9, intensities 0.5 to 2).
constexpr double COVER_TEMPO_TOLERANCE = 0.01;

// The edge mode of the effect shader (0 clamp, 1 mirror, 2 repeat, 3 transparent) for an
// edge mode of the program and the state of the frame.
int32_t shaderEdgeMode(int32_t edge, const State& s) {
  if (s.tunnel > 0.01f) return 1;
  if (s.scrollOn > 0.5f) {
    switch (edge) {
      case EdgeFill: return 2;
      case EdgeMirror: return 1;
      case EdgeRepeat: return 2;
      case EdgeTransparent: return 2;
      default: return 1;
    }
  }
  switch (edge) {
    case EdgeFill: return 0;
    case EdgeMirror: return 1;
    case EdgeRepeat: return 2;
    case EdgeTransparent: return 3;
    default: return 1;  // auto without a verdict on the input
  }
}

// Used fraction of an allocated texture side; a host that reports no (or a smaller)
// allocated size is taken to use all of it.
float usedFraction(uint32_t size, uint32_t allocated) {
  return allocated >= size ? static_cast<float>(size) / static_cast<float>(allocated) : 1.0f;
}

// The input of a frame record, or null when the record offers none that can be drawn.
const FFGLTextureStruct* drawableInput(const ProcessOpenGLStruct* frame) {
  if (!frame || frame->numInputTextures == 0 || !frame->inputTextures || !frame->inputTextures[0]) return nullptr;
  const FFGLTextureStruct* input = frame->inputTextures[0];
  if (input->Handle == 0 || input->Width == 0 || input->Height == 0) return nullptr;
  // Binding a name that is no texture would leave GL_INVALID_OPERATION in the host's context.
  return glIsTexture(input->Handle) == GL_TRUE ? input : nullptr;
}

}  // namespace

FFResult Kinetra::InitGL(const FFGLViewportStruct* viewport) {
  if (!viewport) return FF_FAIL;
  if (!passes.init()) {
    DeInitGL();
    return FF_FAIL;
  }
  glReady = true;
  clock.forgetLastFrame();  // the first frame after (re)initialisation has no time step
  return CFFGLPlugin::InitGL(viewport);
}

FFResult Kinetra::DeInitGL() {
  glReady = false;
  passes.release();
  lowCopy.release();
  history.release();
  probe.release();
  return FF_SUCCESS;
}

float Kinetra::coverFor(const Program& program, int32_t edge, float aspect, const TimeCtx& time) {
  const bool isCurrent = &program == &current;
  CoverCache& cache = isCurrent ? coverCurrent : coverPrevious;
  const uint64_t generation = isCurrent ? programGeneration : previousGeneration;
  if (cache.generation != generation || cache.edge != edge || std::fabs(cache.aspect - aspect) > 0.001f ||
      !(std::fabs(cache.bpm - time.bpm) <= COVER_TEMPO_TOLERANCE * time.bpm)) {
    cache.generation = generation;
    cache.edge = edge;
    cache.aspect = aspect;
    cache.bpm = time.bpm;
    std::fill(std::begin(cache.valid), std::end(cache.valid), uint8_t(0));
  }

  const float d = time.intensity * float(COVER_STEPS_PER_UNIT);
  const int i0 = std::min(COVER_STEPS - 1, std::max(0, static_cast<int>(std::floor(d))));
  const int i1 = std::min(COVER_STEPS - 2, std::max(0, static_cast<int>(std::floor(d)))) + 1;
  for (int i : {i0, i1}) {
    if (!cache.valid[i]) {
      // Searched at the clock's tempo, the one the motion plays at ("Sync" decides it).
      const float intensity = static_cast<float>(i) / float(COVER_STEPS_PER_UNIT);
      cache.values[i] = computeCover(program, intensity, aspect, edge, cache.bpm);
      cache.valid[i] = 1;
    }
  }
  return cache.values[i0] + (cache.values[i1] - cache.values[i0]) * (d - static_cast<float>(i0));
}

StageSet Kinetra::stagesWanted(const TimeCtx& time) {
  if (stages.generation != programGeneration) {
    // What now fades out: the program in force until now, or a look blended from it and the
    // one it was fading from.
    if (fadeFromFrozen)
      stages.previous |= stages.current;
    else
      stages.previous = stages.current;
    stages.current = programStages(current, time.bpm, time.intensity, param(PARAM_MIX));
    stages.generation = programGeneration;
  }
  StageSet wanted = stages.current;
  if (blend < 1.0f) wanted |= stages.previous;
  return wanted;
}

State Kinetra::frameState(const TimeCtx& time, double dt, float aspect, int32_t requestedEdge, int32_t& edge,
                          StageSet& wanted) {
  State state;
  {
    std::lock_guard<std::mutex> lock(programMutex);
    auto edgeOf = [&](const Program& p) {
      const int32_t e = effectiveEdge(p, requestedEdge);
      return e == EdgeAuto && probe.transparent() ? EdgeTransparent : e;
    };
    edge = edgeOf(current);
    if (passes.buildsVariants()) wanted = stagesWanted(time);
    // A new prompt starts from a clean history.
    historyWanted = usesHistory(current) || (blend < 1.0f && usesHistory(previous));
    trailsWanted = usesTrails(current) || (blend < 1.0f && usesTrails(previous));
    if (historyGeneration != programGeneration) {
      historyGeneration = programGeneration;
      history.forget();
    }
    evaluate(current, time, state);
    state.cover = coverFor(current, edge, aspect, time);

    if (blend < 1.0f) {
      blend = std::min(1.0f, blend + static_cast<float>(dt / (param(PARAM_SMOOTH) * 1.2 + 0.04)));
      if (blend < 1.0f) {
        State old;
        if (fadeFromFrozen) {
          old = fadeFrom;
        } else {
          evaluate(previous, time, old);
          old.cover = coverFor(previous, edgeOf(previous), aspect, time);
        }
        const float s = blend * blend * (3.0f - 2.0f * blend);
        lerpState(old, state, s, state);
        onScreen = state;
      } else {
        previous = Program();  // the fade is over: release the old program
        fadeFromFrozen = false;
        stages.previous = StageSet();  // nothing fades out any more
      }
    }
  }

  // Ease the cover so a prompt change does not jump the framing (time constant ~1/6 s).
  float cover = state.cover;
  if (smoothedCover >= 0.0f && dt > 0) cover = smoothedCover + std::min(6.0f * static_cast<float>(dt), 1.0f) * (cover - smoothedCover);
  smoothedCover = cover;
  state.cover = cover;
  sanitizeState(state);
  return state;
}

FFResult Kinetra::ProcessOpenGL(ProcessOpenGLStruct* frame) {
  const FFGLTextureStruct* drawable = glReady && passes.ready() ? drawableInput(frame) : nullptr;
  if (!drawable) return FF_FAIL;
  const FFGLTextureStruct& input = *drawable;

  const FFGLFramebufferBindings host = FFGLFramebufferBindings::Current();
  const float vpW = host.viewport[2] < 2 ? 1.0f : static_cast<float>(host.viewport[2]);
  const float vpH = host.viewport[3] < 2 ? 1.0f : static_cast<float>(host.viewport[3]);
  const float aspect = vpW / vpH;

  double dt = 0;
  const TimeCtx time = clock.step(clockSettingsOf(values), dt);
  const int32_t requestedEdge = static_cast<int32_t>(param(PARAM_EDGES));
  int32_t edge;
  StageSet wanted;
  const State state = frameState(time, dt, aspect, requestedEdge, edge, wanted);

  const int32_t edgeMode = shaderEdgeMode(edge, state);
  const float uvMaxX = usedFraction(input.Width, input.HardwareWidth);
  const float uvMaxY = usedFraction(input.Height, input.HardwareHeight);
  if (!passes.effectAvailable()) {
    passes.drawPassThrough(input, uvMaxX, uvMaxY);
    return FF_SUCCESS;
  }
  if (requestedEdge == EdgeAuto) probe.run(passes, input, uvMaxX, uvMaxY, host);

  // Trails and freezes draw through the history: made for the output's size while the program
  // wants it, forgotten on "Restart" and when the clip's time runs back, freed when no longer
  // wanted.
  const bool keepHistory = historyWanted && history.ensure(std::max(host.viewport[2], 1),
                                                           std::max(host.viewport[3], 1), trailsWanted);
  if (!historyWanted) history.release();
  if (historyRestart.exchange(false) || time.localBeats < historyLocalBeats) history.forget();
  historyLocalBeats = time.localBeats;
  if (keepHistory && state.freeze > 0.5f && state.freeze == heldFreeze && history.hasFrame()) {
    ++framesRendered;  // the held picture: the last frame drawn, shown again
    passes.drawFrame(history.lastFrame());
    return FF_SUCCESS;
  }
  heldFreeze = state.freeze;

  const bool lowReady = usesLowRes(state) && lowCopy.update(passes, input, uvMaxX, uvMaxY, host);
  const float lowLod = lowReady ? lowCopy.levelOfInput(input.Height) : 0.0f;
  const float lowMax = lowReady ? lowCopy.topLevel() : 0.0f;
  FrameFacts facts{vpW, vpH, uvMaxX, uvMaxY, edgeMode, lowReady, lowLod, lowMax, param(PARAM_QUALITY), param(PARAM_MIX)};
  facts.historyReady = keepHistory && trailsWanted && history.hasFrame();
  facts.historyCoarse = !history.isHalfFloat();
  facts.dt = dt;
  packUniforms(state, facts, uniforms);
  // A frame that reaches beyond the estimate widens it for the rest of the program.
  const StageSet need = stagesUsed(uniforms);
  if (passes.buildsVariants() && !wanted.contains(need)) {
    stages.current |= need;
    wanted |= need;
  }
  ++framesRendered;
  const GLuint low = lowReady ? lowCopy.texture() : 0;
  if (!keepHistory) {
    passes.drawEffect(input, low, 0, edgeMode, uniforms, wanted, need);
    return FF_SUCCESS;
  }
  // Drawn into the history first, trailing from the frame before, then shown. Without trails
  // the one texture drawn into is the last frame's: it must not be bound for reading as well.
  const GLuint last = trailsWanted && history.hasFrame() ? history.lastFrame() : 0;
  history.beginFrame();
  passes.drawEffect(input, low, last, edgeMode, uniforms, wanted, need);
  history.finishFrame(host);
  passes.drawFrame(history.lastFrame());
  return FF_SUCCESS;
}

}  // namespace knt
