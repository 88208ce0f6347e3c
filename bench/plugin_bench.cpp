// The plug-in drawing in a headless OpenGL 4.1 context, given a host's time at 60 fps.
//
// Each "rig" is one host: its own GL context, the test card as input texture, an output
// framebuffer of the same size, and one Kinetra instance called directly (the calls plugMain
// would make). Times are taken with the GL pipeline drained (glFinish) before the call:
//   frame/cpu/...            the ProcessOpenGL call alone at 16 x 16, its GL work finished
//                            outside the timed span: the frame's own CPU work and its GL calls,
//                            with next to nothing for the rasteriser to do
//   frame/first_after_prompt the same call on the first frame after a prompt change, which
//                            computes the two cover values of the new program
//   frame/typing/...         the same call on frames drawn while a prompt is typed: the prompt
//                            changes every TYPING_FRAMES frames, so every frame is drawn in a
//                            cross-fade that began during the last one (the first frame after
//                            each change, which searches the covers, is not timed)
//   frame/first_after_prompt/variants_{off,driver,offered}/...
//                            the first frame after a change to a program with other stages
//                            (the presets in turn), by an instance that builds no shader
//                            variants, by one that builds them as the plug-in does (in the
//                            background where the driver really does so, else not at all), and
//                            by one that trusts the driver's parallel-compile extension
//                            blindly: max_next_ms is the slowest of the 30 frames that follow
//   render/{general,specialized}/...
//                            a whole frame, call and glFinish, of the effect and, in the same
//                            iteration, of the plug-in's pass-through path (an instance whose
//                            effect shader failed to build draws the input unchanged through
//                            the same ProcessOpenGL), and their ratio; effect_call_us is the
//                            effect's ProcessOpenGL call alone at that size. General: the one
//                            effect shader for every program; specialized: the shader built
//                            for the program's stages (built before the timed frames)
//   history/<size>/{plain,trails,freeze_held,freeze_beat}
//                            a whole frame, call and glFinish, by the shader specialized for the
//                            program, of a slow spin alone and with trails, a freeze that holds
//                            throughout and a freeze on beat 4: the cost of drawing through the
//                            frame history (history_mb: its two textures) at 720p, 1080p and 4K
//   variant_build/{cold,warm}/...
//                            building the effect shader for a program's stages and drawing one
//                            720p frame with it (llvmpipe compiles at the first draw): cold
//                            with a source the driver's shader cache has never seen, warm with
//                            one it has; general/ the same for the general shader
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/budget.h"
#include "bench/cases.h"
#include "ffgl/gl.h"
#include "ffgl/screen_quad.h"
#include "ffgl/shader.h"
#include "host/gl_context.h"
#include "host/input_texture.h"
#include "host/render_target.h"
#include "host/test_card.h"
#include "lang/parser.h"
#include "plugin/Kinetra.h"
#include "plugin/effect_variants.h"
#include "plugin/low_res_copy.h"
#include "plugin/shader_registry.h"
#include "render/shader_sources.h"
#include "render/stage_set.h"

namespace knt {
namespace {

double g_seconds = 0;  // the host's time, sent before every frame
constexpr double FRAME_SECONDS = 1.0 / 60.0;
// Frames drawn after a prompt is installed, once its cross-fade is over, before timing starts.
// The host's clock jumps a second ahead at the change, but the plug-in steps at most a quarter
// second per frame, so the fade (0.34 s at the default "Smooth") takes a few frames: the timed
// frames show the program alone with its cover values cached.
constexpr int WARM_UP_FRAMES = 3;
// A software rasteriser takes up to a few hundred milliseconds for a full-HD frame: the
// benchmarks that draw such frames run a fixed number of frames, three times.
constexpr int GL_FRAMES = 10;
constexpr int GL_REPETITIONS = 3;
// Frames per repetition of the small-frame benchmarks, whose timed part is a small share of
// each iteration (the glFinish and the prompt change are not timed).
constexpr int SMALL_FRAMES = 300;

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0, Clock::time_point t1) { return std::chrono::duration<double>(t1 - t0).count(); }

// One host with one instance. The context is made current by every member that needs it.
class Rig {
 public:
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;
  Rig() = default;

  // effectSource: the effect fragment shader to build (null: the real one); a source that
  // does not compile leaves the instance with the pass-through only. `variants`: how the
  // instance's context builds shaders for its programs' stages.
  bool create(int w, int h, const char* effectSource, VariantPolicy variants, std::string& error) {
    return createHost(w, h, error) && createInstance(effectSource, variants, error);
  }

  // The host's side: context, input texture, output framebuffer.
  bool createHost(int w, int h, std::string& error) {
    width = w;
    height = h;
    if (!context.create(error)) return false;
    if (!input.upload(makeTestCard(w, h)) || !target.create(w, h)) {
      error = "input texture or output framebuffer";
      return false;
    }
    return true;
  }

  // The instance, with its GL side initialised.
  bool createInstance(const char* effectSource, VariantPolicy variants, std::string& error) {
    const int w = width, h = height;
    setEffectSourceForTesting(effectSource);
    setVariantPolicy(variants);
    kinetra = std::make_unique<Kinetra>();
    target.bind();
    const FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
    const FFResult init = kinetra->InitGL(&viewport);
    setEffectSourceForTesting(nullptr);
    setVariantPolicy(VariantPolicy::Driver);
    if (init != FF_SUCCESS) {
      error = "InitGL failed";
      return false;
    }
    texture = {static_cast<uint32_t>(w), static_cast<uint32_t>(h), static_cast<uint32_t>(input.hardwareWidth()),
               static_cast<uint32_t>(input.hardwareHeight()), input.name()};
    textures[0] = &texture;
    record = {1, textures, target.framebuffer()};
    return true;
  }

  ~Rig() {
    if (!context.valid()) return;
    context.makeCurrent();
    if (kinetra) kinetra->DeInitGL();
    kinetra.reset();
    input.destroy();
    target.destroy();
    context.destroy();
  }

  void makeCurrent() const { context.makeCurrent(); }

  void setPrompt(const std::string& prompt) { kinetra->SetTextParameter(PARAM_PROMPT, prompt.c_str()); }

  // Installs `prompt` and draws until the fade is over and the covers are cached.
  void settle(const std::string& prompt) {
    makeCurrent();
    setPrompt(prompt);
    g_seconds += 1.0;
    frame();
    for (int i = 0; i < 100 && kinetra->blendProgress() < 1.0f; ++i) frame();  // a fade lasts 6 frames at most
    for (int i = 0; i < WARM_UP_FRAMES; ++i) frame();
  }

  // One frame at the next tick of the host's clock: seconds spent in the call, and in the
  // call and the glFinish that follows it.
  struct Times {
    double call = 0, whole = 0;
  };
  Times frame() {
    g_seconds += FRAME_SECONDS;
    kinetra->SetTime(g_seconds);
    target.bind();
    glFinish();
    const Clock::time_point t0 = Clock::now();
    const FFResult result = kinetra->ProcessOpenGL(&record);
    const Clock::time_point t1 = Clock::now();
    glFinish();
    const Clock::time_point t2 = Clock::now();
    if (result != FF_SUCCESS) std::fprintf(stderr, "ProcessOpenGL failed\n");
    return {since(t0, t1), since(t0, t2)};
  }

  std::string size() const { return std::to_string(width) + "x" + std::to_string(height); }

  int width = 0, height = 0;
  GlContext context;
  InputTexture input;
  RenderTarget target;
  std::unique_ptr<Kinetra> kinetra;
  FFGLTextureStruct texture{};
  FFGLTextureStruct* textures[1] = {nullptr};
  ProcessOpenGLStruct record{};
};

// The effect source of the pass-through rigs.
const char* const PASS_THROUGH = "not a shader";

struct Rigs {
  // 16 x 16, building variants as a live host's instance does.
  std::unique_ptr<Rig> tiny, tinyWithoutVariants, tinyTrustingTheDriver;
  // By size: the general effect, the effect specialized for each program, the pass-through.
  std::map<std::string, std::unique_ptr<Rig>> general, specialized, pass;
  // 3840 x 2160, the effect specialized for each program: the frame history at 4K.
  std::unique_ptr<Rig> uhd;
};
Rigs g_rigs;

struct NamedPrompt {
  std::string name, prompt;
};

// The empty prompt compiles to an empty program: the neutral state, every stage off.
const NamedPrompt NEUTRAL{"neutral", ""};

void frameCpu(benchmark::State& state, Rig* rig, const std::string& prompt) {
  rig->settle(prompt);
  double call = 0, whole = 0;
  for (auto _ : state) {
    const Rig::Times t = rig->frame();
    state.SetIterationTime(t.call);
    call += t.call;
    whole += t.whole;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["gl_finish_ms"] = (whole - call) / n * 1e3;
}

void firstFrameAfterPrompt(benchmark::State& state, Rig* rig, const std::string& prompt) {
  rig->settle(prompt);
  // The prompt and the same prompt with a trailing space compile to the same program, so
  // every iteration changes the prompt and draws the first frame of that program again.
  const std::string twin = prompt + " ";
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    rig->setPrompt(flip ? twin : prompt);
    const Rig::Times t = rig->frame();
    state.SetIterationTime(t.call);
  }
}

// Frames between two keystrokes of a prompt typed at about six keys a second, at 60 fps.
constexpr int TYPING_FRAMES = 10;

void typingFrames(benchmark::State& state, Rig* rig, const std::string& prompt) {
  rig->settle(prompt);
  // The prompt and its twin with a trailing space compile to the same program.
  const std::string twin = prompt + " ";
  bool flip = false;
  int sinceChange = 0;
  for (auto _ : state) {
    if (sinceChange++ % TYPING_FRAMES == 0) {
      flip = !flip;
      rig->setPrompt(flip ? twin : prompt);
      rig->frame();
    }
    state.SetIterationTime(rig->frame().call);
  }
}

// Frames after which a background build is taken to be over.
constexpr int FRAMES_AFTER_CHANGE = 30;

void firstFrameAfterNewStages(benchmark::State& state, Rig* rig) {
  const std::vector<PromptCase> cases = presetCases();
  size_t next = 0;
  double worstNext = 0;
  for (auto _ : state) {
    rig->setPrompt(cases[next++ % cases.size()].prompt);
    state.SetIterationTime(rig->frame().call);
    state.PauseTiming();
    for (int i = 0; i < FRAMES_AFTER_CHANGE; ++i) worstNext = std::max(worstNext, rig->frame().call);
    state.ResumeTiming();
  }
  state.counters["max_next_ms"] = worstNext * 1e3;
}

void renderRatio(benchmark::State& state, Rig* pass, Rig* effect, const std::string& prompt) {
  pass->settle(prompt);
  effect->settle(prompt);
  double passTime = 0, effectTime = 0, effectCall = 0;
  for (auto _ : state) {
    pass->makeCurrent();
    passTime += pass->frame().whole;
    effect->makeCurrent();
    const Rig::Times e = effect->frame();
    effectTime += e.whole;
    effectCall += e.call;
    state.SetIterationTime(e.whole);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["effect_call_us"] = effectCall / n * 1e6;
  state.counters["pass_ms"] = passTime / n * 1e3;
  state.counters["effect_ms"] = effectTime / n * 1e3;
  state.counters["pass_fps"] = n / passTime;
  state.counters["effect_fps"] = n / effectTime;
  state.counters["ratio"] = effectTime / passTime;
}

// Whole frames of `prompt`, with the bytes of the instance's frame history.
void historyFrame(benchmark::State& state, Rig* rig, const std::string& prompt) {
  rig->settle(prompt);
  double whole = 0;
  for (auto _ : state) {
    const Rig::Times t = rig->frame();
    whole += t.whole;
    state.SetIterationTime(t.whole);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = whole / n * 1e3;
  state.counters["history_mb"] = static_cast<double>(rig->kinetra->historyBytes()) / (1024.0 * 1024.0);
}

// Builds the effect for `source` and draws one frame with it at the rig's size.
void buildAndDraw(benchmark::State& state, Rig* rig, const std::string& source) {
  const Clock::time_point t0 = Clock::now();
  FFGLShader shader;
  if (!shader.Compile(SHADER_VERTEX, source.c_str())) {
    state.SkipWithError("the effect shader did not build");
    return;
  }
  Uniforms uniforms;
  packUniforms(State(), FrameFacts{float(rig->width), float(rig->height)}, uniforms);
  rig->target.bind();
  FFGLScreenQuad quad;
  quad.Initialise();
  glUseProgram(shader.GetGLID());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, rig->input.name());
  glUniform4fv(glGetUniformLocation(shader.GetGLID(), "U"), UNIFORM_VEC_COUNT, &uniforms.u[0][0]);
  quad.Draw();
  glFinish();
  state.SetIterationTime(since(t0, Clock::now()));
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  quad.Release();
  shader.FreeGLResources();
}

// `cold`: every build gets a line no earlier build had, so the driver's cache never has it.
void variantBuild(benchmark::State& state, Rig* rig, const std::string& prompt, bool general, bool cold) {
  rig->makeCurrent();
  const std::string source =
      general ? std::string(SHADER_EFFECT) : effectVariantSource(programStages(parsePrompt(prompt), 128, 1, 1));
  static int unique = 0;
  for (auto _ : state)
    buildAndDraw(state, rig, cold ? source + "\n// build " + std::to_string(++unique) + " " + std::to_string(getpid()) + "\n"
                                  : source);
}

double residentBytes() {
  long size = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The GL objects one instance owns at 1920 x 1080 once every one of them exists (the
// low-resolution copy with its mipmaps, the probe's texture and read-back buffer, the quad's
// vertex buffer), from their sizes; the shader set is shared by all instances of a context and
// is not counted. Also the growth of the resident set on this driver (llvmpipe keeps textures
// and compiled shaders in system memory) around InitGL of the first instance of a context,
// which builds the shader set, and around its first frames, which make the low-resolution
// copy and the probe; and the driver's own figure where it offers a memory query.
void glMemory(benchmark::State& state) {
  constexpr int W = 1920, H = 1080;
  int lw = 0, lh = 0;
  lowCopySize(W, H, lw, lh);
  double low = 0;
  for (int w = lw, h = lh;; w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    low += 4.0 * w * h;
    if (w == 1 && h == 1) break;
  }
  const double probeTexture = 8 * 8 * 4, probeBuffer = 256, quad = 6 * 4 * sizeof(float);

  auto bytes = [](double v) {
    return benchmark::Counter(v, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  };
  GLint freeBefore = -1, freeAfter = -1;
  {
    Rig rig;
    std::string error;
    if (!rig.createHost(W, H, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const double rss0 = residentBytes();
    if (!rig.createInstance(nullptr, VariantPolicy::Never, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const double rss1 = residentBytes();
    // 0x9049: GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, in KiB.
    const bool query = hasGlExtension("GL_NVX_gpu_memory_info");
    if (query) glGetIntegerv(0x9049, &freeBefore);
    rig.settle("trôi bồng bềnh, phát sáng nhẹ");  // glow: the low-resolution copy is made
    if (query) glGetIntegerv(0x9049, &freeAfter);
    for (auto _ : state) benchmark::DoNotOptimize(rig.frame());
    state.counters["rss_init_gl"] = bytes(rss1 - rss0);
    state.counters["rss_first_frames"] = bytes(residentBytes() - rss1);
  }
  state.counters["low_copy"] = bytes(low);
  state.counters["probe"] = bytes(probeTexture + probeBuffer);
  state.counters["quad"] = bytes(quad);
  state.counters["total"] = bytes(low + probeTexture + probeBuffer + quad);
  state.counters["gpu_query"] = freeBefore >= 0 ? bytes(1024.0 * (freeBefore - freeAfter)) : bytes(-1);
}

bool createRigs(std::string& error) {
  g_rigs.tiny = std::make_unique<Rig>();
  g_rigs.tinyWithoutVariants = std::make_unique<Rig>();
  g_rigs.tinyTrustingTheDriver = std::make_unique<Rig>();
  if (!g_rigs.tiny->create(16, 16, nullptr, VariantPolicy::Driver, error) ||
      !g_rigs.tinyWithoutVariants->create(16, 16, nullptr, VariantPolicy::Never, error) ||
      !g_rigs.tinyTrustingTheDriver->create(16, 16, nullptr, VariantPolicy::Offered, error))
    return false;
  for (auto size : {std::make_pair(1280, 720), std::make_pair(1920, 1080)}) {
    auto general = std::make_unique<Rig>(), specialized = std::make_unique<Rig>(), pass = std::make_unique<Rig>();
    if (!general->create(size.first, size.second, nullptr, VariantPolicy::Never, error) ||
        !specialized->create(size.first, size.second, nullptr, VariantPolicy::Blocking, error) ||
        !pass->create(size.first, size.second, PASS_THROUGH, VariantPolicy::Never, error))
      return false;
    const std::string key = general->size();
    g_rigs.general[key] = std::move(general);
    g_rigs.specialized[key] = std::move(specialized);
    g_rigs.pass[key] = std::move(pass);
  }
  g_rigs.uhd = std::make_unique<Rig>();
  return g_rigs.uhd->create(3840, 2160, nullptr, VariantPolicy::Blocking, error);
}

// The states whose render cost is published: neutral, the default prompt, four presets and a
// heavy prompt.
std::vector<NamedPrompt> renderStates() {
  std::vector<NamedPrompt> states{NEUTRAL, {"default", BENCH_DEFAULT_PROMPT}};
  const std::vector<PromptCase> presetList = presetCases();
  for (size_t number : {1, 5, 9, 20})
    if (number <= presetList.size()) states.push_back({presetList[number - 1].name, presetList[number - 1].prompt});
  states.push_back({"heavy", "kính vạn hoa, xoáy, glow mạnh, mưa, zoom blur"});
  return states;
}

void registerAll() {
  std::vector<NamedPrompt> states{NEUTRAL};
  for (const PromptCase& c : presetCases()) states.push_back({c.name, c.prompt});

  Rig* tiny = g_rigs.tiny.get();
  for (const NamedPrompt& s : states)
    benchmark::RegisterBenchmark(("frame/cpu/" + tiny->size() + "/" + s.name).c_str(), frameCpu, tiny, s.prompt)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(SMALL_FRAMES);

  // Drawn small: what matters here is the CPU work of the call (the cover search).
  for (size_t i = 1; i < states.size(); ++i)
    benchmark::RegisterBenchmark(("frame/first_after_prompt/" + tiny->size() + "/" + states[i].name).c_str(),
                                 firstFrameAfterPrompt, tiny, states[i].prompt)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(SMALL_FRAMES);
  for (const NamedPrompt& s : renderStates())
    benchmark::RegisterBenchmark(("frame/typing/" + tiny->size() + "/" + s.name).c_str(), typingFrames, tiny, s.prompt)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(SMALL_FRAMES);
  const std::pair<const char*, Rig*> variantRigs[] = {
      {"off", g_rigs.tinyWithoutVariants.get()}, {"driver", tiny}, {"offered", g_rigs.tinyTrustingTheDriver.get()}};
  for (const auto& rig : variantRigs)
    benchmark::RegisterBenchmark(
        ("frame/first_after_prompt/variants_" + std::string(rig.first) + "/" + rig.second->size()).c_str(),
        firstFrameAfterNewStages, rig.second)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(2 * presetCases().size());

  for (const auto& entry : g_rigs.general)
    for (const char* kind : {"general", "specialized"})
      for (const NamedPrompt& s : renderStates()) {
        Rig* effect = std::string(kind) == "general" ? entry.second.get() : g_rigs.specialized[entry.first].get();
        benchmark::RegisterBenchmark(("render/" + std::string(kind) + "/" + entry.first + "/" + s.name).c_str(),
                                     renderRatio, g_rigs.pass[entry.first].get(), effect, s.prompt)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(GL_FRAMES)
            ->Repetitions(GL_REPETITIONS);
      }

  const NamedPrompt historyStates[] = {{"plain", "xoay chậm"},
                                       {"trails", "vệt bóng mờ, xoay chậm"},
                                       {"freeze_held", "đóng băng khung hình, xoay chậm"},
                                       {"freeze_beat", "đứng hình nhịp 4, xoay chậm"}};
  for (Rig* rig : {g_rigs.specialized["1280x720"].get(), g_rigs.specialized["1920x1080"].get(), g_rigs.uhd.get()})
    for (const NamedPrompt& s : historyStates)
      benchmark::RegisterBenchmark(("history/" + rig->size() + "/" + s.name).c_str(), historyFrame, rig, s.prompt)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(GL_FRAMES)
          ->Repetitions(GL_REPETITIONS);

  Rig* build = g_rigs.general["1280x720"].get();
  for (const char* temperature : {"cold", "warm"}) {
    const bool cold = std::string(temperature) == "cold";
    benchmark::RegisterBenchmark(("variant_build/" + std::string(temperature) + "/general").c_str(), variantBuild,
                                 build, std::string(), true, cold)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(1);
    for (const NamedPrompt& s : renderStates())
      benchmark::RegisterBenchmark(("variant_build/" + std::string(temperature) + "/" + s.name).c_str(), variantBuild,
                                   build, s.prompt, false, cold)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3)
          ->Repetitions(1);
  }

  benchmark::RegisterBenchmark("memory/gl_objects/1920x1080", glMemory)->Iterations(1)->Repetitions(1);

  addBudget({"the neutral state renders within 1.5x of the pass-through", "render/specialized/1280x720/neutral",
             Measure::Counter, "ratio", 1.5, 1, "x"});
  addBudget({"the default prompt renders within 2x of the pass-through", "render/specialized/1280x720/default",
             Measure::Counter, "ratio", 2.0, 1, "x"});
}

}  // namespace
}  // namespace knt

int main(int argc, char** argv) {
  std::fprintf(stderr, "bench_plugin: the pass-through instances are built from an effect source that does not "
                       "compile; the compiler errors that follow are expected.\n");
  std::string error;
  if (!knt::createRigs(error)) {
    std::fprintf(stderr, "bench_plugin: no OpenGL 4.1 core context for the plug-in: %s\n", error.c_str());
    return 1;
  }
  knt::registerAll();
  const int status = knt::runBenchmarks(argc, argv);
  knt::g_rigs = knt::Rigs();
  return status;
}
