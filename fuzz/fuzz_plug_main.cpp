// Fuzz target: plugMain driven by a fuzzed sequence of host calls against the Kinetra
// plug-in without its GL side. The calls come in any order, with null, stale or made-up
// instance handles and out-of-range indexes, and numbers where a text belongs (a host that
// sends every value as a float); every other non-null pointer points at a record of the type
// the code expects. Texts are read now and then from two threads at once. Each answer must be
// one a host can use: texts non-null where a text is promised, within their limits and
// well-formed, stored values inside their ranges, a refused text leaving the prompt as it
// was. Every input ends with its instances deleted, so that leaks show.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "describe/describe.h"
#include "ffgl/ffgl_abi.h"
#include "ffgl/log.h"
#include "ffgl/plug_main.h"
#include "fuzz/fuzz_check.h"
#include "lang/fold.h"
#include "lang/parser.h"
#include "plugin/Kinetra.h"
#include "tests/hardening/stored_values.h"
#include "tests/support/utf8.h"

using namespace knt;

namespace {

// Capacity of the thumbnail pixel buffer: 160 × 120 = 19200 words. A successful GET_THUMBNAIL must
// report a width × height that fits in it.
constexpr uint32_t THUMB_WORDS = 160 * 120;
// Caps each input at 64 host calls. `run()` also stops earlier once the provider has no bytes
// left.
constexpr uint32_t MAX_CALLS = 64;

// Edge values a host may send: both signed zeros, steps around 0.5 and small whole numbers, huge
// magnitudes, NaN, both infinities and the smallest denormal. They go to set-parameter, element,
// time and beat records.
const float SPECIAL[] = {0.0f, -0.0f, 0.5f, 0.51f, 1.0f, 1.5f, 2.5f, 4.0f, 30.0f, 31.0f, -1.0f, 120.0f,
                         1000.0f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::denorm_min()};

// Prompts sent as texts: empty, phrases, separators only, and two short byte strings that are not
// well-formed UTF-8. `text()` picks from these when it does not build a random string.
const char* const TEXTS[] = {
    "", "zoom nhẹ theo nhịp, trôi nhẹ", "xoay chậm rồi lia sang trái", "pulse zoom on beat, gentle sway",
    "\xFF\xFE", "\xC3", "kính vạn hoa 8 cánh > glitch", "không rung, không zoom", ",,,>>>", "Arena",
};

// Draws a parameter index. One case in eight is any 32-bit value, one in eight lands just past the
// end (`PARAM_COUNT` to `PARAM_COUNT` + 3), and the other six in eight are valid indexes. Most
// calls therefore reach real parameters while out-of-range ones still occur.
uint32_t index(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return in.ConsumeIntegral<uint32_t>();
    case 1: return PARAM_COUNT + in.ConsumeIntegralInRange<uint32_t>(0, 3);
    default: return in.ConsumeIntegralInRange<uint32_t>(0, PARAM_COUNT - 1);
  }
}

// One third each: a value from `SPECIAL`, an arbitrary bit pattern (any NaN payload or denormal),
// or a uniform value in -300..300.
float floatValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: return in.PickValueInArray(SPECIAL);
    case 1: {
      // `memcpy` reinterprets the 32 random bits as a float without breaking the aliasing rules
      // that a pointer cast would.
      const uint32_t bits = in.ConsumeIntegral<uint32_t>();
      float v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    default: return in.ConsumeFloatingPointInRange<float>(-300.0f, 300.0f);
  }
}

// Only these two parameters are texts. The get and set checks branch on this test; every other
// index is treated as a number.
bool isTextParam(uint32_t i) { return i == PARAM_PROMPT || i == PARAM_AI_READ; }

// Fails the input on a null text, or on one longer than `limit`. The length counts bytes up to the
// first NUL, as a host reading a C string would.
void checkText(const char* text, size_t limit, const std::string& what, const std::string& input) {
  fuzzCheck(text != nullptr, what + ": null text", input);
  const std::string s(text);
  fuzzCheck(s.size() <= limit, what + ": text of " + std::to_string(s.size()) + " bytes", input);
}

// Copies the current prompt so it can be compared after a later call changes it. Callers use it
// only on a live instance, since a `std::string` cannot be built from a null pointer.
std::string promptOf(void* instance) {
  return static_cast<const char*>(plugMain(FF_GET_PARAMETER, FFMixedFromUInt(PARAM_PROMPT), instance).PointerValue);
}

// GET_PARAMETER of parameter i on a live instance, checked as a host would use the answer.
void checkGet(void* instance, uint32_t i, const std::string& input) {
  // A text parameter is checked against its own byte limit; a number must pass `storedValueOk` for
  // that index.
  const FFMixed m = plugMain(FF_GET_PARAMETER, FFMixedFromUInt(i), instance);
  if (isTextParam(i)) {
    const char* t = static_cast<const char*>(m.PointerValue);
    checkText(t, i == PARAM_PROMPT ? MAX_PROMPT_BYTES : AI_READ_LIMIT, "parameter " + std::to_string(i), input);
    // Only AI Read must also be well-formed UTF-8; the prompt is checked for length alone here.
    if (i == PARAM_AI_READ) fuzzCheck(validUtf8(t), "AI Read malformed: " + shownInput(t, 480), input);
  } else {
    const float v = FFMixedToFloat(m);
    fuzzCheck(storedValueOk(i, v), "parameter " + std::to_string(i) + " holds " + std::to_string(v), input);
  }
}

// One fuzz input: the host's records (kept alive for the whole input), its instances and calls.
class Session {
 public:
  // Holds references only. The provider and the input copy must outlive the session, which they do
  // because both live in `LLVMFuzzerTestOneInput`'s scope.
  Session(FuzzedDataProvider& in, const std::string& input) : in(in), input(input) {}

  void run() {
    // Ends after `MAX_CALLS` steps or when the data runs out, whichever comes first.
    for (uint32_t n = 0; n < MAX_CALLS && in.remaining_bytes() > 0; ++n) step();
    // Only handles still in `live` are deleted. Stale and made-up handles were never or are no
    // longer owned, so deleting them again is not the host's part.
    for (void* handle : live) plugMain(FF_DEINSTANTIATE_GL, FFMixedFromUInt(0), handle);
    live.clear();
    plugMain(FF_INITIALISE_V2, FFMixedFromUInt(0), nullptr);  // leave the prototype as found
    // Clears any callback a step installed, so the next input starts without one.
    SetLogCallback(nullptr);
  }

 private:
  // Chooses the handle for a call: one in six null, one in six an already deleted handle, one in
  // six a small made-up address 1..64, and three in six a live handle. When the chosen list is
  // empty the handle is null.
  void* instance() {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: return nullptr;
      case 1: return stale.empty() ? nullptr : stale[in.ConsumeIntegralInRange<size_t>(0, stale.size() - 1)];
      case 2: return reinterpret_cast<void*>(uintptr_t(in.ConsumeIntegralInRange<uint32_t>(1, 64)));
      default: return live.empty() ? nullptr : live[in.ConsumeIntegralInRange<size_t>(0, live.size() - 1)];
    }
  }
  // Linear scan. At most `MAX_CALLS` instances can exist per input, so the list stays short.
  bool isLive(void* handle) const {
    for (void* h : live)
      if (h == handle) return true;
    return false;
  }
  // One in six is null. Otherwise a coin picks a fixed `TEXTS` entry or a random string of up to
  // 600 bytes. The random string is kept in `strings`, so its pointer stays valid for the whole
  // input.
  const char* text() {
    if (in.ConsumeIntegralInRange<int>(0, 5) == 0) return nullptr;
    if (in.ConsumeBool()) return in.PickValueInArray(TEXTS);
    strings.push_back(in.ConsumeRandomLengthString(600));
    return strings.back().c_str();
  }

  void step() {
    // A code in 0..55. Any code the switch does not name reaches the default branch, and 52 is
    // taken over to change the log callback.
    const uint32_t code = in.ConsumeIntegralInRange<uint32_t>(0, 55);
    void* target = instance();
    // Drawn on every step but used only by calls that pass a plain number, such as INITIALISE_V2,
    // GET_INFO or DEINSTANTIATE_GL.
    FFMixed number = FFMixedFromUInt(in.ConsumeIntegralInRange<uint32_t>(0, 40));
    // One step in ten passes a null pointer where a record is expected.
    const bool nullRecord = in.ConsumeIntegralInRange<int>(0, 9) == 0;

    switch (code) {
      case FF_INITIALISE_V2:
      case FF_DEINITIALISE:
        plugMain(code, number, target);
        return;
      case 52:  // the log callback is set or cleared between calls
        // The unary `+` turns the captureless lambda into a plain function pointer. The lambda
        // reads each message to its terminator, so an unterminated or dangling message touches
        // memory it should not.
        SetLogCallback(in.ConsumeBool() ? nullptr : +[](char* message) { (void)std::strlen(message); });
        return;
      case FF_INSTANTIATE_GL: {
        // Braced initialisers are evaluated left to right, so the same bytes always give the same
        // record. The origin takes any value; width and height run 0..8192, zero included.
        viewports.push_back({in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegral<uint32_t>(),
                             in.ConsumeIntegralInRange<uint32_t>(0, 8192),
                             in.ConsumeIntegralInRange<uint32_t>(0, 8192)});
        const FFMixed m = plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&viewports.back()), target);
        // Only an answer other than `FF_FAIL` counts as an instance. It must come from a real
        // record and be non-null, and it joins `live` so later steps and `run()` use and delete
        // it.
        if (m.UIntValue != FF_FAIL) {
          fuzzCheck(!nullRecord && m.PointerValue != nullptr, "instantiated from nothing", input);
          live.push_back(m.PointerValue);
        }
        return;
      }
      case FF_DEINSTANTIATE_GL: {
        // Liveness is taken before the call because the handle is stale once it succeeds. Success
        // must come exactly for live handles; null, stale and made-up ones must fail.
        const bool wasLive = isLive(target);
        const uint32_t result = plugMain(code, number, target).UIntValue;
        fuzzCheck((result == FF_SUCCESS) == wasLive, "deinstantiate answered wrongly", input);
        if (wasLive) {
          for (size_t i = 0; i < live.size(); ++i)
            if (live[i] == target) live.erase(live.begin() + static_cast<ptrdiff_t>(i));
          // Kept in `stale` so later steps can send the deleted handle again.
          stale.push_back(target);
        }
        return;
      }
      case FF_SET_PARAMETER: {
        const uint32_t i = index(in);
        // Texts go to text parameters, except from a host that sends every value as a float.
        const bool number = !isTextParam(i) || in.ConsumeIntegralInRange<int>(0, 3) == 0;
        // Short-circuiting means the coin is drawn only for out-of-range indexes sent as numbers.
        // Half of those go out as a text pointer instead, so past-end sets see both kinds.
        const FFMixed value = !number || (i >= PARAM_COUNT && in.ConsumeBool()) ? FFMixedFromPointer(text())
                                                                                : FFMixedFromFloat(floatValue(in));
        // The record lives in `sets`, so the pointer handed over stays valid after the step.
        sets.push_back({i, value});
        const bool promptOfLive = isLive(target) && i == PARAM_PROMPT;
        // `before` is read only when the target is live and the prompt is being set, the one case
        // where `promptOf` may be called.
        const std::string before = promptOfLive ? promptOf(target) : std::string();
        const uint32_t result = plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&sets.back()), target).UIntValue;
        // Any set on a handle that is not live, with a null record, or past the last parameter
        // must answer `FF_FAIL`.
        if (!isLive(target) || nullRecord || i >= PARAM_COUNT) {
          fuzzCheck(result == FF_FAIL, "a set without instance, record or parameter succeeded", input);
        } else if (promptOfLive) {
          // The prompt in force is the text sent, cut at a character boundary to the bytes that
          // are kept, or, for a text the host sent already (or a refused one), the one before.
          const std::string kept = promptOf(target);
          // A text sent to the prompt of a live instance must never be refused.
          if (!number) fuzzCheck(result == FF_SUCCESS, "a prompt was refused", input);
          const char* sent = static_cast<const char*>(value.PointerValue);
          // A null text counts as the empty prompt, cut by `truncateUtf8` exactly as the kept
          // prompt is.
          const bool taken = !number && kept == truncateUtf8(sent ? sent : "", MAX_PROMPT_BYTES);
          // A float that is accepted for the prompt may leave any prompt. A text, or a refused
          // float, must give either the truncated text or the prompt from before.
          fuzzCheck(taken || kept == before || (number && result == FF_SUCCESS),
                    "the prompt read back is neither the one set nor the one before", input);
        }
        return;
      }
      case FF_GET_PARAMETER: {
        const uint32_t i = index(in);
        // The index travels as a plain number. A handle that is not live, or an index past the
        // end, must answer `FF_FAIL`.
        if (!isLive(target) || i >= PARAM_COUNT) {
          const FFMixed m = plugMain(code, FFMixedFromUInt(i), target);
          fuzzCheck(m.UIntValue == FF_FAIL, "a get without instance or parameter answered", input);
        } else if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
          // A host reading from two threads at once: each sees whole texts.
          const uint32_t other = in.ConsumeIntegralInRange<uint32_t>(0, PARAM_COUNT - 1);
          // Both threads read the same instance four times each, `i` here and `other` there. The
          // lambda captures by reference, and `join()` before the case returns keeps those
          // captures alive while it runs.
          std::thread second([&] {
            for (int k = 0; k < 4; ++k) checkGet(target, other, input);
          });
          for (int k = 0; k < 4; ++k) checkGet(target, i, input);
          second.join();
        } else {
          checkGet(target, i, input);
        }
        return;
      }
      case FF_GET_PARAMETER_DISPLAY:
      case FF_GET_PARAMETER_NAME:
      case FF_GET_PLUGIN_SHORT_NAME: {
        // These texts are only read to their terminator. Their content is not judged, but an
        // unterminated or dangling answer is touched.
        const FFMixed m = plugMain(code, FFMixedFromUInt(index(in)), target);
        if (m.PointerValue != nullptr) (void)std::strlen(static_cast<const char*>(m.PointerValue));
        return;
      }
      case FF_GET_PARAMETER_DEFAULT: {
        const uint32_t i = index(in);
        const FFMixed m = plugMain(code, FFMixedFromUInt(i), target);
        // A text default is held to `MAX_PROMPT_BYTES` whichever text parameter is asked, and
        // `FF_FAIL` answers are skipped.
        if (isTextParam(i) && m.UIntValue != FF_FAIL) checkText(static_cast<const char*>(m.PointerValue), MAX_PROMPT_BYTES, "default", input);
        return;
      }
      case FF_GET_INFO:
      case FF_GET_EXTENDED_INFO: {
        const FFMixed m = plugMain(code, number, target);
        // GET_INFO and GET_EXTENDED_INFO must return a record for any handle, including null,
        // stale and made-up ones.
        fuzzCheck(m.PointerValue != nullptr, "no info record", input);
        return;
      }
      case FF_GET_PARAMETER_ELEMENT_NAME:
      case FF_GET_PARAMETER_ELEMENT_VALUE: {
        // The element number runs 0..40 whatever the parameter. The record stays in `elements`
        // until the input ends.
        elements.push_back({index(in), in.ConsumeIntegralInRange<uint32_t>(0, 40)});
        const FFMixed m = plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&elements.back()), target);
        if (code == FF_GET_PARAMETER_ELEMENT_NAME && m.PointerValue != nullptr)
          (void)std::strlen(static_cast<const char*>(m.PointerValue));
        return;
      }
      case FF_SET_PARAMETER_ELEMENT_VALUE: {
        // Any index, element 0..40 and any float, kept in `elementSets`. The answer is not
        // checked, only that the call returns.
        elementSets.push_back({index(in), in.ConsumeIntegralInRange<uint32_t>(0, 40), FFMixedFromFloat(floatValue(in))});
        plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&elementSets.back()), target);
        return;
      }
      case FF_GET_RANGE: {
        // Range fields start at zero for the plug-in to fill. Only the call itself is exercised.
        ranges.push_back({index(in), 0, 0});
        plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&ranges.back()), target);
        return;
      }
      case FF_GET_THUMBNAIL: {
        // Half the time the record has no pixel buffer. On success the reported size must fit the
        // `THUMB_WORDS` words of `pixels`.
        thumbnails.push_back({0, 0, in.ConsumeBool() ? nullptr : pixels.data()});
        const uint32_t result = plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&thumbnails.back()), target).UIntValue;
        if (result == FF_SUCCESS) fuzzCheck(thumbnails.back().width * thumbnails.back().height <= THUMB_WORDS, "thumbnail size", input);
        return;
      }
      case FF_PROCESS_OPENGL: {
        // Every texture field, the name included, is any 32-bit value. Each frame points at a slot
        // in `texturePointers` that holds the texture or null.
        textures.push_back({in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegral<uint32_t>(),
                            in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegral<uint32_t>(),
                            in.ConsumeIntegral<uint32_t>()});
        texturePointers.push_back(in.ConsumeBool() ? &textures.back() : nullptr);
        const uint32_t count = in.ConsumeIntegralInRange<uint32_t>(0, 1);
        frames.push_back({count, in.ConsumeBool() ? &texturePointers.back() : nullptr, in.ConsumeIntegral<uint32_t>()});
        // Without an array the count is forced to zero. An array with a count of 0, or an array
        // whose only entry is null, still occurs.
        if (frames.back().inputTextures == nullptr) frames.back().numInputTextures = 0;
        plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&frames.back()), target);
        return;
      }
      case FF_SET_TIME: {
        // Widened to double, the pointee type SET_TIME reads. NaN, infinities and denormals reach
        // it unchanged.
        times.push_back(static_cast<double>(floatValue(in)));
        plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&times.back()), target);
        return;
      }
      case FF_RESIZE: {
        // A resize keeps the origin at 0,0, while width and height take any 32-bit value, zero
        // included.
        viewports.push_back({0, 0, in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegral<uint32_t>()});
        plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&viewports.back()), target);
        return;
      }
      case FF_SET_BEATINFO: {
        // Both the tempo and the bar phase are fuzzed floats, read in order because braced
        // initialisers evaluate left to right.
        beats.push_back({floatValue(in), floatValue(in)});
        plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&beats.back()), target);
        return;
      }
      case FF_SET_HOSTINFO: {
        // Either text may be null independently, and random ones stay alive in `strings`.
        hosts.push_back({text(), text()});
        plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&hosts.back()), target);
        return;
      }
      case FF_GET_PARAMETER_EVENTS: {
        const bool withBuffer = in.ConsumeBool();
        // With the buffer, the count asked runs 0..`PARAM_COUNT` + 4, which `events` can hold.
        // Without it, any count goes out with a null array.
        queries.push_back({withBuffer ? in.ConsumeIntegralInRange<uint32_t>(0, PARAM_COUNT + 4)
                                      : in.ConsumeIntegral<uint32_t>(),
                           withBuffer ? events.data() : nullptr});
        // Saved first because the plug-in overwrites `numEvents` with the count it reports.
        const uint32_t asked = queries.back().numEvents;
        const uint32_t result = plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&queries.back()), target).UIntValue;
        // With a buffer, the reported count must fit the room asked. In any success it must not
        // exceed the number of parameters.
        if (result == FF_SUCCESS && withBuffer) fuzzCheck(queries.back().numEvents <= asked, "more events than room", input);
        if (result == FF_SUCCESS) fuzzCheck(queries.back().numEvents <= PARAM_COUNT, "more events than parameters", input);
        return;
      }
      case FF_GET_PARAM_GROUP:
      case FF_GET_PARAM_DISPLAY_NAME: {
        // Seven in eight give the 64-byte buffer with a size 0..64. The rest give a null buffer
        // with any size.
        const bool withBuffer = in.ConsumeIntegralInRange<int>(0, 7) != 0;
        textQueries.push_back({index(in), withBuffer ? textBuffer.data() : nullptr,
                               withBuffer ? in.ConsumeIntegralInRange<uint32_t>(0, uint32_t(textBuffer.size()))
                                          : in.ConsumeIntegral<uint32_t>()});
        plugMain(code, nullRecord ? FFMixedFromPointer(nullptr) : FFMixedFromPointer(&textQueries.back()), target);
        return;
      }
      default:
        // Codes that take a number, and codes that are retired or unknown.
        plugMain(code, FFMixedFromUInt(in.ConsumeBool() ? index(in) : in.ConsumeIntegral<uint32_t>() & 0xFFFF), target);
        return;
    }
  }

  FuzzedDataProvider& in;
  const std::string& input;
  // `live` holds instances made and not yet deleted; `stale` holds deleted handles that steps may
  // resend.
  std::vector<void*> live, stale;

  // Records stay where they are until the end of the input (deques never move their
  // elements): a plug-in may keep none of them, but a host would not free them mid-call.
  std::deque<std::string> strings;
  std::deque<FFGLViewportStruct> viewports;
  std::deque<SetParameterStruct> sets;
  std::deque<ParamElementStruct> elements;
  std::deque<SetParamElementValueStruct> elementSets;
  std::deque<RangeStruct> ranges;
  std::deque<ThumbnailStruct> thumbnails;
  std::deque<FFGLTextureStruct> textures;
  std::deque<FFGLTextureStruct*> texturePointers;
  std::deque<ProcessOpenGLStruct> frames;
  // Doubles because SET_TIME takes a pointer to a double.
  std::deque<double> times;
  std::deque<BeatInfoStruct> beats;
  std::deque<HostInfoStruct> hosts;
  std::deque<ParamEventsQueryStruct> queries;
  std::deque<ParamTextQueryStruct> textQueries;
  // Buffers shared by every step of an input. `events` has the largest count a query asks for, and
  // `textBuffer` has the largest size a text query gives.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(THUMB_WORDS);
  std::vector<ParamEventStruct> events = std::vector<ParamEventStruct>(PARAM_COUNT + 4);
  std::vector<char> textBuffer = std::vector<char>(64);
};

}  // namespace

// Runs once per process before any input. The initialisation here is what `run()` restores at the
// end of each input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  parsePrompt("");  // the lexicon is built once per process and never freed
  plugMain(FF_INITIALISE_V2, FFMixedFromUInt(0), nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The copy is used only in failure messages. A fresh `Session` per input keeps one input's
  // records and handles from reaching the next.
  const std::string input(reinterpret_cast<const char*>(data), size);
  FuzzedDataProvider in(data, size);
  Session(in, input).run();
  return 0;
}
