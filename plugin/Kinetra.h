// The Kinetra effect: one instance per use of the effect in a host.
//
// An instance owns its prompt, the compiled program in force (`current`) and the one being
// faded out after a prompt change (`previous`), the host parameter values, its musical
// clock, its GL objects and the uniform block of the effect shader. Parameter calls and
// frame calls may come from different host threads: the prompt, the "AI Read" text, the
// programs, the fade and the cover caches are guarded by `programMutex`; the parameter values
// are single atomic floats that the frame reads without a lock. What each parameter is, and
// how its value is kept, is stated in plugin/params.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "ffgl/plugin.h"
#include "lang/parser.h"
#include "motion/frame_state.h"
#include "motion/program.h"
#include "plugin/beat_clock.h"
#include "plugin/frame_history.h"
#include "plugin/frame_passes.h"
#include "plugin/input_probe.h"
#include "plugin/low_res_copy.h"
#include "plugin/params.h"
#include "render/stage_set.h"
#include "render/uniforms.h"

namespace knt {

// Intensity steps at which the cover of a program is cached: 0, 0.05, ... MAX_INTENSITY.
constexpr int COVER_STEPS_PER_UNIT = 20;
constexpr int COVER_STEPS = int(MAX_INTENSITY) * COVER_STEPS_PER_UNIT + 1;

// Cover values of one program slot, keyed by program generation, edge mode, aspect and tempo.
struct CoverCache {
  uint64_t generation = ~uint64_t(0);  // never filled
  int32_t edge = -1;
  float aspect = 0;
  double bpm = 0;
  float values[COVER_STEPS] = {};
  uint8_t valid[COVER_STEPS] = {};
};

// The effect stages of the programs in force, as the frame pipeline asks for a shader built for
// them: the current program's, estimated once per program over its cycle and widened by any
// frame that reaches further, and the one fading out.
struct StagesInForce {
  uint64_t generation = ~uint64_t(0);  // of the program `current` describes; never filled
  StageSet current;
  StageSet previous;
};

class Kinetra : public CFFGLPlugin {
 public:
  Kinetra();
  ~Kinetra() override;

  void BeforeParamEventsQuery() override;
  FFResult InitGL(const FFGLViewportStruct* viewport) override;
  FFResult DeInitGL() override;
  FFResult SetFloatParameter(uint32_t index, float value) override;
  FFResult SetTextParameter(uint32_t index, const char* text) override;
  float GetFloatParameter(uint32_t index) override;
  char* GetTextParameter(uint32_t index, ReturnedText kind) override;
  FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) override;
  // The host's own time: from the first one on, the instance's clock (see BeatClock).
  FFResult SetTime(double seconds) override;
  void SetBeatInfo(float bpm, float barPhase) override;

  // Compiles `text` (its first 4000 bytes, cut back to a character boundary) outside the lock
  // and installs it; with keepOld the program in force fades out instead of being cut.
  void applyPrompt(const std::string& text, bool keepOld);
  // Recomputes the "AI Read" text and raises a value event when it changed.
  void refreshInfo();

  // For tests and tools: a consistent copy of the prompt, the "AI Read" text, the program in
  // force and the fade progress.
  std::string promptCopy();
  Program currentCopy();
  float blendProgress();
  uint64_t framesDrawn() const { return framesRendered.load(); }
  bool glIsReady() const { return glReady.load(); }
  std::string aiRead();
  // Frames drawn through an effect shader built for the program's stages (render thread only).
  uint64_t variantFramesDrawn() const { return passes.variantFrames(); }
  // The probe's verdict on the input's border and the uniforms of the last effect frame
  // (render thread only).
  bool inputLooksTransparent() const { return probe.transparent(); }
  const Uniforms& lastUniforms() const { return uniforms; }
  // GPU bytes of the frames kept for trails and freezes (render thread only; 0 without them).
  uint64_t historyBytes() const { return history.bytes(); }

 private:
  // The stored value of a number parameter.
  float param(Param p) const { return values[p].load(); }
  // Declares one parameter of the table to the host.
  void declare(Param p);
  // "Preset" set to `value`: installs the chosen preset's prompt, if it names one.
  void choosePreset(float value);
  // True when a prompt change should fade instead of cut.
  bool fadeOnChange() const { return framesRendered.load() > 0 && glReady.load(); }

  // The frame pipeline (frame_pipeline.cpp).
  // The State of a frame at `time`, dt after the last one: the program in force (faded from
  // the previous one during a cross-fade) with its cover, eased and sanitized, for the "Edges"
  // value `requestedEdge`; `edge` receives the edge mode the program resolves it to.
  // `wanted` receives the stages to build the effect shader for, where the context builds
  // shaders for fewer stages at all (worked out once per program, which takes milliseconds).
  State frameState(const TimeCtx& time, double dt, float aspect, int32_t requestedEdge, int32_t& edge,
                   StageSet& wanted);
  // The cover of `program` at the frame's intensity and tempo, interpolated between cached
  // steps.
  float coverFor(const Program& program, int32_t edge, float aspect, const TimeCtx& time);
  // The stages to build the effect shader for this frame (programMutex held).
  StageSet stagesWanted(const TimeCtx& time);

  // Text parameters, guarded by programMutex: a host may set a prompt on one thread while it
  // reads the "AI Read" on another. GetTextParameter hands out a copy kept per calling thread
  // and kind of text.
  std::string promptText;
  std::string aiReadText;

  // The values of the number parameters, by index, as storedValue keeps them (the entries of
  // the text parameters stay 0).
  std::atomic<float> values[PARAM_COUNT];

  // Guarded by programMutex.
  std::mutex programMutex;
  Program current;
  Program previous;
  uint64_t programGeneration = 0;
  float blend = 1.0f;  // fade progress from previous to current; 1 = no fade
  // A prompt changed during a fade: the new fade starts from the look then on screen, held as it
  // was (fadeFrom), instead of from `previous`. onScreen is the look of the last frame drawn
  // during a fade.
  bool fadeFromFrozen = false;
  State fadeFrom;
  State onScreen;
  CoverCache coverCurrent;
  CoverCache coverPrevious;
  uint64_t previousGeneration = 0;

  BeatClock clock;

  // GL side; only the rendering thread touches it.
  FramePasses passes;
  LowResCopy lowCopy;
  InputProbe probe;
  FrameHistory history;               // earlier output frames, while the program needs them
  bool historyWanted = false;         // the programs in force trail or freeze
  bool trailsWanted = false;          // and trail, which needs the frame before as well
  uint64_t historyGeneration = ~uint64_t(0);  // program the frames held were drawn for
  double historyLocalBeats = 0;       // the clip time of the last frame: running back forgets
  float heldFreeze = 0;               // the `freeze` value of the last frame drawn
  std::atomic<bool> historyRestart{false};  // "Restart" pressed: forget the frames held
  StagesInForce stages;
  float smoothedCover = -1.0f;  // -1: no frame yet
  std::atomic<bool> glReady{false};
  std::atomic<uint64_t> framesRendered{0};
  Uniforms uniforms;  // the `U` array and `Flags` of the effect shader
};

}  // namespace knt
