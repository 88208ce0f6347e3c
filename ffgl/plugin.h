// The base class of a plug-in instance. plugMain creates instances through the registered
// factory (see plugin_info.h) and routes each host call to one of the virtual functions
// below; the defaults here are what an instance does when it does not override them.
// GL-related calls arrive with the host's GL context current.
#pragma once

#include "ffgl/ffgl_abi.h"
#include "ffgl/plugin_manager.h"
#include "ffgl/returned_text.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class CFFGLPlugin : public CFFGLPluginManager {
 public:
  // What a returned text is: a parameter's text (GET_PARAMETER), or a display text
  // (GET_PARAMETER_DISPLAY). A text of one kind stays valid until the same thread asks the same
  // instance for a text of the same kind again, whatever other threads do meanwhile, or until
  // the instance is deleted; a host may hold one text of each kind at once.
  enum class ReturnedText { Parameter, Display };

  // supportTopLeftTextureOrientation: whether the instance can take input textures whose
  // first row is the top of the picture (GET_PLUGIN_CAPS 16).
  explicit CFFGLPlugin(bool supportTopLeftTextureOrientation);
  virtual ~CFFGLPlugin();

  // Runs just before the host collects parameter events. Default: nothing.
  virtual void BeforeParamEventsQuery();
  // Sets up the GL side for the given viewport. Default: stores the viewport; FF_FAIL for a
  // null viewport.
  virtual FFResult InitGL(const FFGLViewportStruct* viewport);
  // Releases the GL side before deletion or when the context goes away. Default: FF_SUCCESS.
  virtual FFResult DeInitGL();
  // Display text of a parameter's current value, a text of kind Display. Default: text
  // parameters show their text, option parameters the name of the element with the current
  // value, everything else the number (up to 3 decimals).
  virtual char* GetParameterDisplay(uint32_t index);
  // Sets a non-text parameter to value (in its own range). Default: FF_FAIL.
  virtual FFResult SetFloatParameter(uint32_t index, float value);
  // Sets a text parameter; text may be null. Default: FF_FAIL.
  virtual FFResult SetTextParameter(uint32_t index, const char* text);
  // Current value of a non-text parameter. Default: 0.
  virtual float GetFloatParameter(uint32_t index);
  // Current text of a text parameter as a returned text of `kind`: kept in
  // CallerText(kind); never null. Default: "".
  virtual char* GetTextParameter(uint32_t index, ReturnedText kind);
  // Draws one frame into the host's framebuffer (frame is never null). Default: FF_FAIL.
  virtual FFResult ProcessOpenGL(ProcessOpenGLStruct* frame);
  // The host's time in seconds (SET_TIME). Default: stores a finite time; FF_FAIL otherwise.
  virtual FFResult SetTime(double seconds);
  // The host's tempo and the position inside the current bar (0..1). Default: stores them
  // when both are finite.
  virtual void SetBeatInfo(float bpm, float barPhase);
  // The host's name and version (either may be null). Default: stores copies.
  virtual FFResult SetHostInfo(const char* name, const char* version);
  // The host's audio sample rate. Default: stores it.
  virtual FFResult SetSampleRate(uint32_t sampleRate);
  // Whether input index is in use. Default: input 0 FF_INPUT_IN_USE, any other FF_FAIL.
  virtual FFResult GetInputStatus(uint32_t index);
  // A short name for tight host layouts, or null. Default: null.
  virtual const char* GetShortName();
  // An input is connected / disconnected. Default: FF_SUCCESS.
  virtual FFResult Connect();
  virtual FFResult Disconnect();
  // The output was resized. Default: stores the viewport; FF_FAIL for a null viewport.
  virtual FFResult Resize(const FFGLViewportStruct* viewport);

  bool SupportsTopLeftTextureOrientation() const { return topLeftSupported; }
  // Whether the host enabled top-left texture orientation (ENABLE_PLUGIN_CAP).
  bool IsTopLeftTextureOrientationEnabled() const { return topLeftEnabled; }
  void EnableTopLeftTextureOrientation() { topLeftEnabled = topLeftSupported; }

  // What the defaults stored.
  const FFGLViewportStruct& GetViewport() const { return viewport; }
  double GetHostTime() const { return hostTime.load(); }
  float GetHostBeatBpm() const { return beatBpm.load(); }
  float GetHostBarPhase() const { return barPhase.load(); }
  const std::string& GetHostName() const { return hostName; }
  const std::string& GetHostVersion() const { return hostVersion; }
  uint32_t GetSampleRate() const { return sampleRate; }

  // Whether Connect has run since the last Disconnect; plugMain connects an instance on its
  // first frame when the host did not.
  bool IsConnected() const { return connected; }
  void SetConnected(bool value) { connected = value; }

 protected:
  // The calling thread's buffer for returned texts of `kind` on this instance. Only that
  // thread writes it, so it is filled without a lock; it lives as long as the instance.
  ReturnedTextBuffer& CallerText(ReturnedText kind);

 private:
  struct CallerTexts {
    std::thread::id thread;
    ReturnedTextBuffer parameter;
    ReturnedTextBuffer display;
  };

  bool topLeftSupported;
  bool topLeftEnabled = false;
  bool connected = false;
  FFGLViewportStruct viewport{0, 0, 0, 0};
  // Time and tempo may come from a render thread and an audio thread at once.
  std::atomic<double> hostTime{0.0};
  std::atomic<float> beatBpm{0.0f};
  std::atomic<float> barPhase{0.0f};
  std::string hostName;
  std::string hostVersion;
  uint32_t sampleRate = 0;
  char emptyText[1] = {};  // never written: several threads may hand it out at once
  std::mutex callerTextsMutex;        // guards the list, not the texts: each is its thread's own
  std::deque<CallerTexts> callerTexts;  // a deque: adding one never moves the others
};
