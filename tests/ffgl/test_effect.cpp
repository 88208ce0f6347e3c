/*
 * A test effect that declares one parameter of each kind and logs each call it receives through
 * LogToHost. Parameter writes arrive through SetFloatParameter and SetTextParameter and are stored
 * in the private values and caption. A rising Trigger raises events and flips the visibility of
 * Secret. g_info ties createTestEffect and the thumbnail table into the plugin's registration.
 */
#include "tests/ffgl/test_effect.h"

#include "ffgl/log.h"
#include "ffgl/plugin.h"
#include "ffgl/plugin_info.h"
#include "ffgl/thumbnail_info.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

// Read on every write to parameter 2; atomic so another thread may flip it while the effect runs.
std::atomic<bool> g_testEffectRefusesDefaults{false};

namespace {

void say(const std::string& message) { LogToHost(message.c_str()); }

class TestEffect : public CFFGLPlugin {
 public:
  // Parameters are declared in index order 0 to 5, because the registry refuses gaps.
  TestEffect() : CFFGLPlugin(true) {
    SetMinInputs(1);
    SetMaxInputs(2);
    SetParamInfo(0, "Amount", FF_TYPE_STANDARD, 150.0f);
    SetParamRange(0, 0.0f, 200.0f);
    // Declaration clamps Amount's 150 to 1; after the 0..200 range is set, the true default is
    // written back into the registry's entry.
    FindParamInfo(0)->defaultValue = 150.0f;
    SetOptionParamInfo(1, "Mode", 3, 1.0f);
    SetParamElementInfo(1, 0, "Soft", 0.0f);
    SetParamElementInfo(1, 1, "Hard", 1.0f);
    SetParamElementInfo(1, 2, "Wild", 2.0f);
    SetParamInfo(2, "Enabled", FF_TYPE_BOOLEAN, 1.0f);
    SetParamInfo(3, "Trigger", FF_TYPE_EVENT, 0.0f);
    SetTextParamInfo(4, "Caption", "hello");
    SetParamInfo(5, "Secret", FF_TYPE_STANDARD, 0.5f);
    // Hidden by writing the field directly instead of calling SetParamVisibility.
    FindParamInfo(5)->visible = false;
    say("created");
  }
  ~TestEffect() override { say("destroyed"); }

  void BeforeParamEventsQuery() override { say("events"); }

  FFResult InitGL(const FFGLViewportStruct* viewport) override {
    if (viewport == nullptr || viewport->width == 0) return FF_FAIL;
    say("init");
    return CFFGLPlugin::InitGL(viewport);
  }

  FFResult DeInitGL() override {
    say("deinit");
    return FF_SUCCESS;
  }

  FFResult SetFloatParameter(uint32_t index, float value) override {
    // Non-finite values, unknown indexes and the text parameter 4 are refused before logging, so a
    // refused write leaves no "set" line.
    if (!std::isfinite(value) || index >= 6 || index == 4) return FF_FAIL;
    if (index == 0 && value == 666.0f) throw std::runtime_error("the number of the beast");
    if (index == 2 && g_testEffectRefusesDefaults) return FF_FAIL;
    say("set " + std::to_string(index));
    // Fires only on a rising edge: 0 then 1 fires, 1 then 1 does not. The stored value is updated
    // at the end, after this check.
    if (index == 3 && value > 0.5f && values[3] <= 0.5f) {
      RaiseParamEvent(0, FF_EVENT_FLAG_VALUE);
      RaiseParamEvent(4, FF_EVENT_FLAG_VALUE);
      SetParamVisibility(5, !GetParamInfo(5)->visible);
    }
    if (index == 0) value = std::min(200.0f, std::max(0.0f, value));
    // Mode is rounded and then kept within 0..2: 1.6 becomes 2, and 3.7 becomes 4 and then 2.
    // Amount above is clamped the same way: 250 becomes 200.
    if (index == 1) value = std::min(2.0f, std::max(0.0f, std::round(value)));
    values[index] = value;
    return FF_SUCCESS;
  }

  FFResult SetTextParameter(uint32_t index, const char* text) override {
    if (index != 4) return FF_FAIL;
    say("text " + std::to_string(index));
    // A null text is stored as the empty string.
    caption = text ? text : "";
    return FF_SUCCESS;
  }

  float GetFloatParameter(uint32_t index) override { return index < 6 ? values[index] : 0.0f; }

  char* GetTextParameter(uint32_t index, ReturnedText kind) override {
    // Parameter 4 yields the caption; any other index yields an empty string. Either goes through
    // CallerText(kind).
    return CallerText(kind).assign(index == 4 ? caption : std::string());
  }

  FFResult ProcessOpenGL(ProcessOpenGLStruct* frame) override {
    // Draws nothing and only checks that at least one input texture arrived.
    return frame->numInputTextures >= 1 ? FF_SUCCESS : FF_FAIL;
  }

  FFResult Connect() override {
    say("connect");
    return FF_SUCCESS;
  }

 private:
  // All zero until set. Slot 4 stays unused because the text parameter is refused as a float.
  float values[6] = {};
  std::string caption;
};

// The factory handed to g_info.
FFResult createTestEffect(CFFGLPlugin** instance) {
  *instance = new TestEffect();
  return FF_SUCCESS;
}

// 3 x 2 pixels, rows top-down, bytes red, green, blue, alpha.
const uint8_t THUMBNAIL_RGBA[3 * 2 * 4] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
    0x10, 0x20, 0x30, 0x40, 0xAA, 0xBB, 0xCC, 0xDD, 0xFF, 0x00, 0x00, 0xFF,
};

CFFGLPluginInfo g_info(createTestEffect, "FTST", "FFGL Test Effect", 2, 1, 1, 2, FF_EFFECT,
                       "A dummy effect for the layer's tests", "FFGL layer test, by us");
// Thumbnail of 3 by 2 pixels taken from THUMBNAIL_RGBA.
CFFGLThumbnailInfo g_thumbnail(3, 2, THUMBNAIL_RGBA);

}  // namespace
