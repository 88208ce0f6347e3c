#include "tools/render_passes.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "ffgl/log.h"
#include "ffgl/plug_main.h"
#include "host/gl_context.h"
#include "host/host.h"
#include "media/interrupt.h"
#include "media/media_path.h"
#include "plugin/beat_clock.h"
#include "plugin/effect_variants.h"
#include "tools/render_progress.h"
#include "tools/render_writer.h"
#include "tools/section_prompts.h"

namespace knt {

namespace {

// A prompt change settles within this many seconds: the cross-fade lasts at most 1.24 s (at
// "Smooth" 1), and the frame's cover follows the new program within a fraction of a second.
constexpr double CHANGE_SETTLES_SECONDS = 2.0;

// The host times of the pre-roll's frames: often enough for the host's bar counter (a beat
// apart at most) and the plug-in's own clock (which counts at most a quarter second a frame),
// and around each prompt change within it the frames a clip begun earlier on the same frame
// grid has there, from the one before the change until the change has settled, so that the
// change is made on the same frame and plays out with the same time steps.
std::vector<double> prerollTimes(const RenderPlan& plan, int fps) {
  const double preroll = plan.prerollSeconds;
  // The frames at the clip's rate, as numbers of frames before the clip's first.
  std::vector<bool> atClipRate(size_t(std::floor(preroll * fps + 1e-9)) + 1, false);
  for (const PromptChange& change : plan.promptChanges) {
    const long first = long(std::floor((preroll - change.seconds) * fps + 1e-9));
    if (change.seconds <= 0 || first < 1) continue;
    const long settled = std::max(1L, first - long(std::ceil(CHANGE_SETTLES_SECONDS * fps)));
    for (long n = std::min(first + 1, long(atClipRate.size()) - 1); n >= settled; --n) atClipRate[size_t(n)] = true;
  }
  std::vector<double> times;
  for (size_t n = atClipRate.size(); n-- > 1;)
    if (atClipRate[n]) times.push_back(preroll - double(n) / fps);
  // Between them, steps as long as the clock allows.
  const double step = std::min(0.25, 60.0 / plan.bpm);
  const int steps = int(std::ceil(preroll / step));
  auto clipRateAt = [&](long n) { return n >= 0 && n < long(atClipRate.size()) && atClipRate[size_t(n)]; };
  for (int k = 0; k < steps; ++k) {
    const double t = preroll * k / steps, framesBefore = (preroll - t) * fps;
    // Within a stretch at the clip's rate when the frames either side of it are.
    if (!clipRateAt(long(std::floor(framesBefore + 1e-9))) || !clipRateAt(long(std::ceil(framesBefore - 1e-9))))
      times.push_back(t);
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

// Plays the pre-roll (a loop's first cycle, a song's bars before --start), unseen: nothing is
// read back, and the song's sections change the prompt in it as they do in the clip. Then
// starts the input again.
void playPreroll(const RenderPlan& plan, int fps, HeadlessHost& host, SectionPlayer& sections, InputSource& input) {
  if (plan.prerollSeconds <= 0) return;
  for (const double seconds : prerollTimes(plan, fps)) {
    throwIfInterrupted();
    sections.before(seconds);
    if (!host.processFrame(input.next(), seconds)) throw std::runtime_error("the plug-in failed before the clip");
    sections.after();
  }
  input.rewind();
}

// Starts the plug-in in `host`, in the GL context current: the one linked into the tool, or
// the module --module names. The host reports the song's beat when there is a song, else a
// steady tempo.
void startPlugin(const RenderOptions& o, const RenderPlan& plan, HeadlessHost& host) {
  std::string error;
  const bool linked = o.modulePath.empty();
  // Offline, a frame may wait: the plug-in builds its effect shader for the program up front.
  setVariantPolicy(linked ? VariantPolicy::Blocking : VariantPolicy::Driver);
  HeadlessHost::takeLog();
  if (linked) {
    if (!host.attach(plugMain, SetLogCallback, error)) throw std::runtime_error(error);
  } else {
    // A bare name would make dlopen search the library path instead of this directory.
    const std::string path = o.modulePath.find('/') == std::string::npos ? "./" + o.modulePath : o.modulePath;
    if (!host.load(path, error)) throw std::runtime_error("cannot load " + quotedName(o.modulePath) + ": " + error);
  }
  if (!host.initialise(error) || !host.instantiate(o.width, o.height, error))
    throw std::runtime_error("the plug-in did not start: " + error);
  if (plan.song) {
    const SongClock& song = *plan.song;
    host.beat = [&song](double seconds) {
      const BeatReport report = song.report(seconds);
      return BeatInfoStruct{report.bpm, report.barPhase};
    };
  } else {
    host.beat = BeatSimulation{plan.bpm, 0.0};
  }
}

// The parameters the options give, as a host sets them: the prompt (unless the song's sections
// set it), then the preset, which replaces it, then the others in the host's order.
void setParameters(const RenderOptions& o, const RenderPlan& plan, HeadlessHost& host) {
  if (plan.promptChanges.empty() && !o.prompt.empty() &&
      !host.setTextParameter(parameterNamed(host, PARAM_PROMPT), o.prompt.c_str()))
    throw std::runtime_error("the plug-in refused the prompt");
  if (o.preset > 0 && !host.setParameter(parameterNamed(host, PARAM_PRESET), float(o.preset)))
    throw std::runtime_error("the plug-in refused preset " + std::to_string(o.preset));
  for (const PluginSetting& s : plan.settings)
    if (!host.setParameter(parameterNamed(host, s.param), s.value))
      throw std::runtime_error(std::string("the plug-in refused ") + PARAMS[s.param].name);
  host.collectEvents();
}

// The clip's frames, each handed to every sink. `done` is the number of frames earlier passes
// rendered, for the progress line.
void playClip(const RenderOptions& o, const RenderPlan& plan, HeadlessHost& host, SectionPlayer& sections,
              InputSource& input, const std::vector<FrameSink*>& sinks, Progress& progress, int done) {
  FrameWriter writer(sinks);
  for (int n = 0; n < plan.frames; ++n) {
    throwIfInterrupted();
    const double seconds = plan.prerollSeconds + double(n) / o.fps;
    sections.before(seconds);
    if (!host.processFrame(input.next(), seconds, &writer.buffer()))
      throw std::runtime_error("the plug-in failed frame " + std::to_string(n));
    sections.after();
    writer.submit(n);
    progress.update(done + n + 1);
  }
  writer.finish();
}

// What the plug-in understood of the whole prompt (not of the section playing last), in the
// --lang language.
std::string aiReadOf(const RenderOptions& o, const RenderPlan& plan, HeadlessHost& host) {
  if (!plan.promptChanges.empty()) host.setTextParameter(parameterNamed(host, PARAM_PROMPT), o.prompt.c_str());
  host.setParameter(parameterNamed(host, PARAM_LANGUAGE), aiReadLanguageValue(o.language));
  host.collectEvents();
  return host.textParameter(parameterNamed(host, PARAM_AI_READ));
}

// One pass over the clip: a fresh GL context, host and plug-in instance, the pre-roll unseen,
// then every frame handed to every sink. Returns the "AI Read" text in the chosen language.
std::string renderClip(const RenderOptions& o, const RenderPlan& plan, InputSource& input,
                       const std::vector<FrameSink*>& sinks, Progress& progress, int done) {
  std::string error;
  GlContext gl;
  if (!gl.create(error)) throw std::runtime_error("no OpenGL 4.1 core context: " + error);
  HeadlessHost host;
  startPlugin(o, plan, host);
  // A song's sections set the prompt part by part, from the first.
  SectionPlayer sections(host, plan.promptChanges);
  setParameters(o, plan, host);
  input.rewind();
  playPreroll(plan, o.fps, host, sections, input);
  playClip(o, plan, host, sections, input, sinks, progress, done);
  const std::string aiRead = aiReadOf(o, plan, host);
  host.deinstantiate();
  host.deinitialise();
  for (const std::string& line : HeadlessHost::takeLog()) std::cerr << line << "\n";
  return aiRead;
}

}  // namespace

std::string renderOutputs(const RenderOptions& o, const RenderPlan& plan, InputSource& input, const Sinks& sinks) {
  int passes = 0;
  for (const auto& sink : sinks) passes = std::max(passes, sink->passesLeft());
  Progress progress(passes * plan.frames);
  std::string aiRead;
  // A sink may ask for one more pass than it first said (a video that turns out to need alpha).
  for (int pass = 0;; ++pass) {
    std::vector<FrameSink*> fed;
    for (const auto& sink : sinks)
      if (sink->passesLeft() > 0) fed.push_back(sink.get());
    if (fed.empty()) break;
    if (pass >= passes) progress.extend(plan.frames);
    passes = std::max(passes, pass + 1);
    for (FrameSink* sink : fed) sink->beginPass();
    aiRead = renderClip(o, plan, input, fed, progress, pass * plan.frames);
    for (FrameSink* sink : fed) sink->endPass();
  }
  return aiRead;
}

}  // namespace knt
