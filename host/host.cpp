/*
 * Drives an FFGL effect plug-in as a host would, without a window. `HeadlessHost` loads the module
 * or takes its entry points, checks through GET_INFO that it is an effect, initialises it, makes
 * one instance for a given size, and for each frame sends the time, optional beat info and one
 * input texture into an output framebuffer. The calls must come in the order load or attach,
 * `initialise`, `instantiate`, then frames and parameter calls; each step refuses when the one
 * before it is missing, and teardown runs in reverse. The host mirrors parameter values and texts
 * after instantiation and refreshes them from parameter events. Around instantiation, deletion and
 * each frame it records the GL state the plug-in left changed.
 */
#include "host/host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "ffgl/gl.h"
#include "motion/meter.h"

namespace knt {

namespace {

// The plug-in's log messages. The FFGL log function carries no context, so the sink is
// process-wide.
struct HostLog {
  // The mutex guards `lines`, which `receiveLog` appends to and `takeLog` swaps out.
  std::mutex mutex;
  std::vector<std::string> lines;
};
HostLog g_hostLog;

// A null message is kept as an empty line, so the count of lines still matches the count of calls.
void receiveLog(char* message) {
  std::lock_guard<std::mutex> lock(g_hostLog.mutex);
  g_hostLog.lines.emplace_back(message ? message : "");
}

// A pointer answer that stands for failure: null, or FF_FAIL stored as a number.
bool failedPointer(FFMixed m) {
  // The cast keeps the low 32 bits, so a pointer slot holding `FF_FAIL` written as a number still
  // compares equal on 64-bit builds.
  return m.PointerValue == nullptr ||
         uint32_t(reinterpret_cast<uintptr_t>(m.PointerValue)) == FF_FAIL;
}

// File parameters are treated as texts for reading, mirroring and setting.
bool isTextType(uint32_t type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }

void* openModule(const std::string& path, std::string& error) {
#if defined(_WIN32)
  HMODULE handle = LoadLibraryA(path.c_str());
  if (!handle) error = "cannot load " + path;
  return reinterpret_cast<void*>(handle);
#else
  // `RTLD_NOW` resolves every symbol at load, so unresolved ones fail here rather than mid-call.
  // `RTLD_LOCAL` keeps the module's symbols out of later lookups by other modules.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    // `dlerror` can answer null, hence the fallback message.
    error = reason ? reason : ("cannot load " + path);
  }
  return handle;
#endif
}

void* findSymbol(void* module, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
#else
  return dlsym(module, name);
#endif
}

void closeModule(void* module) {
#if defined(_WIN32)
  FreeLibrary(reinterpret_cast<HMODULE>(module));
#else
  dlclose(module);
#endif
}

}  // namespace

// Bar position is `startBar` plus elapsed beats over `BEATS_PER_BAR`: at 120 bpm, 2 s are 4 beats.
// The phase is the fractional part. A non-positive or non-finite tempo, or non-finite seconds,
// give phase 0.
BeatInfoStruct BeatSimulation::operator()(double seconds) const {
  BeatInfoStruct info{float(bpm), 0.0f};
  if (!(bpm > 0.0) || !std::isfinite(bpm) || !std::isfinite(seconds)) return info;
  const double bars = startBar + seconds * bpm / (60.0 * BEATS_PER_BAR);
  double phase = bars - std::floor(bars);
  // Finite but huge products overflow to infinity, and infinity minus its floor is NaN. The
  // negated comparison resets it to 0.
  if (!(phase < 1.0)) phase = 0.0;
  info.barPhase = float(phase);
  if (!(info.barPhase < 1.0f)) info.barPhase = 0.0f;  // rounding just below a bar line
  return info;
}

// Teardown order: instance, then initialisation, then the module, then the GL framebuffers.
HeadlessHost::~HeadlessHost() {
  deinstantiate();
  deinitialise();
  unload();
  output.destroy();
  input.destroy();
}

bool HeadlessHost::load(const std::string& path, std::string& error) {
  // A host serves one plug-in at a time.
  if (plugMain) {
    error = "a plug-in is already in use";
    return false;
  }
  void* handle = openModule(path, error);
  if (!handle) return false;
  // On a missing entry the module is closed again, so a failed load leaves nothing open.
  auto entry = reinterpret_cast<PlugMainFunction>(findSymbol(handle, "plugMain"));
  if (!entry) {
    error = path + " exports no plugMain";
    closeModule(handle);
    return false;
  }
  module = handle;
  plugMain = entry;
  // Optional: when the module exports no `SetLogCallback`, `initialise` and `unload` skip logging.
  setLogCallback = reinterpret_cast<SetLogCallbackFunction>(findSymbol(handle, "SetLogCallback"));
  return true;
}

// No module is recorded, so `unload` clears the entry points but closes nothing.
bool HeadlessHost::attach(PlugMainFunction entry, SetLogCallbackFunction setLog,
                          std::string& error) {
  if (plugMain) {
    error = "a plug-in is already in use";
    return false;
  }
  if (!entry) {
    error = "no plugMain given";
    return false;
  }
  plugMain = entry;
  setLogCallback = setLog;
  return true;
}

FFMixed HeadlessHost::call(uint32_t functionCode, FFMixed inputValue, void* instanceID) {
  // With no plug-in, every call answers `FF_FAIL`.
  if (!plugMain) return FFMixedFromUInt(FF_FAIL);
  return plugMain(functionCode, inputValue, instanceID);
}

bool HeadlessHost::initialise(std::string& error) {
  if (!plugMain) {
    error = "no plug-in loaded";
    return false;
  }
  if (isInitialised) return true;
  // Registered before the first call so messages from GET_INFO on are captured.
  if (setLogCallback) setLogCallback(receiveLog);
  const FFMixed info = call(FF_GET_INFO, FFMixedFromUInt(0), nullptr);
  if (failedPointer(info)) {
    error = "GET_INFO gave no info record";
    return false;
  }
  // The record is copied into `pluginInfo`, so later reads do not go through the plug-in's
  // pointer.
  std::memcpy(&pluginInfo, info.PointerValue, sizeof pluginInfo);
  if (pluginInfo.PluginType != FF_EFFECT) {
    error = "the plug-in is not an effect";
    return false;
  }
  if (call(FF_INITIALISE_V2, FFMixedFromUInt(0), nullptr).UIntValue != FF_SUCCESS) {
    error = "INITIALISE_V2 failed";
    return false;
  }
  isInitialised = true;
  return true;
}

bool HeadlessHost::instantiate(int width, int height, std::string& error) {
  if (!isInitialised) {
    error = "not initialised";
    return false;
  }
  if (instanceId) {
    error = "an instance is already alive";
    return false;
  }
  // Refused before the unsigned casts, where -1 would become 4294967295.
  if (width < 0 || height < 0) {
    error = "negative output size";
    return false;
  }
  FFGLViewportStruct viewport{0, 0, uint32_t(width), uint32_t(height)};
  const FFGLFramebufferBindings before = FFGLFramebufferBindings::Current();
  const FFMixed made = call(FF_INSTANTIATE_GL, FFMixedFromPointer(&viewport), nullptr);
  // Compared with the bindings taken just before the call. `stateIssues` then holds what
  // INSTANTIATE_GL left changed.
  checkGlState(before);
  if (failedPointer(made)) {
    error = "INSTANTIATE_GL failed";
    return false;
  }
  instanceId = made.PointerValue;
  // A failed output framebuffer deletes the new instance again, so no half-made state remains.
  if (!output.create(width, height)) {
    deinstantiate();
    error = "cannot create the output framebuffer";
    return false;
  }
  outputWidth = width;
  outputHeight = height;
  // Each parameter is read once by its type into the mirrors that `knownValue` and `knownText`
  // answer from.
  const uint32_t count = parameterCount();
  values.assign(count, 0.0f);
  texts.assign(count, std::string());
  for (uint32_t i = 0; i < count; ++i) {
    if (isTextType(parameterType(i)))
      texts[i] = textParameter(i);
    else
      values[i] = parameter(i);
  }
  return true;
}

void HeadlessHost::deinstantiate() {
  if (!instanceId) return;
  const FFGLFramebufferBindings before = FFGLFramebufferBindings::Current();
  // The answer is ignored; the handle is dropped either way.
  call(FF_DEINSTANTIATE_GL, FFMixedFromUInt(0), instanceId);
  checkGlState(before);
  instanceId = nullptr;
}

void HeadlessHost::deinitialise() {
  if (!isInitialised) return;
  deinstantiate();
  call(FF_DEINITIALISE, FFMixedFromUInt(0), nullptr);
  isInitialised = false;
}

void HeadlessHost::unload() {
  deinitialise();
  // Logging off before the module goes: its log function must not outlive this host's use.
  if (setLogCallback) setLogCallback(nullptr);
  if (module) closeModule(module);
  module = nullptr;
  plugMain = nullptr;
  setLogCallback = nullptr;
}

bool HeadlessHost::processFrame(const Image& picture, double seconds, Image* readBack) {
  if (!instanceId) return false;
  if (!input.upload(picture)) return false;
  // The time first: the beat report that follows is taken at it.
  call(FF_SET_TIME, FFMixedFromPointer(&seconds), instanceId);
  if (sendBeatInfo) {
    BeatInfoStruct beatInfo = beat(seconds);
    call(FF_SET_BEATINFO, FFMixedFromPointer(&beatInfo), instanceId);
  }
  // Cleared to transparent black, so pixels the plug-in does not draw read back as zero.
  output.clear(0, 0, 0, 0);
  output.bind();

  FFGLTextureStruct texture{uint32_t(input.width()), uint32_t(input.height()),
                            uint32_t(input.hardwareWidth()), uint32_t(input.hardwareHeight()),
                            input.name()};
  FFGLTextureStruct* textures[1] = {&texture};
  ProcessOpenGLStruct frame{1, textures, output.framebuffer()};
  const FFGLFramebufferBindings before = FFGLFramebufferBindings::Current();
  const FFMixed result = call(FF_PROCESS_OPENGL, FFMixedFromPointer(&frame), instanceId);
  checkGlState(before);
  // Rebound after the state check, so the host's own unbind is not counted.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (result.UIntValue != FF_SUCCESS) return false;
  // Without a destination image, a successful process call is enough.
  return readBack ? output.readBack(*readBack) : true;
}

bool HeadlessHost::setParameter(uint32_t index, float value) {
  if (!instanceId) return false;
  SetParameterStruct record{index, FFMixedFromFloat(value)};
  return call(FF_SET_PARAMETER, FFMixedFromPointer(&record), instanceId).UIntValue == FF_SUCCESS;
}

bool HeadlessHost::setTextParameter(uint32_t index, const char* text) {
  // A pointer sent to a number parameter would arrive as the float of its low bits.
  if (!instanceId || !isTextType(parameterType(index))) return false;
  SetParameterStruct record{index, FFMixedFromPointer(text)};
  return call(FF_SET_PARAMETER, FFMixedFromPointer(&record), instanceId).UIntValue == FF_SUCCESS;
}

float HeadlessHost::parameter(uint32_t index) {
  if (!instanceId) return 0.0f;
  return FFMixedToFloat(call(FF_GET_PARAMETER, FFMixedFromUInt(index), instanceId));
}

std::string HeadlessHost::textParameter(uint32_t index) {
  if (!instanceId) return std::string();
  const FFMixed m = call(FF_GET_PARAMETER, FFMixedFromUInt(index), instanceId);
  if (failedPointer(m)) return std::string();
  return static_cast<const char*>(m.PointerValue);
}

uint32_t HeadlessHost::parameterCount() {
  const FFMixed m = call(FF_GET_NUM_PARAMETERS, FFMixedFromUInt(0), nullptr);
  // An `FF_FAIL` count is taken as no parameters.
  return m.UIntValue == FF_FAIL ? 0 : m.UIntValue;
}

std::string HeadlessHost::parameterName(uint32_t index) {
  const FFMixed m = call(FF_GET_PARAMETER_NAME, FFMixedFromUInt(index), nullptr);
  if (failedPointer(m)) return std::string();
  return static_cast<const char*>(m.PointerValue);
}

uint32_t HeadlessHost::parameterType(uint32_t index) {
  return call(FF_GET_PARAMETER_TYPE, FFMixedFromUInt(index), nullptr).UIntValue;
}

int HeadlessHost::parameterIndex(const std::string& name) {
  const uint32_t count = parameterCount();
  for (uint32_t i = 0; i < count; ++i)
    if (parameterName(i) == name) return int(i);
  return -1;
}

const std::vector<ParamEventStruct>& HeadlessHost::collectEvents() {
  events.clear();
  if (!instanceId) return events;
  // First pass with a null array asks only how many events are pending.
  ParamEventsQueryStruct query{0, nullptr};
  if (call(FF_GET_PARAMETER_EVENTS, FFMixedFromPointer(&query), instanceId).UIntValue != FF_SUCCESS ||
      query.numEvents == 0)
    return events;
  events.resize(query.numEvents);
  query.events = events.data();
  // Second pass hands over a buffer sized to the first answer.
  if (call(FF_GET_PARAMETER_EVENTS, FFMixedFromPointer(&query), instanceId).UIntValue != FF_SUCCESS) {
    events.clear();
    return events;
  }
  // Trimmed to the count now reported, and never grown past the buffer.
  events.resize(std::min<size_t>(query.numEvents, events.size()));
  for (const ParamEventStruct& e : events) {
    const uint32_t i = e.ParameterNumber;
    // Only value events for indexes the mirrors hold are refreshed, each read by its parameter's
    // type.
    if (!(e.eventFlags & FF_EVENT_FLAG_VALUE) || i >= values.size()) continue;
    if (isTextType(parameterType(i)))
      texts[i] = textParameter(i);
    else
      values[i] = parameter(i);
  }
  return events;
}

float HeadlessHost::knownValue(uint32_t index) const {
  return index < values.size() ? values[index] : 0.0f;
}

std::string HeadlessHost::knownText(uint32_t index) const {
  return index < texts.size() ? texts[index] : std::string();
}

// Swapping under the lock empties the shared buffer. The caller gets the lines in arrival order.
std::vector<std::string> HeadlessHost::takeLog() {
  std::lock_guard<std::mutex> lock(g_hostLog.mutex);
  std::vector<std::string> lines;
  lines.swap(g_hostLog.lines);
  return lines;
}

void HeadlessHost::checkGlState(const FFGLFramebufferBindings& before) {
  // Reset on each check, so it describes only the latest call. Issues are joined with "; ".
  stateIssues.clear();
  auto note = [this](const char* issue) {
    if (!stateIssues.empty()) stateIssues += "; ";
    stateIssues += issue;
  };
  GLint v = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &v);
  if (v) note("program in use");
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &v);
  if (v) note("vertex array bound");
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &v);
  if (v) note("array buffer bound");
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &v);
  if (v) note("pixel pack buffer bound");
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &v);
  if (v) note("pixel unpack buffer bound");
  // Read before the loop below changes the active unit itself.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &v);
  if (v != GL_TEXTURE0) note("texture unit 0 not active");
  // Texture units 0–3 are inspected. Unit 0 is made active again afterwards, undoing the loop's
  // own change.
  for (int unit = 0; unit < 4; ++unit) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    if (v) note("texture left bound");
    glGetIntegerv(GL_SAMPLER_BINDING, &v);
    if (v) note("sampler left bound");
  }
  glActiveTexture(GL_TEXTURE0);
  const FFGLFramebufferBindings now = FFGLFramebufferBindings::Current();
  if (now.drawFramebuffer != before.drawFramebuffer ||
      now.readFramebuffer != before.readFramebuffer)
    note("framebuffer binding changed");
  if (std::memcmp(now.viewport, before.viewport, sizeof now.viewport) != 0)
    note("viewport changed");
  // Reads and clears one pending error flag.
  if (glGetError() != GL_NO_ERROR) note("GL error raised");
}

}  // namespace knt
