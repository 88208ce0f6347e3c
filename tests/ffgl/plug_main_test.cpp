// What a host sees of a plug-in built on the FFGL layer, asked through plugMain alone. The
// same tests run twice: against the built module loaded with dlopen, as a host loads it,
// and against the effect linked statically, as tools and render tests use it.
#include "ffgl/ffgl_abi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "ffgl/plugin_manager.h"

#ifdef FFGL_TEST_MODULE_PATH
#include <dlfcn.h>

#include "tests/support/elf_exports.h"
#else
#include "ffgl/log.h"
#include "ffgl/plug_main.h"
#include "ffgl/plugin.h"
#include "tests/ffgl/test_effect.h"
#endif

namespace {

using PlugMainFn = FFMixed (*)(uint32_t, FFMixed, void*);
using LogFn = void (*)(char*);
using SetLogCallbackFn = void (*)(LogFn);

// The log lines the plug-in sent to the host.
std::mutex g_logMutex;
// Filled by collectLog from whatever thread the plug-in logs on and emptied by takeLog. Every
// access goes through g_logMutex, because several tests call into the plug-in from more than one
// thread.
std::vector<std::string> g_log;

// The callback handed to SetLogCallback. Each message is copied into a std::string straight away,
// so the plug-in's buffer only has to live for the length of the call.
void collectLog(char* message) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_log.push_back(message);
}

// Swaps the collected lines out under the lock. The caller gets everything logged since the last
// take, and the global starts empty again. Tests call it just before a step so that the next take
// holds only that step's lines.
std::vector<std::string> takeLog() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  std::vector<std::string> lines;
  lines.swap(g_log);
  return lines;
}

// A linear search for an exact match that ignores order and count. It is used where a line only
// has to appear, as when the hook logs from several places.
bool logged(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// The two entry points a host looks up. Both stay null when loading fails, which SetUp asserts
// against before any call.
struct Entry {
  PlugMainFn plugMain = nullptr;
  SetLogCallbackFn setLogCallback = nullptr;
};

// In the module build, RTLD_NOW resolves every symbol at load, so a missing one fails here and not
// at some later call. RTLD_LOCAL keeps the module's symbols out of the global namespace, as a host
// would load it. The handle is never closed, so the two pointers stay valid for the whole process.
Entry loadPlugin() {
  Entry entry;
#ifdef FFGL_TEST_MODULE_PATH
  void* module = dlopen(FFGL_TEST_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  // A failed dlopen returns the entry with both pointers null.
  if (module == nullptr) return entry;
  entry.plugMain = reinterpret_cast<PlugMainFn>(dlsym(module, "plugMain"));
  entry.setLogCallback = reinterpret_cast<SetLogCallbackFn>(dlsym(module, "SetLogCallback"));
#else
  // In the static build the linked functions are taken by address, so the same tests drive the
  // effect without a loader.
  entry.plugMain = &plugMain;
  entry.setLogCallback = &SetLogCallback;
#endif
  return entry;
}

// A function-local static, so the module is loaded once, on first use. Its initialisation is
// thread-safe under C++11, and every test and thread shares the one entry.
const Entry& plugin() {
  static const Entry entry = loadPlugin();
  return entry;
}

// Every test reaches the plug-in only through plugMain, and every call passes the code, the input
// union and the instance handle.
FFMixed call(uint32_t code, FFMixed input, void* instance = nullptr) {
  return plugin().plugMain(code, input, instance);
}
// Wraps an integer input. It is a separate overload so that a literal such as 0u is sent as a
// number and never as a pointer.
FFMixed call(uint32_t code, uint32_t input, void* instance = nullptr) {
  return call(code, FFMixedFromUInt(input), instance);
}
// Passes the address of a record, the way a host hands over structs.
FFMixed callWith(uint32_t code, const void* record, void* instance = nullptr) {
  return call(code, FFMixedFromPointer(record), instance);
}

// Reads the integer member of the union, where FF_SUCCESS, FF_FAIL, counts and flags come back.
uint32_t result(FFMixed m) { return m.UIntValue; }

// A pointer the layer never handed out, to stand for a garbage instance handle.
int g_notAnInstance = 0;
// The address of a real global, so it points at readable memory. Refusing it therefore depends on
// the layer knowing its own handles, not on a read that would crash.
void* const GARBAGE_INSTANCE = &g_notAnInstance;
// A small number passed where a record pointer is expected.
void* const SMALL_NUMBER = reinterpret_cast<void*>(uintptr_t(0x10));

// SetUp installs the log sink and then initialises. TearDown deinitialises and then removes the
// sink, so each test begins and ends with the prototype state the layer has after
// FF_INITIALISE_V2.
class PlugMain : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both entry points are asserted first, so a failed load stops the test before a call through
    // a null pointer.
    ASSERT_NE(plugin().plugMain, nullptr);
    ASSERT_NE(plugin().setLogCallback, nullptr);
    // The sink goes in before FF_INITIALISE_V2, so lines logged during initialisation are
    // collected and then discarded, not lost to the previous state.
    plugin().setLogCallback(collectLog);
    ASSERT_EQ(result(call(FF_INITIALISE_V2, 0u)), FF_SUCCESS);
    // Discards what initialisation logged, so each test's log starts empty.
    takeLog();
  }
  // DEINITIALISE runs while the sink is still installed, so its lines are taken and discarded here
  // and cannot leak into the next test.
  void TearDown() override {
    EXPECT_EQ(result(call(FF_DEINITIALISE, 0u)), FF_SUCCESS);
    plugin().setLogCallback(nullptr);
    takeLog();
  }

  // Defaults to a 640 by 360 viewport. Failure comes back as FF_FAIL in the union, not as a null
  // pointer, so both cases are mapped to nullptr for the callers.
  void* instantiate(uint32_t width = 640, uint32_t height = 360) {
    FFGLViewportStruct viewport{0, 0, width, height};
    FFMixed m = callWith(FF_INSTANTIATE_GL, &viewport);
    if (m.PointerValue == nullptr || m.UIntValue == FF_FAIL) return nullptr;
    return m.PointerValue;
  }

  // Sends a float through FF_SET_PARAMETER. The value travels inside the record's FFMixed, not as
  // the call's input.
  uint32_t setFloat(void* instance, uint32_t index, float value) {
    SetParameterStruct record{index, FFMixedFromFloat(value)};
    return result(callWith(FF_SET_PARAMETER, &record, instance));
  }
  // The same for text parameters: the record holds the text's address. A null text is passed
  // through as given, and the instance then stores an empty string.
  uint32_t setText(void* instance, uint32_t index, const char* text) {
    SetParameterStruct record{index, FFMixedFromPointer(text)};
    return result(callWith(FF_SET_PARAMETER, &record, instance));
  }
  // Reinterprets the answer's bits as a float. A refused call is not told apart here, so callers
  // compare against the exact value they expect.
  float getFloat(void* instance, uint32_t index) {
    return FFMixedToFloat(call(FF_GET_PARAMETER, index, instance));
  }
  // A null answer becomes "<null>", so a failed query shows up as a distinct string in the
  // expectation instead of building a std::string from a null pointer.
  std::string getText(void* instance, uint32_t index) {
    const char* text = static_cast<const char*>(call(FF_GET_PARAMETER, index, instance).PointerValue);
    return text ? text : "<null>";
  }
  // The same null mapping for the text the host would show for a parameter.
  std::string display(void* instance, uint32_t index) {
    const char* text =
        static_cast<const char*>(call(FF_GET_PARAMETER_DISPLAY, index, instance).PointerValue);
    return text ? text : "<null>";
  }
};

TEST_F(PlugMain, InfoRecordsHoldTheRegisteredIdentity) {
  // Info is asked without an instance; the layer answers from its prototype.
  const auto* info = static_cast<const PluginInfoStruct*>(call(FF_GET_INFO, 0u).PointerValue);
  ASSERT_NE(info, nullptr);
  // The record byte for byte: a full 16-character name has no terminating nul.
  unsigned char expected[32] = {};
  // Two raw words for the first eight bytes of the record, copied with the host's byte order.
  const uint32_t header[2] = {2, 1};
  // Builds the expected 32-byte record: the header at 0, the four-byte id at 8, the 16-byte name
  // at 12 filling its field with no nul, and the type word at 28. Comparing with memcmp catches a
  // stray nul or wrong padding that a string compare would miss.
  std::memcpy(expected, header, 8);
  std::memcpy(expected + 8, "FTST", 4);
  std::memcpy(expected + 12, "FFGL Test Effect", 16);
  const uint32_t type = FF_EFFECT;
  std::memcpy(expected + 28, &type, 4);
  EXPECT_EQ(std::memcmp(info, expected, sizeof expected), 0);

  // The extended record carries versions and texts but no extended data block: its size is 0 and
  // its pointer is null.
  const auto* extended =
      static_cast<const PluginExtendedInfoStruct*>(call(FF_GET_EXTENDED_INFO, 0u).PointerValue);
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(extended->PluginMajorVersion, 1u);
  EXPECT_EQ(extended->PluginMinorVersion, 2u);
  EXPECT_STREQ(extended->Description, "A dummy effect for the layer's tests");
  EXPECT_STREQ(extended->About, "FFGL layer test, by us");
  EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
  EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
}

TEST_F(PlugMain, ParameterTableAsDeclared) {
  struct Row {
    const char* name;
    uint32_t type;
    float defaultValue;
    float min, max;
    uint32_t visible;
    std::vector<std::pair<std::string, float>> elements;
  };
  // One row per parameter index, 0 to 5, in the order the effect declares them. The Caption row's
  // float fields are not used for its default, which is checked as text.
  const Row rows[] = {
      {"Amount", FF_TYPE_STANDARD, 150.0f, 0.0f, 200.0f, 1, {}},  // true default, not clamped
      // An option's range spans its elements, for hosts that draw it as a slider.
      {"Mode", FF_TYPE_OPTION, 1.0f, 0.0f, 2.0f, 1, {{"Soft", 0.0f}, {"Hard", 1.0f}, {"Wild", 2.0f}}},
      {"Enabled", FF_TYPE_BOOLEAN, 1.0f, 0.0f, 1.0f, 1, {}},
      {"Trigger", FF_TYPE_EVENT, 0.0f, 0.0f, 1.0f, 1, {}},
      {"Caption", FF_TYPE_TEXT, 0.0f, 0.0f, 1.0f, 1, {}},
      {"Secret", FF_TYPE_STANDARD, 0.5f, 0.0f, 1.0f, 0, {}},
  };
  // The count is asserted first, so the fixed bound of the loop below matches what the plug-in
  // declares.
  ASSERT_EQ(result(call(FF_GET_NUM_PARAMETERS, 0u)), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(static_cast<const char*>(call(FF_GET_PARAMETER_NAME, i).PointerValue), row.name);
    EXPECT_EQ(result(call(FF_GET_PARAMETER_TYPE, i)), row.type);
    // A text parameter's default comes back as a pointer to the text. Every other type's default
    // comes back as float bits.
    if (row.type == FF_TYPE_TEXT) {
      EXPECT_STREQ(static_cast<const char*>(call(FF_GET_PARAMETER_DEFAULT, i).PointerValue), "hello");
    } else {
      EXPECT_EQ(FFMixedToFloat(call(FF_GET_PARAMETER_DEFAULT, i)), row.defaultValue);
    }
    // Both bounds are pre-filled with -7, so an answer that reports success without writing them
    // fails the comparison.
    RangeStruct range{i, -7.0f, -7.0f};
    EXPECT_EQ(result(callWith(FF_GET_RANGE, &range)), FF_SUCCESS);
    EXPECT_EQ(range.min, row.min);
    EXPECT_EQ(range.max, row.max);
    // Visibility is 1 for visible parameters and 0 for Secret. Usage and separator counts are 0
    // for all six.
    EXPECT_EQ(result(call(FF_GET_PARAMETER_VISIBILITY, i)), row.visible);
    EXPECT_EQ(result(call(FF_GET_PARAMETER_USAGE, i)), 0u);
    EXPECT_EQ(result(call(FF_GET_NUM_ELEMENT_SEPARATORS, i)), 0u);

    // Asserted rather than expected, so the element loop never indexes past the row's list when
    // the counts differ.
    ASSERT_EQ(result(call(FF_GET_NUM_PARAMETER_ELEMENTS, i)), row.elements.size());
    for (uint32_t e = 0; e < row.elements.size(); ++e) {
      // Parameter index, then element index.
      ParamElementStruct element{i, e};
      EXPECT_STREQ(static_cast<const char*>(callWith(FF_GET_PARAMETER_ELEMENT_NAME, &element).PointerValue),
                   row.elements[e].first.c_str());
      EXPECT_EQ(FFMixedToFloat(callWith(FF_GET_PARAMETER_ELEMENT_VALUE, &element)), row.elements[e].second);
    }

    // No groups, and the name is the display name: written without a terminating nul.
    char buffer[16];
    // The buffer is filled with 'x' so that any byte the plug-in writes can be seen.
    std::memset(buffer, 'x', sizeof buffer);
    ParamTextQueryStruct group{i, buffer, sizeof buffer};
    EXPECT_EQ(result(callWith(FF_GET_PARAM_GROUP, &group)), FF_SUCCESS);
    // With no group set, the query succeeds but writes nothing: even the first byte keeps its 'x'.
    EXPECT_EQ(buffer[0], 'x');
  }
}

TEST_F(PlugMain, CapabilitiesInputsAndShortName) {
  // Known caps answer their values. Unknown codes, including 0, 99 and FF_FAIL itself, answer 0
  // rather than FF_FAIL.
  const std::pair<uint32_t, uint32_t> caps[] = {
      {FF_CAP_SET_TIME, 1},
      {FF_CAP_MINIMUM_INPUT_FRAMES, 1},
      {FF_CAP_MAXIMUM_INPUT_FRAMES, 2},
      {FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, 1},
      {0, 0},
      {99, 0},
      {FF_FAIL, 0},
  };
  for (const auto& cap : caps) EXPECT_EQ(result(call(FF_GET_PLUGIN_CAPS, cap.first)), cap.second) << cap.first;
  // No short name is given: the answer is a null pointer.
  EXPECT_EQ(call(FF_GET_PLUGIN_SHORT_NAME, 0u).PointerValue, nullptr);

  void* instance = instantiate();
  ASSERT_NE(instance, nullptr);
  // Input 0 reports FF_INPUT_IN_USE; input 1 is answered with FF_FAIL.
  EXPECT_EQ(result(call(FF_GET_INPUT_STATUS, 0u, instance)), FF_INPUT_IN_USE);
  EXPECT_EQ(result(call(FF_GET_INPUT_STATUS, 1u, instance)), FF_FAIL);
  // Enabling top-left orientation and host time succeeds per instance. The maximum-input-frames
  // cap is refused as something to enable.
  EXPECT_EQ(result(call(FF_ENABLE_PLUGIN_CAP, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, instance)), FF_SUCCESS);
  EXPECT_EQ(result(call(FF_ENABLE_PLUGIN_CAP, FF_CAP_SET_TIME, instance)), FF_SUCCESS);
  EXPECT_EQ(result(call(FF_ENABLE_PLUGIN_CAP, FF_CAP_MAXIMUM_INPUT_FRAMES, instance)), FF_FAIL);
  EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, instance)), FF_SUCCESS);
}

TEST_F(PlugMain, ThumbnailSizeThenWordsRowsTopDown) {
  // A two-call protocol. With null pixels, the first call only fills in width and height, so the
  // host can size its buffer.
  ThumbnailStruct query{0, 0, nullptr};
  ASSERT_EQ(result(callWith(FF_GET_THUMBNAIL, &query)), FF_SUCCESS);
  EXPECT_EQ(query.width, 3u);
  EXPECT_EQ(query.height, 2u);

  // Seven words for a 3 by 2 picture, all pre-filled. The last word keeps its fill value, which
  // proves exactly six words are written.
  std::vector<uint32_t> pixels(7, 0xDEADBEEFu);  // one word more than the picture
  query.pixels = pixels.data();
  ASSERT_EQ(result(callWith(FF_GET_THUMBNAIL, &query)), FF_SUCCESS);
  // The first three words are the top row and the next three the row below. The seventh is the
  // untouched fill.
  const std::vector<uint32_t> expected = {0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x10203040u,
                                          0xAABBCCDDu, 0xFF0000FFu, 0xDEADBEEFu};
  EXPECT_EQ(pixels, expected);
}

TEST_F(PlugMain, InstanceGetsDefaultsThenInitGLAndAnswersParameters) {
  void* instance = instantiate();
  ASSERT_NE(instance, nullptr);
  // Construction logs "created". Then each parameter's default is pushed through the effect's own
  // setter in index order, with the text one logged as "text 4". GL init comes last, so the effect
  // sees its defaults before it initialises.
  const std::vector<std::string> expectedLog = {"created", "set 0",  "set 1", "set 2",
                                                "set 3",   "text 4", "set 5", "init"};
  EXPECT_EQ(takeLog(), expectedLog);

  EXPECT_EQ(getFloat(instance, 0), 150.0f);
  EXPECT_EQ(getFloat(instance, 1), 1.0f);
  EXPECT_EQ(getFloat(instance, 2), 1.0f);
  EXPECT_EQ(getText(instance, 4), "hello");
  // Display texts: a float in its shortest form, an option as its element's name, a text as
  // itself.
  EXPECT_EQ(display(instance, 0), "150");
  EXPECT_EQ(display(instance, 1), "Hard");
  EXPECT_EQ(display(instance, 4), "hello");
  EXPECT_EQ(display(instance, 5), "0.5");

  EXPECT_EQ(setFloat(instance, 0, 42.25f), FF_SUCCESS);
  EXPECT_EQ(getFloat(instance, 0), 42.25f);
  EXPECT_EQ(display(instance, 0), "42.25");
  EXPECT_EQ(setFloat(instance, 1, 2.0f), FF_SUCCESS);
  EXPECT_EQ(display(instance, 1), "Wild");
  // A non-ASCII UTF-8 text is stored and returned byte for byte.
  EXPECT_EQ(setText(instance, 4, "xin chào"), FF_SUCCESS);
  EXPECT_EQ(getText(instance, 4), "xin chào");
  // A null text is accepted and stored as the empty string.
  EXPECT_EQ(setText(instance, 4, nullptr), FF_SUCCESS);
  EXPECT_EQ(getText(instance, 4), "");

  // The display name, cut to maxToWrite characters, never nul-terminated.
  char buffer[12];
  std::memset(buffer, 'x', sizeof buffer);
  // With maxToWrite 3, only "Amo" is written and no nul follows. The remaining nine bytes keep
  // their 'x'.
  ParamTextQueryStruct query{0, buffer, 3};
  EXPECT_EQ(result(callWith(FF_GET_PARAM_DISPLAY_NAME, &query, instance)), FF_SUCCESS);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "Amoxxxxxxxxx");
  // With room for twelve, all six letters of "Amount" are written. The seventh byte is still 'x',
  // so no terminator was added.
  query.maxToWrite = sizeof buffer;
  EXPECT_EQ(result(callWith(FF_GET_PARAM_DISPLAY_NAME, &query, instance)), FF_SUCCESS);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "Amountxxxxxx");

  // The first frame connects an instance the host never connected; later frames do not.
  FFGLTextureStruct texture{64, 64, 64, 64, 7};
  FFGLTextureStruct* textures[1] = {&texture};
  ProcessOpenGLStruct frame{1, textures, 0};
  // Drops the log up to here, so the comparison below sees only what the two frames logged. A
  // single "connect" means the automatic connection happens only once.
  takeLog();
  EXPECT_EQ(result(callWith(FF_PROCESS_OPENGL, &frame, instance)), FF_SUCCESS);
  EXPECT_EQ(result(callWith(FF_PROCESS_OPENGL, &frame, instance)), FF_SUCCESS);
  EXPECT_EQ(takeLog(), std::vector<std::string>{"connect"});

  // Deinstantiation runs the GL teardown ("deinit") before the object is deleted ("destroyed").
  EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, instance)), FF_SUCCESS);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"deinit", "destroyed"}));
}

TEST_F(PlugMain, StaleAndGarbageInstancesAreRefused) {
  void* stale = instantiate();
  ASSERT_NE(stale, nullptr);
  ASSERT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, stale)), FF_SUCCESS);
  void* fresh = instantiate();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, stale);  // handles are not reused
  takeLog();

  // Every record here is valid, so any failure below comes from the instance handle alone.
  FFGLViewportStruct viewport{0, 0, 8, 8};
  FFGLTextureStruct texture{8, 8, 8, 8, 1};
  FFGLTextureStruct* textures[1] = {&texture};
  ProcessOpenGLStruct frame{1, textures, 0};
  const double seconds = 1.0;
  const BeatInfoStruct beat{120.0f, 0.5f};
  const HostInfoStruct host{"Host", "1"};
  ParamEventsQueryStruct events{0, nullptr};
  char buffer[4];
  ParamTextQueryStruct displayName{0, buffer, sizeof buffer};
  const SetParameterStruct set{0, FFMixedFromFloat(3.0f)};

  // Four kinds of handle that no live instance owns: null, a handle already deinstantiated,
  // readable memory the layer never gave out, and a small integer.
  for (void* bad : {static_cast<void*>(nullptr), stale, GARBAGE_INSTANCE, SMALL_NUMBER}) {
    // Labels each pass in a failure report. The readable address and the small integer share the
    // label "garbage".
    SCOPED_TRACE(bad == nullptr ? "null" : bad == stale ? "stale" : "garbage");
    EXPECT_EQ(call(FF_GET_PARAMETER_DISPLAY, 0u, bad).PointerValue, nullptr);
    EXPECT_EQ(result(callWith(FF_SET_PARAMETER, &set, bad)), FF_FAIL);
    EXPECT_EQ(result(call(FF_GET_PARAMETER, 0u, bad)), FF_FAIL);
    EXPECT_EQ(result(call(FF_ENABLE_PLUGIN_CAP, FF_CAP_SET_TIME, bad)), FF_FAIL);
    EXPECT_EQ(result(call(FF_GET_INPUT_STATUS, 0u, bad)), FF_FAIL);
    EXPECT_EQ(result(callWith(FF_PROCESS_OPENGL, &frame, bad)), FF_FAIL);
    EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, bad)), FF_FAIL);
    EXPECT_EQ(result(callWith(FF_SET_TIME, &seconds, bad)), FF_FAIL);
    EXPECT_EQ(result(call(FF_CONNECT, 0u, bad)), FF_FAIL);
    EXPECT_EQ(result(call(FF_DISCONNECT, 0u, bad)), FF_FAIL);
    EXPECT_EQ(result(callWith(FF_RESIZE, &viewport, bad)), FF_FAIL);
    EXPECT_EQ(result(callWith(FF_SET_BEATINFO, &beat, bad)), FF_FAIL);
    EXPECT_EQ(result(callWith(FF_SET_HOSTINFO, &host, bad)), FF_FAIL);
    EXPECT_EQ(result(call(FF_SET_SAMPLERATE, 44100u, bad)), FF_FAIL);
    EXPECT_EQ(result(callWith(FF_GET_PARAMETER_EVENTS, &events, bad)), FF_FAIL);
    EXPECT_EQ(result(callWith(FF_GET_PARAM_DISPLAY_NAME, &displayName, bad)), FF_FAIL);
    if (bad != nullptr) {
      // Optional-instance codes refuse an unknown instance rather than fall back.
      ParamElementStruct element{1, 0};
      // The null handle is skipped here because these codes, asked without an instance, answer
      // from the prototype.
      EXPECT_EQ(result(call(FF_GET_NUM_PARAMETER_ELEMENTS, 1u, bad)), FF_FAIL);
      EXPECT_EQ(callWith(FF_GET_PARAMETER_ELEMENT_NAME, &element, bad).PointerValue, nullptr);
      EXPECT_EQ(result(callWith(FF_GET_PARAMETER_ELEMENT_VALUE, &element, bad)), FF_FAIL);
      EXPECT_EQ(result(call(FF_GET_PARAMETER_VISIBILITY, 0u, bad)), FF_FAIL);
    }
  }
  // Nothing reached the live instance, which still answers.
  EXPECT_TRUE(takeLog().empty());
  // The fresh instance still holds its default and answers normally.
  EXPECT_EQ(getFloat(fresh, 0), 150.0f);
  EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, fresh)), FF_SUCCESS);
}

TEST_F(PlugMain, BadRecordsAndIndexesAnswerFailureAndChangeNothing) {
  void* instance = instantiate();
  ASSERT_NE(instance, nullptr);
  takeLog();

  // Record-taking codes with a null or implausible record pointer.
  const uint32_t recordCodes[] = {
      FF_SET_PARAMETER,  FF_PROCESS_OPENGL, FF_INSTANTIATE_GL,       FF_SET_TIME,
      FF_RESIZE,         FF_SET_BEATINFO,   FF_SET_HOSTINFO,         FF_GET_RANGE,
      FF_GET_THUMBNAIL,  FF_GET_PARAMETER_EVENTS, FF_GET_PARAM_GROUP, FF_GET_PARAM_DISPLAY_NAME,
      FF_GET_PARAMETER_ELEMENT_VALUE, FF_SET_PARAMETER_ELEMENT_VALUE};
  // Each record-taking code gets both a null record and 0x10, an address too small to be a real
  // record, with a live instance. Every one must answer FF_FAIL.
  for (uint32_t code : recordCodes) {
    for (void* record : {static_cast<void*>(nullptr), SMALL_NUMBER}) {
      FFMixed answer = call(code, FFMixedFromPointer(record), instance);
      EXPECT_EQ(answer.UIntValue, FF_FAIL) << "code " << code;
      // On 64-bit hosts the rest of the union is clear: failure is never mistaken for a pointer.
      EXPECT_EQ(reinterpret_cast<uintptr_t>(answer.PointerValue), uintptr_t(FF_FAIL)) << code;
    }
  }
  // Element names come back as pointers, so their failure is a null pointer rather than FF_FAIL.
  EXPECT_EQ(call(FF_GET_PARAMETER_ELEMENT_NAME, FFMixedFromPointer(nullptr), instance).PointerValue, nullptr);

  // Records whose own pointers are bad.
  const SetParameterStruct badText{4, FFMixedFromPointer(SMALL_NUMBER)};
  // Parameter 4 is the text parameter, so the record's value is read as a text address and
  // refused.
  EXPECT_EQ(result(callWith(FF_SET_PARAMETER, &badText, instance)), FF_FAIL);
  ThumbnailStruct badPixels{0, 0, SMALL_NUMBER};
  // The thumbnail query fails on its pixel pointer, and width stays 0: nothing is written into the
  // record when the call is refused.
  EXPECT_EQ(result(callWith(FF_GET_THUMBNAIL, &badPixels)), FF_FAIL);
  EXPECT_EQ(badPixels.width, 0u);
  // Asks to drain four events into an array at 0x10. The call is refused.
  ParamEventsQueryStruct badEvents{4, reinterpret_cast<ParamEventStruct*>(SMALL_NUMBER)};
  EXPECT_EQ(result(callWith(FF_GET_PARAMETER_EVENTS, &badEvents, instance)), FF_FAIL);
  // A null buffer with room claimed for eight characters. Both the display-name query and the
  // group query refuse it.
  ParamTextQueryStruct nullAddress{0, nullptr, 8};
  EXPECT_EQ(result(callWith(FF_GET_PARAM_DISPLAY_NAME, &nullAddress, instance)), FF_FAIL);
  EXPECT_EQ(result(callWith(FF_GET_PARAM_GROUP, &nullAddress)), FF_FAIL);
  // Host info whose name pointer is 0x10.
  const HostInfoStruct badHost{static_cast<const char*>(SMALL_NUMBER), "1"};
  EXPECT_EQ(result(callWith(FF_SET_HOSTINFO, &badHost, instance)), FF_FAIL);

  // Out-of-range indexes.
  for (uint32_t index : {6u, 99u, FF_FAIL}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(call(FF_GET_PARAMETER_NAME, index).PointerValue, nullptr);
    EXPECT_EQ(result(call(FF_GET_PARAMETER_DEFAULT, index)), FF_FAIL);
    EXPECT_EQ(call(FF_GET_PARAMETER_DISPLAY, index, instance).PointerValue, nullptr);
    EXPECT_EQ(result(call(FF_GET_PARAMETER, index, instance)), FF_FAIL);
    EXPECT_EQ(result(call(FF_GET_PARAMETER_TYPE, index)), FF_FAIL);
    EXPECT_EQ(result(call(FF_GET_NUM_PARAMETER_ELEMENTS, index)), FF_FAIL);
    EXPECT_EQ(result(call(FF_GET_PARAMETER_USAGE, index)), FF_FAIL);
    EXPECT_EQ(result(call(FF_GET_PARAMETER_VISIBILITY, index, instance)), FF_FAIL);
    EXPECT_EQ(result(call(FF_GET_NUM_ELEMENT_SEPARATORS, index)), FF_FAIL);
    EXPECT_EQ(setFloat(instance, index, 1.0f), FF_FAIL);
    RangeStruct range{index, -7.0f, -7.0f};
    EXPECT_EQ(result(callWith(FF_GET_RANGE, &range)), FF_FAIL);
    // The range record is left untouched on failure: min still holds the -7 pre-fill.
    EXPECT_EQ(range.min, -7.0f);
    ParamElementStruct badParam{index, 0};
    EXPECT_EQ(callWith(FF_GET_PARAMETER_ELEMENT_NAME, &badParam).PointerValue, nullptr);
    EXPECT_EQ(result(callWith(FF_GET_PARAMETER_ELEMENT_VALUE, &badParam)), FF_FAIL);
    // For index 6, Mode (parameter 1) gets element 3, one past its three elements 0 to 2. The
    // other indexes are used as the element index directly.
    ParamElementStruct badElement{1, index == 6u ? 3u : index};
    EXPECT_EQ(callWith(FF_GET_PARAMETER_ELEMENT_NAME, &badElement, instance).PointerValue, nullptr);
    EXPECT_EQ(result(callWith(FF_GET_PARAMETER_ELEMENT_VALUE, &badElement, instance)), FF_FAIL);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    ParamTextQueryStruct text{index, buffer, sizeof buffer};
    EXPECT_EQ(result(callWith(FF_GET_PARAM_GROUP, &text)), FF_FAIL);
    EXPECT_EQ(result(callWith(FF_GET_PARAM_DISPLAY_NAME, &text, instance)), FF_FAIL);
    // Neither text query wrote into the buffer before refusing.
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
  }

  // Refused values, a text sent to a float parameter's setter and an exception inside the
  // plug-in: failure, and the stored values stay.
  EXPECT_EQ(setFloat(instance, 0, std::nanf("")), FF_FAIL);
  EXPECT_EQ(setFloat(instance, 0, 666.0f), FF_FAIL);  // the effect throws
  // The refusals left both the float and the text at their defaults.
  EXPECT_EQ(getFloat(instance, 0), 150.0f);
  EXPECT_EQ(getText(instance, 4), "hello");
  EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, instance)), FF_SUCCESS);
}

TEST_F(PlugMain, RetiredUnknownAndUnusedCodesFail) {
  void* instance = instantiate();
  ASSERT_NE(instance, nullptr);
  // Every code in this list, tried with and without an instance and with each of the four inputs,
  // must answer FF_FAIL.
  const uint32_t codes[] = {1, 3, 11, 12, 14, 24, 30, 37, 43, 44, 48, 52, 200, FF_FAIL};
  for (uint32_t code : codes) {
    for (void* which : {static_cast<void*>(nullptr), instance}) {
      for (FFMixed input : {FFMixedFromUInt(0), FFMixedFromUInt(1), FFMixedFromPointer(nullptr), FFMixedFromPointer(SMALL_NUMBER)}) {
        EXPECT_EQ(result(call(code, input, which)), FF_FAIL) << "code " << code;
      }
    }
  }
  // None of the calls changed the live instance.
  EXPECT_EQ(getFloat(instance, 0), 150.0f);
  EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, instance)), FF_SUCCESS);
}

TEST_F(PlugMain, EveryCodeSurvivesNullAndGarbageInput) {
  // No crash for any code with any of these inputs, with or without a prototype.
  const FFMixed inputs[] = {FFMixedFromUInt(0), FFMixedFromUInt(7), FFMixedFromUInt(FF_FAIL), FFMixedFromPointer(nullptr),
                            FFMixedFromPointer(SMALL_NUMBER)};
  // The first pass runs with the prototype that SetUp's initialise made. The second pass runs
  // after DEINITIALISE has removed it.
  for (int withPrototype = 1; withPrototype >= 0; --withPrototype) {
    if (!withPrototype) call(FF_DEINITIALISE, 0u);
    // Codes 0 to 64 inclusive, each with every input and both a null and a garbage instance.
    for (uint32_t code = 0; code <= 64; ++code) {
      // Skipped so the sweep itself does not switch the initialised state between the two passes.
      if (code == FF_INITIALISE_V2 || code == FF_DEINITIALISE) continue;
      for (const FFMixed& input : inputs) {
        for (void* which : {static_cast<void*>(nullptr), GARBAGE_INSTANCE}) {
          FFMixed answer = call(code, input, which);
          // No input here is a valid viewport record, so only an answer of FF_FAIL is right for
          // FF_INSTANTIATE_GL. Any other answer means an instance was made from a bad viewport.
          if (code == FF_INSTANTIATE_GL && answer.UIntValue != FF_FAIL)
            ADD_FAILURE() << "instantiated from a bad viewport";
        }
      }
    }
  }
  // After the whole sweep the layer still answers metadata, initialises again and reports six
  // parameters. TearDown then deinitialises as usual.
  EXPECT_NE(call(FF_GET_INFO, 0u).PointerValue, nullptr);
  ASSERT_EQ(result(call(FF_INITIALISE_V2, 0u)), FF_SUCCESS);
  EXPECT_EQ(result(call(FF_GET_NUM_PARAMETERS, 0u)), 6u);
}

TEST_F(PlugMain, MetadataBeforeInitialiseMakesOnePrototypeForAllThreads) {
  // A host that asks for metadata before INITIALISE_V2 (or after DEINITIALISE), from several
  // threads at once: every question answers, and exactly one prototype is made for them all.
  ASSERT_EQ(result(call(FF_DEINITIALISE, 0u)), FF_SUCCESS);
  // Deinitialising deletes the prototype, which the effect logs as "destroyed".
  EXPECT_EQ(takeLog(), std::vector<std::string>{"destroyed"});
  std::vector<std::thread> askers;
  std::atomic<int> wrong{0};
  // Odd threads ask for the parameter count first and even threads for a cap. That way the first
  // questions from all four threads race to create the prototype.
  for (int t = 0; t < 4; ++t) {
    askers.emplace_back([&wrong, t] {
      RangeStruct range{0, 0.0f, 0.0f};
      // Mode (parameter 1), element 2, which is "Wild".
      ParamElementStruct element{1, 2};
      const bool right =
          (t % 2 ? result(call(FF_GET_NUM_PARAMETERS, 0u)) == 6u
                 : result(call(FF_GET_PLUGIN_CAPS, FF_CAP_MAXIMUM_INPUT_FRAMES)) == 2u) &&
          std::string(static_cast<const char*>(call(FF_GET_PARAMETER_NAME, 4u).PointerValue)) == "Caption" &&
          FFMixedToFloat(call(FF_GET_PARAMETER_DEFAULT, 0u)) == 150.0f &&
          result(call(FF_GET_PARAMETER_TYPE, 1u)) == FF_TYPE_OPTION &&
          result(call(FF_GET_NUM_PARAMETER_ELEMENTS, 1u)) == 3u &&
          std::string(static_cast<const char*>(callWith(FF_GET_PARAMETER_ELEMENT_NAME, &element).PointerValue)) == "Wild" &&
          result(callWith(FF_GET_RANGE, &range)) == FF_SUCCESS && range.max == 200.0f &&
          result(call(FF_GET_PARAMETER_VISIBILITY, 5u)) == 0u;
      // Counted atomically, because all four threads write it.
      if (!right) ++wrong;
    });
  }
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(wrong.load(), 0);
  // A single "created" across all four threads: only one prototype was built.
  EXPECT_EQ(takeLog(), std::vector<std::string>{"created"});
  // INITIALISE_V2 afterwards finds the prototype there.
  EXPECT_EQ(result(call(FF_INITIALISE_V2, 0u)), FF_SUCCESS);
  // INITIALISE_V2 logs nothing more, because it reuses the prototype the questions made.
  EXPECT_TRUE(takeLog().empty());
}

TEST_F(PlugMain, ParameterEventsCountThenDrainInParameterOrder) {
  void* instance = instantiate();
  ASSERT_NE(instance, nullptr);
  // A null events pointer asks only for the count, which comes back in numEvents.
  ParamEventsQueryStruct count{0, nullptr};
  ASSERT_EQ(result(callWith(FF_GET_PARAMETER_EVENTS, &count, instance)), FF_SUCCESS);
  EXPECT_EQ(count.numEvents, 0u);
  takeLog();

  // A rising trigger raises value events for 0 and 4 and shows parameter 5.
  ASSERT_EQ(setFloat(instance, 3, 1.0f), FF_SUCCESS);
  // The 99 is ignored: with a null pointer, the call reports the pending count whatever numEvents
  // held.
  count = {99, nullptr};
  ASSERT_EQ(result(callWith(FF_GET_PARAMETER_EVENTS, &count, instance)), FF_SUCCESS);
  EXPECT_EQ(count.numEvents, 3u);
  EXPECT_TRUE(logged(takeLog(), "events"));  // the hook runs before every query

  ParamEventStruct events[4] = {};
  // Room for two of the three pending events. Exactly two are written, in parameter order: 0, then
  // 4.
  ParamEventsQueryStruct drain{2, events};
  ASSERT_EQ(result(callWith(FF_GET_PARAMETER_EVENTS, &drain, instance)), FF_SUCCESS);
  ASSERT_EQ(drain.numEvents, 2u);
  EXPECT_EQ(events[0].ParameterNumber, 0u);
  EXPECT_EQ(events[0].eventFlags, FF_EVENT_FLAG_VALUE);
  EXPECT_EQ(events[1].ParameterNumber, 4u);
  EXPECT_EQ(events[1].eventFlags, FF_EVENT_FLAG_VALUE);

  count = {0, nullptr};
  callWith(FF_GET_PARAMETER_EVENTS, &count, instance);
  EXPECT_EQ(count.numEvents, 1u);  // only what was not written stays pending

  // Room for four but only one pending: the visibility event for parameter 5.
  drain = {4, events};
  ASSERT_EQ(result(callWith(FF_GET_PARAMETER_EVENTS, &drain, instance)), FF_SUCCESS);
  ASSERT_EQ(drain.numEvents, 1u);
  EXPECT_EQ(events[0].ParameterNumber, 5u);
  EXPECT_EQ(events[0].eventFlags, FF_EVENT_FLAG_VISIBILITY);
  // The instance's parameter 5 is now visible; the prototype's is not.
  EXPECT_EQ(result(call(FF_GET_PARAMETER_VISIBILITY, 5u, instance)), 1u);
  EXPECT_EQ(result(call(FF_GET_PARAMETER_VISIBILITY, 5u)), 0u);

  drain = {4, events};
  // After the last drain the queue is empty.
  callWith(FF_GET_PARAMETER_EVENTS, &drain, instance);
  EXPECT_EQ(drain.numEvents, 0u);

  // Events raised twice before a query arrive once per parameter.
  for (float value : {0.0f, 1.0f, 0.0f, 1.0f}) ASSERT_EQ(setFloat(instance, 3, value), FF_SUCCESS);
  drain = {4, events};
  callWith(FF_GET_PARAMETER_EVENTS, &drain, instance);
  ASSERT_EQ(drain.numEvents, 3u);
  EXPECT_EQ(events[0].ParameterNumber, 0u);
  EXPECT_EQ(events[1].ParameterNumber, 4u);
  EXPECT_EQ(events[2].ParameterNumber, 5u);
  EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, instance)), FF_SUCCESS);
}

TEST_F(PlugMain, ValuesTheHostAlreadyHoldsDoNotReachTheInstance) {
  void* instance = instantiate();
  ASSERT_NE(instance, nullptr);
  takeLog();
  // A host that pushes every value on every frame: only the first frame's values are news.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(setFloat(instance, 0, 42.0f), FF_SUCCESS);
    EXPECT_EQ(setFloat(instance, 1, 2.0f), FF_SUCCESS);
    EXPECT_EQ(setText(instance, 4, "caption"), FF_SUCCESS);
  }
  // Only the first pass reaches the effect. Repeats of the value already held are not forwarded.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"set 0", "set 1", "text 4"}));
  // A change goes through, and so does the old value after it; texts compare by content.
  const std::string sameCaption = "caption";
  // The same content at a different address is not forwarded either: the log below has no "text
  // 4".
  EXPECT_EQ(setText(instance, 4, sameCaption.c_str()), FF_SUCCESS);
  EXPECT_EQ(setFloat(instance, 0, 43.0f), FF_SUCCESS);
  EXPECT_EQ(setFloat(instance, 0, 42.0f), FF_SUCCESS);
  // 43 is a change and so is 42 after it, so both are forwarded.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"set 0", "set 0"}));
  // A value the instance refused is not held: sent again, it is refused again.
  EXPECT_EQ(setFloat(instance, 0, 666.0f), FF_FAIL);  // the effect throws
  // The refused 666 was not recorded as held, so the effect is asked again and refuses again.
  EXPECT_EQ(setFloat(instance, 0, 666.0f), FF_FAIL);
  // Both refusals left the stored value at 42.
  EXPECT_EQ(getFloat(instance, 0), 42.0f);

  // Once the host collected value events, it holds the instance's numbers; its next text is
  // taken whatever it is.
  ASSERT_EQ(setFloat(instance, 3, 1.0f), FF_SUCCESS);  // raises value events for 0 and 4
  ParamEventStruct events[6] = {};
  ParamEventsQueryStruct drain{6, events};
  ASSERT_EQ(result(callWith(FF_GET_PARAMETER_EVENTS, &drain, instance)), FF_SUCCESS);
  takeLog();
  // The float matching what the host collected is not forwarded, while the text is forwarded even
  // though it equals the caption sent before.
  EXPECT_EQ(setFloat(instance, 0, 42.0f), FF_SUCCESS);
  EXPECT_EQ(setText(instance, 4, "caption"), FF_SUCCESS);
  EXPECT_EQ(takeLog(), std::vector<std::string>{"text 4"});
  EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, instance)), FF_SUCCESS);
}

TEST_F(PlugMain, TextsAreReadWithoutFaulting) {
  void* instance = instantiate();
  ASSERT_NE(instance, nullptr);
  // Two pages: text, then memory that cannot be read.
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  char* pages = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
  std::memset(pages, 'a', page);

  // A float's bits where a text belongs (1.0, 100.0), an unreadable address, a text that
  // runs into unreadable memory: refused, and the caption stays.
  const FFMixed bad[] = {FFMixedFromFloat(1.0f), FFMixedFromFloat(100.0f), FFMixedFromPointer(pages + page),
                         FFMixedFromPointer(pages + page - 10)};
  for (const FFMixed& value : bad) {
    const SetParameterStruct record{4, value};
    EXPECT_EQ(result(callWith(FF_SET_PARAMETER, &record, instance)), FF_FAIL) << value.PointerValue;
    EXPECT_EQ(getText(instance, 4), "hello");
  }
  // A text that ends right before the unreadable page is read whole.
  pages[page - 1] = '\0';
  EXPECT_EQ(setText(instance, 4, pages + page - 6), FF_SUCCESS);
  EXPECT_EQ(getText(instance, 4), "aaaaa");
  // Readable memory with no end within the text limit: its first FFGL_TEXT_LIMIT bytes.
  const std::vector<char> endless(FFGL_TEXT_LIMIT + 100, 'b');
  EXPECT_EQ(setText(instance, 4, endless.data()), FF_SUCCESS);
  EXPECT_EQ(getText(instance, 4), std::string(FFGL_TEXT_LIMIT, 'b'));
  // Unmapped while the instance lives, since the stored text no longer points into these pages.
  munmap(pages, 2 * page);
  EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, instance)), FF_SUCCESS);
}

TEST_F(PlugMain, DeletionWaitsForCallsOnOtherThreads) {
  // One thread deletes instances (and the prototype) while others are reading them (the
  // dummy effect's own values are not made for writes from several threads): every call
  // either reaches a whole object or is refused. Under ThreadSanitizer and AddressSanitizer
  // this is the check that no call runs on a deleted object. (A text an instance returned
  // goes with the instance, so the callers here do not read the texts they are given.)
  plugin().setLogCallback(nullptr);  // the effect logs from every call; keep the run quiet
  // Twenty rounds, so the deletion lands at different points in the callers' loops.
  for (int round = 0; round < 20; ++round) {
    void* instance = instantiate();
    ASSERT_NE(instance, nullptr);
    // The callers spin until go is set, so they start together and race with the deinstantiation
    // right after.
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
      callers.emplace_back([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 200; ++i) {
          const FFMixed number = call(FF_GET_PARAMETER, 0u, instance);
          // Parameter 0 is answered either with FF_FAIL, once the instance is gone, or with its
          // default 150. Any other number counts as wrong.
          if (number.UIntValue != FF_FAIL && FFMixedToFloat(number) != 150.0f) ++wrong;
          // A refused call answers FF_FAIL in the whole union, which is not null, so only a null
          // answer counts as wrong.
          if (call(FF_GET_PARAMETER, 4u, instance).PointerValue == nullptr) ++wrong;
          call(FF_GET_PARAMETER_DISPLAY, uint32_t(i % 2), instance);
          ParamElementStruct element{1, 2};
          callWith(FF_GET_PARAMETER_ELEMENT_NAME, &element, instance);
          // Asked without an instance, the count must be 6 even while DEINITIALISE deletes the
          // prototype on another thread.
          if (result(call(FF_GET_NUM_PARAMETERS, 0u)) != 6u) ++wrong;
        }
      });
    }
    go = true;
    EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, instance)), FF_SUCCESS);
    // Rounds 0, 4, 8, 12 and 16 also delete the prototype, so prototype deletion races the callers
    // too. The next rounds instantiate without initialising again.
    if (round % 4 == 0) {
      EXPECT_EQ(result(call(FF_DEINITIALISE, 0u)), FF_SUCCESS);
    }
    // Joined only after the deletions, so some calls surely reach the handle after it was deleted
    // and have to be refused.
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(wrong.load(), 0);
  }
}

TEST_F(PlugMain, FailedInitGLDeletesTheInstance) {
  // A 0 by 0 viewport makes GL init fail. The answer is null, "init" is never logged and the
  // instance is deleted.
  EXPECT_EQ(instantiate(0, 0), nullptr);
  const std::vector<std::string> lines = takeLog();
  EXPECT_TRUE(logged(lines, "destroyed"));
  EXPECT_FALSE(logged(lines, "init"));
}

TEST_F(PlugMain, MessagesAreDroppedWithoutALogFunction) {
  // With the callback removed, the layer drops the instance's messages, and g_log stays empty
  // through the whole lifecycle.
  plugin().setLogCallback(nullptr);
  void* instance = instantiate();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, instance)), FF_SUCCESS);
  EXPECT_TRUE(takeLog().empty());
}

#ifdef FFGL_TEST_MODULE_PATH

TEST(PluginModule, ExportsExactlyPlugMainAndSetLogCallback) {
  // Reads the module's exported symbol names as a set, so order is ignored and any extra export
  // fails the comparison.
  EXPECT_EQ(knt::exportedSymbols(FFGL_TEST_MODULE_PATH),
            (std::set<std::string>{"SetLogCallback", "plugMain"}));
}

#else

TEST_F(PlugMain, RefusedDefaultFailsTheInstantiation) {
  // Makes the effect refuse its defaults while they are applied. The flag is cleared straight
  // after the call, so later tests get the normal effect.
  g_testEffectRefusesDefaults = true;
  EXPECT_EQ(instantiate(), nullptr);
  g_testEffectRefusesDefaults = false;
  const std::vector<std::string> lines = takeLog();
  EXPECT_TRUE(logged(lines, "destroyed"));
  EXPECT_FALSE(logged(lines, "init"));
}

TEST_F(PlugMain, HostReportsReachTheInstance) {
  void* instance = instantiate(640, 360);
  ASSERT_NE(instance, nullptr);
  // In the static build the handle can be looked up as the layer's own object, so the state the
  // host reports can be read back directly.
  CFFGLPlugin* plugin = ffglFindInstance(instance);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->GetViewport().width, 640u);

  const double seconds = 12.5;
  EXPECT_EQ(result(callWith(FF_SET_TIME, &seconds, instance)), FF_SUCCESS);
  const double notANumber = std::nan("");
  // A NaN time is refused. The 12.5 set before it stays.
  EXPECT_EQ(result(callWith(FF_SET_TIME, &notANumber, instance)), FF_FAIL);
  // A host that passes the double itself where its address belongs, and a time in memory that
  // cannot be read: refused without a read that could fault; the last time stays.
  static_assert(sizeof(FFMixed) == sizeof(double), "a 64-bit host's argument holds a double");
  // Each double's bits are copied into the union as a host passing the value itself would do. All
  // are refused, including 0.0, whose bits make a null pointer.
  for (double byValue : {12.0, 3600.0, 1.0 / 60, -5.0, 1e300, 0.0}) {
    FFMixed passed;
    std::memcpy(&passed, &byValue, sizeof byValue);
    EXPECT_EQ(result(call(FF_SET_TIME, passed, instance)), FF_FAIL) << byValue;
  }
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // A page with no access at all, passed as the time's address.
  void* unreadable = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(unreadable, MAP_FAILED);
  EXPECT_EQ(result(callWith(FF_SET_TIME, unreadable, instance)), FF_FAIL);
  munmap(unreadable, page);
  // None of the refused calls changed the time set first.
  EXPECT_EQ(plugin->GetHostTime(), 12.5);

  const BeatInfoStruct beat{128.0f, 0.25f};
  EXPECT_EQ(result(callWith(FF_SET_BEATINFO, &beat, instance)), FF_SUCCESS);
  EXPECT_EQ(plugin->GetHostBeatBpm(), 128.0f);
  EXPECT_EQ(plugin->GetHostBarPhase(), 0.25f);

  const HostInfoStruct host{"Arena", nullptr};
  EXPECT_EQ(result(callWith(FF_SET_HOSTINFO, &host, instance)), FF_SUCCESS);
  EXPECT_EQ(plugin->GetHostName(), "Arena");
  // A null version is stored as the empty string.
  EXPECT_EQ(plugin->GetHostVersion(), "");
  EXPECT_EQ(result(call(FF_SET_SAMPLERATE, 48000u, instance)), FF_SUCCESS);
  EXPECT_EQ(plugin->GetSampleRate(), 48000u);

  const FFGLViewportStruct resized{0, 0, 1920, 1080};
  EXPECT_EQ(result(callWith(FF_RESIZE, &resized, instance)), FF_SUCCESS);
  // The resize replaced the viewport given at instantiation.
  EXPECT_EQ(plugin->GetViewport().height, 1080u);

  EXPECT_FALSE(plugin->IsTopLeftTextureOrientationEnabled());
  // The cap starts off and is turned on only by the host's request.
  EXPECT_EQ(result(call(FF_ENABLE_PLUGIN_CAP, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, instance)), FF_SUCCESS);
  EXPECT_TRUE(plugin->IsTopLeftTextureOrientationEnabled());

  // FF_CONNECT and FF_DISCONNECT switch the instance's connected state in turn.
  EXPECT_EQ(result(call(FF_CONNECT, 0u, instance)), FF_SUCCESS);
  EXPECT_TRUE(plugin->IsConnected());
  EXPECT_EQ(result(call(FF_DISCONNECT, 0u, instance)), FF_SUCCESS);
  EXPECT_FALSE(plugin->IsConnected());

  EXPECT_EQ(result(call(FF_DEINSTANTIATE_GL, 0u, instance)), FF_SUCCESS);
  // After deinstantiation the handle no longer maps to any object.
  EXPECT_EQ(ffglFindInstance(instance), nullptr);
}

#endif

}  // namespace
