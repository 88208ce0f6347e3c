// The plug-in drawing in a headless OpenGL 4.1 context, on a virtual 60 fps clock.
//
// Each "rig" is one host: its own GL context, the test card as input texture, an output
// framebuffer of the same size, and one Kinetra instance called directly (the calls plugMain
// would make). Times are taken with the GL pipeline drained (glFinish) before the call:
//   frame/cpu/...            the ProcessOpenGL call alone at 16 x 16, its GL work finished
//                            outside the timed span: the frame's own CPU work and its GL calls,
//                            with next to nothing for the rasteriser to do
//   frame/first_after_prompt the same call on the first frame after a prompt change, which
//                            computes the two cover values of the new program
//   render/...               a whole frame, call and glFinish, of the effect and, in the same
//                            iteration, of the plug-in's pass-through path (an instance whose
//                            effect shader failed to build draws the input unchanged through
//                            the same ProcessOpenGL), and their ratio; effect_call_us is the
//                            effect's ProcessOpenGL call alone at that size
//   render/neutral_const_flags/...
//                            the same for the neutral state with an effect shader whose Flags
//                            is the constant 0 instead of a uniform, so that the compiler drops
//                            every stage the neutral state leaves off: what a driver that skips
//                            branches on uniforms pays (llvmpipe runs both sides of every
//                            branch under a mask, so the shipped shader pays for all stages)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bench/budget.h"
#include "bench/cases.h"
#include "ffgl/gl.h"
#include "host/gl_context.h"
#include "host/input_texture.h"
#include "host/render_target.h"
#include "host/test_card.h"
#include "plugin/Kinetra.h"
#include "plugin/beat_clock.h"
#include "plugin/low_res_copy.h"
#include "plugin/shader_registry.h"
#include "render/shader_sources.h"

namespace knt {
namespace {

double g_seconds = 0;
double virtualSeconds() { return g_seconds; }
constexpr double FRAME_SECONDS = 1.0 / 60.0;
// Frames drawn after a prompt is installed before timing starts; the first of them comes a
// second after the change, past the cross-fade (0.34 s at the default "Smooth") and the cover
// easing, so the timed frames show the program alone with its cover values cached.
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
  // does not compile leaves the instance with the pass-through only.
  bool create(int w, int h, const char* effectSource, std::string& error) {
    return createHost(w, h, error) && createInstance(effectSource, error);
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
  bool createInstance(const char* effectSource, std::string& error) {
    const int w = width, h = height;
    setEffectSourceForTesting(effectSource);
    kinetra = std::make_unique<Kinetra>();
    target.bind();
    const FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
    const FFResult init = kinetra->InitGL(&viewport);
    setEffectSourceForTesting(nullptr);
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
    for (int i = 0; i < WARM_UP_FRAMES; ++i) frame();
  }

  // One frame at the next tick of the virtual clock: seconds spent in the call, and in the
  // call and the glFinish that follows it.
  struct Times {
    double call = 0, whole = 0;
  };
  Times frame() {
    g_seconds += FRAME_SECONDS;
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

// Effect sources for the rigs besides the real one.
const char* const PASS_THROUGH = "not a shader";
const std::string& constFlagsSource() {
  static const std::string source = [] {
    std::string s = SHADER_EFFECT;
    const std::string uniform = "uniform int Flags;";
    const size_t at = s.find(uniform);
    return at == std::string::npos ? std::string() : s.replace(at, uniform.size(), "const int Flags = 0;");
  }();
  return source;
}

struct Rigs {
  std::unique_ptr<Rig> tiny;  // 16 x 16, effect
  // By size: the effect, the pass-through, the effect with constant Flags 0.
  std::map<std::string, std::unique_ptr<Rig>> effect, pass, constFlags;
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

double residentBytes() {
  long size = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

bool hasGlExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && std::strcmp(e, name) == 0) return true;
  }
  return false;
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
    if (!rig.createInstance(nullptr, error)) {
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
  if (!g_rigs.tiny->create(16, 16, nullptr, error)) return false;
  if (constFlagsSource().empty()) {
    error = "the effect shader no longer declares \"uniform int Flags;\"";
    return false;
  }
  for (auto size : {std::make_pair(1280, 720), std::make_pair(1920, 1080)}) {
    auto effect = std::make_unique<Rig>(), pass = std::make_unique<Rig>(), constFlags = std::make_unique<Rig>();
    if (!effect->create(size.first, size.second, nullptr, error) ||
        !pass->create(size.first, size.second, PASS_THROUGH, error) ||
        !constFlags->create(size.first, size.second, constFlagsSource().c_str(), error))
      return false;
    const std::string key = effect->size();
    g_rigs.effect[key] = std::move(effect);
    g_rigs.pass[key] = std::move(pass);
    g_rigs.constFlags[key] = std::move(constFlags);
  }
  return true;
}

void registerAll() {
  std::vector<NamedPrompt> states{NEUTRAL};
  for (const PromptCase& c : presetCases()) states.push_back({c.name, c.prompt});
  auto group = [](const NamedPrompt& s) { return s.name == NEUTRAL.name ? std::string("neutral/") : std::string("preset/"); };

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

  for (const auto& entry : g_rigs.effect) {
    for (const NamedPrompt& s : states)
      benchmark::RegisterBenchmark(("render/" + group(s) + entry.first + "/" + s.name).c_str(), renderRatio,
                                   g_rigs.pass[entry.first].get(), entry.second.get(), s.prompt)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(GL_FRAMES)
          ->Repetitions(GL_REPETITIONS);
    benchmark::RegisterBenchmark(("render/neutral_const_flags/" + entry.first).c_str(), renderRatio,
                                 g_rigs.pass[entry.first].get(), g_rigs.constFlags[entry.first].get(), NEUTRAL.prompt)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(GL_FRAMES)
        ->Repetitions(GL_REPETITIONS);
  }

  benchmark::RegisterBenchmark("memory/gl_objects/1920x1080", glMemory)->Iterations(1)->Repetitions(1);

  addBudget({"the neutral state renders within 1.25x of the pass-through", "render/neutral/", Measure::Counter,
             "ratio", 1.25, 1, "x"});
}

}  // namespace
}  // namespace knt

int main(int argc, char** argv) {
  knt::setVirtualClock(knt::virtualSeconds);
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
  knt::setVirtualClock(nullptr);
  return status;
}
