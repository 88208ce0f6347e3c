// The headless host: plays a VJ host's part for one FFGL effect, without a window. It reaches
// the plug-in through plugMain (a module loaded with dlopen, or a statically linked plugMain)
// and calls it in the order a host does: SetLogCallback, GET_INFO, INITIALISE_V2;
// INSTANTIATE_GL with the GL context current; per frame SET_TIME with the frame's time, then
// SET_BEATINFO, then PROCESS_OPENGL with its own framebuffer bound and named in the frame record;
// parameter calls and event collection in between; DEINSTANTIATE_GL; DEINITIALISE. Time reaches
// the plug-in only through SET_TIME and SET_BEATINFO: the same frame times give the same frames,
// however fast the machine renders them.
//
// The GL context is the caller's (see host/gl_context.h): it must be current on the calling
// thread for instantiate, every frame, deinstantiate and the destructor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ffgl/export.h"
#include "ffgl/ffgl_abi.h"
#include "ffgl/framebuffer.h"
#include "host/image.h"
#include "host/input_texture.h"
#include "host/render_target.h"

namespace knt {

using PlugMainFunction = FFMixed(FFGL_CALL*)(uint32_t functionCode, FFMixed inputValue,
                                             void* instanceID);
using LogCallbackFunction = void (*)(char* message);
using SetLogCallbackFunction = void(FFGL_CALL*)(LogCallbackFunction log);

// What the simulated host reports at `seconds` of virtual time: its tempo and the bar phase,
// which lies in [0, 1).
using BeatSource = std::function<BeatInfoStruct(double seconds)>;

// The tempo and bar phase a host with a steady clock reports, from virtual time: `bpm` beats
// per minute, four beats to a bar, `startBar` bars already played at time 0.
struct BeatSimulation {
  double bpm = 120.0;
  double startBar = 0.0;
  // The beat record at `seconds`. A tempo that is not positive and finite reports phase 0.
  BeatInfoStruct operator()(double seconds) const;
};

class HeadlessHost {
 public:
  HeadlessHost() = default;
  // Ends what is still open (instance, initialisation, loaded module); needs the context
  // current when an instance is alive.
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // Loads the module at `path` and finds its exported plugMain (and SetLogCallback, if any).
  bool load(const std::string& path, std::string& error);
  // Uses a plugMain linked into this program; setLog may be null.
  bool attach(PlugMainFunction plugMain, SetLogCallbackFunction setLog, std::string& error);

  // Hands over the log function, reads the info record and runs INITIALISE_V2.
  bool initialise(std::string& error);
  // INSTANTIATE_GL for a width x height output, then creates that output framebuffer.
  bool instantiate(int width, int height, std::string& error);
  // DEINSTANTIATE_GL of the live instance; nothing when there is none.
  void deinstantiate();
  // DEINITIALISE, after deinstantiate; nothing when not initialised.
  void deinitialise();
  // Closes a loaded module (after deinitialise); forgets an attached plugMain.
  void unload();

  // One frame at `seconds` of virtual time: uploads `input` (premultiplied RGBA8), sends
  // SET_TIME with `seconds` and SET_BEATINFO (unless sendBeatInfo is off), clears the output to
  // transparent black, binds it and calls PROCESS_OPENGL. Reads the output into `output` when
  // given. False when the plug-in fails the frame or there is no instance.
  bool processFrame(const Image& input, double seconds, Image* output = nullptr);

  // SET_PARAMETER with a float value / with a text; a text goes only to text and file
  // parameters (false for any other).
  bool setParameter(uint32_t index, float value);
  bool setTextParameter(uint32_t index, const char* text);
  // GET_PARAMETER of the live instance, as float / as text ("" for a null answer).
  float parameter(uint32_t index);
  std::string textParameter(uint32_t index);
  // Metadata from the prototype: count, name ("" for a bad index), type (FF_FAIL if bad).
  uint32_t parameterCount();
  std::string parameterName(uint32_t index);
  uint32_t parameterType(uint32_t index);
  // Index of the parameter called `name`, or -1.
  int parameterIndex(const std::string& name);

  // GET_PARAMETER_EVENTS: the events pending since the last collection, in parameter order.
  // Like a host, re-reads every parameter that reports a value change (see knownText and
  // knownValue). The returned list is valid until the next call.
  const std::vector<ParamEventStruct>& collectEvents();
  // The host's copy of a parameter value, as last re-read after a value event.
  float knownValue(uint32_t index) const;
  std::string knownText(uint32_t index) const;

  // Messages the plug-in logged since the last call, oldest first (process-wide: the FFGL
  // log function carries no instance).
  static std::vector<std::string> takeLog();

  // Anything the last plug-in call left differently from the state a host expects back
  // (bound program, vertex array, buffers, textures or samplers, active unit, framebuffer,
  // viewport), one phrase each separated by "; "; empty when all is as it was.
  const std::string& glStateIssues() const { return stateIssues; }

  // Raw call into plugMain, for questions this class does not wrap. FF_FAIL when unreached.
  FFMixed call(uint32_t functionCode, FFMixed input, void* instance);

  bool initialised() const { return isInitialised; }
  void* instance() const { return instanceId; }
  const PluginInfoStruct& info() const { return pluginInfo; }
  int width() const { return outputWidth; }
  int height() const { return outputHeight; }

  // The beat sent before every frame: a steady tempo unless the caller follows something else
  // (the tool follows a song's beat grid).
  BeatSource beat = BeatSimulation{};
  bool sendBeatInfo = true;

 private:
  void checkGlState(const FFGLFramebufferBindings& before);

  void* module = nullptr;  // dlopen handle
  PlugMainFunction plugMain = nullptr;
  SetLogCallbackFunction setLogCallback = nullptr;
  PluginInfoStruct pluginInfo{};
  bool isInitialised = false;
  void* instanceId = nullptr;
  int outputWidth = 0, outputHeight = 0;
  InputTexture input;
  RenderTarget output;
  std::vector<ParamEventStruct> events;
  std::vector<float> values;
  std::vector<std::string> texts;
  std::string stateIssues;
};

}  // namespace knt
