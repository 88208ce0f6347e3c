/*
 * Default behaviour for every CFFGLPlugin virtual. Most defaults either store what the host sends
 * in fields the header's getters read back, or refuse with FF_FAIL. GetParameterDisplay is built
 * from GetParamInfo, GetTextParameter and GetFloatParameter, so a subclass that overrides those
 * changes what its parameters display. CallerText gives each calling thread its own pair of
 * buffers per instance, so a returned text stays valid while other threads ask.
 */
#include "ffgl/plugin.h"

#include <cmath>
#include <cstdio>
#include <cstring>

CFFGLPlugin::CFFGLPlugin(bool supportTopLeftTextureOrientation)
    : topLeftSupported(supportTopLeftTextureOrientation) {}

CFFGLPlugin::~CFFGLPlugin() = default;

void CFFGLPlugin::BeforeParamEventsQuery() {}

FFResult CFFGLPlugin::InitGL(const FFGLViewportStruct* vp) {
  if (vp == nullptr) return FF_FAIL;
  viewport = *vp;
  return FF_SUCCESS;
}

FFResult CFFGLPlugin::DeInitGL() { return FF_SUCCESS; }

char* CFFGLPlugin::GetParameterDisplay(uint32_t index) {
  const FFGLParamInfo* info = GetParamInfo(index);
  if (info == nullptr) return nullptr;
  // Asks for the Display kind so the text lands in the display buffer and leaves a parameter text
  // the host holds untouched.
  if (info->isText()) return GetTextParameter(index, ReturnedText::Display);

  const float value = GetFloatParameter(index);
  if (info->type == FF_TYPE_OPTION) {
    for (const FFGLParamElement& element : info->elements) {
      // Exact float comparison: a value lying between element values matches none and is shown as
      // a number.
      if (element.value == value) {
        // Element names are the plug-in's, fixed after construction: hand them out directly.
        return const_cast<char*>(element.name.c_str());
      }
    }
  }
  // Up to three decimals without trailing zeros: 100, 0.25, 0.333.
  char number[48];
  // Maps -0.0 to 0. A small negative such as -0.0001 still prints as "-0.000", and trimming turns
  // it into "-0", which is replaced below.
  std::snprintf(number, sizeof(number), "%.3f", value == 0.0f ? 0.0f : value);
  // Trims trailing zeros and then a bare point: "0.250" becomes "0.25", and "100.000" becomes
  // "100." and then "100". Non-finite values are left as printed.
  if (std::isfinite(value) && std::strchr(number, '.') != nullptr) {
    char* end = number + std::strlen(number) - 1;
    while (*end == '0') *end-- = '\0';
    if (*end == '.') *end = '\0';
  }
  if (std::strcmp(number, "-0") == 0) std::strcpy(number, "0");
  return CallerText(ReturnedText::Display).assign(number);
}

FFResult CFFGLPlugin::SetFloatParameter(uint32_t, float) { return FF_FAIL; }

FFResult CFFGLPlugin::SetTextParameter(uint32_t, const char*) { return FF_FAIL; }

float CFFGLPlugin::GetFloatParameter(uint32_t) { return 0.0f; }

char* CFFGLPlugin::GetTextParameter(uint32_t, ReturnedText) { return emptyText; }

FFResult CFFGLPlugin::ProcessOpenGL(ProcessOpenGLStruct*) { return FF_FAIL; }

FFResult CFFGLPlugin::SetTime(double seconds) {
  // A rejected time keeps the previous one.
  if (!std::isfinite(seconds)) return FF_FAIL;
  hostTime = seconds;
  return FF_SUCCESS;
}

void CFFGLPlugin::SetBeatInfo(float bpm, float phase) {
  // If either value is not finite, neither is stored.
  if (!std::isfinite(bpm) || !std::isfinite(phase)) return;
  beatBpm = bpm;
  barPhase = phase;
}

FFResult CFFGLPlugin::SetHostInfo(const char* name, const char* version) {
  hostName = name ? name : "";
  hostVersion = version ? version : "";
  return FF_SUCCESS;
}

FFResult CFFGLPlugin::SetSampleRate(uint32_t rate) {
  sampleRate = rate;
  return FF_SUCCESS;
}

FFResult CFFGLPlugin::GetInputStatus(uint32_t index) {
  return index == 0 ? FF_INPUT_IN_USE : FF_FAIL;
}

const char* CFFGLPlugin::GetShortName() { return nullptr; }

FFResult CFFGLPlugin::Connect() { return FF_SUCCESS; }

FFResult CFFGLPlugin::Disconnect() { return FF_SUCCESS; }

ReturnedTextBuffer& CFFGLPlugin::CallerText(ReturnedText kind) {
  const std::thread::id caller = std::this_thread::get_id();
  std::lock_guard<std::mutex> lock(callerTextsMutex);
  CallerTexts* texts = nullptr;
  // Entries are never removed, so the search covers every thread that has ever asked this
  // instance. A thread gets an entry only when none is found, so each thread has exactly one.
  for (CallerTexts& t : callerTexts)
    if (t.thread == caller) texts = &t;
  if (texts == nullptr) {
    // In a deque, emplace_back leaves the other entries where they are, so references handed out
    // earlier stay valid after the lock is released.
    callerTexts.emplace_back();
    texts = &callerTexts.back();
    texts->thread = caller;
  }
  return kind == ReturnedText::Parameter ? texts->parameter : texts->display;
}

FFResult CFFGLPlugin::Resize(const FFGLViewportStruct* vp) {
  if (vp == nullptr) return FF_FAIL;
  viewport = *vp;
  return FF_SUCCESS;
}
