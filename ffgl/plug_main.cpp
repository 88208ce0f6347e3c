#include "ffgl/plug_main.h"

#include "ffgl/gl.h"
#include "ffgl/host_text.h"
#include "ffgl/host_values.h"
#include "ffgl/plugin.h"
#include "ffgl/plugin_info.h"
#include "ffgl/returned_text.h"
#include "ffgl/thumbnail_info.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace {

// A plug-in object the host reaches through plugMain (a live instance, or the prototype that
// answers metadata questions) and the plugMain calls using it right now. Deleting the object
// waits until those calls are over, so a host that deletes an instance while another thread
// still calls it never has a call run on a deleted object.
struct Slot {
  void* handle = nullptr;          // what the host knows an instance by; null for the prototype
  CFFGLPlugin* plugin = nullptr;   // owned
  uint32_t users = 0;              // plugMain calls using the plug-in now
  bool leaving = false;            // being deleted: no new call may start using it
  HostValues hostValues;           // what the host holds of each parameter (instances only)
};

std::mutex g_registryMutex;         // guards the slots' fields above and g_live, held only briefly
std::condition_variable g_callEnded;  // a call stopped using a slot that is leaving
// Live instances. Handles are counted, not addresses, so a handle from a deleted instance can
// never reach a newer one that happens to occupy the same memory. A list: slots never move.
std::list<Slot> g_live;
uintptr_t g_lastHandle = 0;
Slot g_prototype;                   // never sees GL
std::mutex g_prototypeCreation;     // one creation or deletion of the prototype at a time

char g_emptyText[1] = {};

// The first 64 KiB of the address space are never mapped on the platforms hosts run on, and
// a record is always aligned for its type: a "pointer" that fails either test is a number
// passed by mistake (an index, FF_FAIL) and is refused like null.
bool plausible(const void* pointer, size_t alignment = 1) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  return address >= 0x10000 && address % alignment == 0;
}

template <typename T>
T* recordOf(FFMixed input) {
  return plausible(input.PointerValue, alignof(T)) ? static_cast<T*>(input.PointerValue) : nullptr;
}

// One plugMain call's use of a slot, from its lookup to the end of the call; empty when there
// was nothing to use.
class Use {
 public:
  Use() = default;
  explicit Use(Slot& used) : slot(&used) { ++used.users; }  // with g_registryMutex held
  Use(Use&& other) noexcept : slot(other.slot) { other.slot = nullptr; }
  Use& operator=(Use&&) = delete;
  ~Use() {
    if (slot == nullptr) return;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    if (--slot->users == 0 && slot->leaving) g_callEnded.notify_all();
  }

  explicit operator bool() const { return slot != nullptr; }
  CFFGLPlugin* plugin() const { return slot ? slot->plugin : nullptr; }
  HostValues& hostValues() const { return slot->hostValues; }

 private:
  Slot* slot = nullptr;
};

Use useLive(void* handle) {
  if (handle == nullptr) return Use();
  std::lock_guard<std::mutex> lock(g_registryMutex);
  for (Slot& slot : g_live) {
    if (slot.handle == handle && !slot.leaving) return Use(slot);
  }
  return Use();
}

// Marks the slot as leaving and waits, with `lock` on g_registryMutex, until no call uses it;
// then hands over its plug-in. Calls that use the slot never wait for anything, so this ends.
std::unique_ptr<CFFGLPlugin> retire(Slot& slot, std::unique_lock<std::mutex>& lock) {
  slot.leaving = true;
  g_callEnded.wait(lock, [&slot] { return slot.users == 0; });
  slot.leaving = false;
  std::unique_ptr<CFFGLPlugin> plugin(slot.plugin);
  slot.plugin = nullptr;
  return plugin;
}

// Lists the instance under a new handle; takes it over only once that succeeded.
void* registerLive(std::unique_ptr<CFFGLPlugin>& plugin) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  // Skip 0 (null) and values a host could mistake for FF_FAIL.
  do {
    ++g_lastHandle;
  } while (g_lastHandle == 0 || uint32_t(g_lastHandle) == FF_FAIL);
  g_live.emplace_back();
  Slot& slot = g_live.back();
  slot.handle = reinterpret_cast<void*>(g_lastHandle);
  slot.plugin = plugin.release();
  return slot.handle;
}

// Creates one instance through the registered factory; null when that fails.
std::unique_ptr<CFFGLPlugin> createInstance() {
  const CFFGLPluginInfo* info = GetRegisteredPluginInfo();
  if (info == nullptr || info->GetFactory() == nullptr) return nullptr;
  CFFGLPlugin* created = nullptr;
  if (info->GetFactory()(&created) != FF_SUCCESS) {
    delete created;
    return nullptr;
  }
  return std::unique_ptr<CFFGLPlugin>(created);
}

Use existingPrototype() {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  return g_prototype.plugin != nullptr && !g_prototype.leaving ? Use(g_prototype) : Use();
}

// The prototype, made on first need: hosts ask for metadata before INITIALISE_V2, and after
// DEINITIALISE. Exactly one is made however many threads ask at once.
Use usePrototype() {
  if (Use use = existingPrototype()) return use;
  std::lock_guard<std::mutex> creating(g_prototypeCreation);
  if (Use use = existingPrototype()) return use;  // made while this call waited
  std::unique_ptr<CFFGLPlugin> created = createInstance();  // may be slow: no registry lock held
  if (!created) return Use();
  std::lock_guard<std::mutex> lock(g_registryMutex);
  g_prototype.plugin = created.release();
  return Use(g_prototype);
}

// Codes marked optional use the given instance, else the prototype; an instance handle
// that names no live instance is refused rather than replaced by the prototype.
Use instanceOrPrototype(void* handle) {
  return handle != nullptr ? useLive(handle) : usePrototype();
}

FFResult initialise() { return usePrototype() ? FF_SUCCESS : FF_FAIL; }

FFResult deinitialise() {
  std::lock_guard<std::mutex> deleting(g_prototypeCreation);
  std::unique_lock<std::mutex> lock(g_registryMutex);
  if (g_prototype.plugin == nullptr) return FF_SUCCESS;
  std::unique_ptr<CFFGLPlugin> old = retire(g_prototype, lock);
  lock.unlock();
  return FF_SUCCESS;  // the prototype is deleted here, outside the registry lock
}

// A fresh instance with every parameter at its declared default, then InitGL. Any refusal
// deletes the instance.
FFMixed instantiate(const FFGLViewportStruct* viewport) {
  if (viewport == nullptr) return FFMixedFromUInt(FF_FAIL);
  // The GL functions must be callable before any instance touches GL (a no-op where the
  // platform links them).
  if (!ffglLoadGL()) return FFMixedFromUInt(FF_FAIL);
  std::unique_ptr<CFFGLPlugin> plugin = createInstance();
  if (!plugin) return FFMixedFromUInt(FF_FAIL);

  for (uint32_t i = 0; i < plugin->GetNumParams(); ++i) {
    const FFGLParamInfo* info = plugin->GetParamInfo(i);
    const FFResult result = info->isText()
                                ? plugin->SetTextParameter(i, info->defaultText.c_str())
                                : plugin->SetFloatParameter(i, info->defaultValue);
    if (result != FF_SUCCESS) return FFMixedFromUInt(FF_FAIL);
  }
  if (plugin->InitGL(viewport) != FF_SUCCESS) return FFMixedFromUInt(FF_FAIL);

  try {
    return FFMixedFromPointer(registerLive(plugin));
  } catch (...) {
    plugin->DeInitGL();
    throw;
  }
}

// DEINSTANTIATE_GL: the instance stops being reachable at once, and goes (DeInitGL, then
// deletion, on this thread, where the host has its GL context current) when the calls other
// threads are making on it are over.
FFResult deinstantiate(void* handle) {
  std::unique_lock<std::mutex> lock(g_registryMutex);
  auto slot = std::find_if(g_live.begin(), g_live.end(),
                           [handle](const Slot& s) { return s.handle == handle && !s.leaving; });
  if (handle == nullptr || slot == g_live.end()) return FF_FAIL;
  std::unique_ptr<CFFGLPlugin> plugin = retire(*slot, lock);
  g_live.erase(slot);
  lock.unlock();
  try {
    plugin->DeInitGL();
  } catch (...) {
    // The instance goes away whatever its GL teardown did.
  }
  return FF_SUCCESS;
}

// Writes at most maxToWrite characters of text to the query's address, without a nul.
FFResult writeText(const ParamTextQueryStruct* query, const char* text) {
  if (!plausible(query->address)) return FF_FAIL;
  const size_t count = std::min<size_t>(std::strlen(text), query->maxToWrite);
  std::memcpy(query->address, text, count);
  return FF_SUCCESS;
}

FFMixed getCaps(uint32_t capability) {
  switch (capability) {
    case FF_CAP_SET_TIME:
      return FFMixedFromUInt(FF_TRUE);
    case FF_CAP_MINIMUM_INPUT_FRAMES:
    case FF_CAP_MAXIMUM_INPUT_FRAMES:
    case FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION: {
      const Use use = usePrototype();
      CFFGLPlugin* proto = use.plugin();
      if (proto == nullptr) return FFMixedFromUInt(FF_FAIL);
      if (capability == FF_CAP_MINIMUM_INPUT_FRAMES) return FFMixedFromUInt(proto->GetMinInputs());
      if (capability == FF_CAP_MAXIMUM_INPUT_FRAMES) return FFMixedFromUInt(proto->GetMaxInputs());
      return FFMixedFromUInt(proto->SupportsTopLeftTextureOrientation() ? FF_TRUE : FF_FALSE);
    }
    default:
      return FFMixedFromUInt(FF_FALSE);
  }
}

FFResult enableCap(CFFGLPlugin* plugin, uint32_t capability) {
  if (capability == FF_CAP_SET_TIME) return FF_SUCCESS;
  if (capability == FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION &&
      plugin->SupportsTopLeftTextureOrientation()) {
    plugin->EnableTopLeftTextureOrientation();
    return FF_SUCCESS;
  }
  return FF_FAIL;
}

FFMixed getParameter(CFFGLPlugin* plugin, uint32_t index) {
  const FFGLParamInfo* info = plugin->GetParamInfo(index);
  if (info == nullptr) return FFMixedFromUInt(FF_FAIL);
  if (!info->isText()) return FFMixedFromFloat(plugin->GetFloatParameter(index));
  // A host dereferences whatever comes back for a text parameter: never hand it null.
  char* text = nullptr;
  try {
    text = plugin->GetTextParameter(index, CFFGLPlugin::ReturnedText::Parameter);
  } catch (...) {
  }
  return FFMixedFromPointer(text != nullptr ? text : g_emptyText);
}

// SET_PARAMETER. A value the host already holds (hosts push every value on every frame) is
// accepted without reaching the plug-in. A text is copied through a fault-safe read first: a
// host that sends a number where a text belongs gets FF_FAIL, not a crash.
FFResult setParameter(const Use& use, const SetParameterStruct* record) {
  CFFGLPlugin* plugin = use.plugin();
  HostValues& held = use.hostValues();
  const uint32_t index = record->index;
  const FFGLParamInfo* info = plugin->GetParamInfo(index);
  if (info == nullptr) return FF_FAIL;
  FFResult result;
  if (!info->isText()) {
    const float value = FFMixedToFloat(record->value);
    if (held.holds(index, value)) return FF_SUCCESS;
    result = plugin->SetFloatParameter(index, value);
    if (result == FF_SUCCESS) held.hold(index, value);
    return result;
  }
  const char* text = static_cast<const char*>(record->value.PointerValue);
  thread_local std::string copy;  // reused, so a host pushing texts every frame allocates nothing
  if (text == nullptr) {
    copy.clear();  // a null text means what it means to the plug-in; it repeats like ""
  } else if (!plausible(text) || !copyHostText(text, info->textLimit, copy)) {
    return FF_FAIL;
  }
  if (held.holds(index, copy)) return FF_SUCCESS;
  result = plugin->SetTextParameter(index, text != nullptr ? copy.c_str() : nullptr);
  if (result == FF_SUCCESS) held.hold(index, copy);
  return result;
}

// GET_PARAMETER_EVENTS. A host that collects a value event re-reads the value, so from then
// on it holds the plug-in's number; of a text it may hold anything the plug-in had meanwhile,
// so its next text is taken (the plug-in itself tells a text it already has).
FFResult getParamEvents(const Use& use, ParamEventsQueryStruct* query) {
  CFFGLPlugin* plugin = use.plugin();
  plugin->BeforeParamEventsQuery();
  const FFResult result = plugin->GetParamEvents(*query);
  if (result != FF_SUCCESS || query->events == nullptr) return result;
  for (uint32_t i = 0; i < query->numEvents; ++i) {
    const ParamEventStruct& event = query->events[i];
    const FFGLParamInfo* info = plugin->GetParamInfo(event.ParameterNumber);
    if (info == nullptr || !(event.eventFlags & FF_EVENT_FLAG_VALUE)) continue;
    if (info->isText())
      use.hostValues().forget(event.ParameterNumber);
    else
      use.hostValues().hold(event.ParameterNumber, plugin->GetFloatParameter(event.ParameterNumber));
  }
  return result;
}

// One handler per function code. Each runs once its code's needs are met (see CODES) and
// answers failure itself for bad input.

// One plugMain call as a handler sees it: the input, the instance handle, and the plug-in object
// the code needs (empty for codes that need none).
struct Call {
  FFMixed input;
  void* instance;
  const Use& use;
  CFFGLPlugin* plugin() const { return use.plugin(); }
  // The entry of the parameter whose index is the input, or null.
  const FFGLParamInfo* indexedParam() const { return plugin()->GetParamInfo(input.UIntValue); }
};

FFMixed fail() { return FFMixedFromUInt(FF_FAIL); }
FFMixed null() { return FFMixedFromPointer(nullptr); }
FFMixed result(FFResult r) { return FFMixedFromUInt(r); }

// Plug-in level.

FFMixed getInfo(const Call&) {
  const CFFGLPluginInfo* info = GetRegisteredPluginInfo();
  return info ? FFMixedFromPointer(info->GetPluginInfo()) : null();
}

FFMixed getExtendedInfo(const Call&) {
  const CFFGLPluginInfo* info = GetRegisteredPluginInfo();
  return info ? FFMixedFromPointer(info->GetPluginExtendedInfo()) : null();
}

FFMixed initialiseCode(const Call&) { return result(initialise()); }
FFMixed deinitialiseCode(const Call&) { return result(deinitialise()); }
FFMixed getPluginCaps(const Call& c) { return getCaps(c.input.UIntValue); }

FFMixed getThumbnail(const Call& c) {
  ThumbnailStruct* query = recordOf<ThumbnailStruct>(c.input);
  const CFFGLThumbnailInfo* thumbnail = GetRegisteredThumbnailInfo();
  if (query == nullptr || thumbnail == nullptr) return fail();
  if (query->pixels != nullptr && !plausible(query->pixels, alignof(uint32_t))) return fail();
  query->width = thumbnail->GetWidth();
  query->height = thumbnail->GetHeight();
  if (query->pixels != nullptr) thumbnail->WritePixels(static_cast<uint32_t*>(query->pixels));
  return result(FF_SUCCESS);
}

FFMixed instantiateGL(const Call& c) { return instantiate(recordOf<const FFGLViewportStruct>(c.input)); }
FFMixed deinstantiateGL(const Call& c) { return result(deinstantiate(c.instance)); }

// Parameter metadata. Texts answered without an instance are the module's own copies: a host
// may keep them after the object that answered is gone (DEINITIALISE, a deleted instance).

FFMixed getNumParameters(const Call& c) { return FFMixedFromUInt(c.plugin()->GetNumParams()); }

FFMixed getParameterName(const Call& c) {
  const FFGLParamInfo* info = c.indexedParam();
  return info ? FFMixedFromPointer(moduleText(info->name)) : null();
}

FFMixed getParameterDefault(const Call& c) {
  const FFGLParamInfo* info = c.indexedParam();
  if (info == nullptr) return fail();
  return info->isText() ? FFMixedFromPointer(moduleText(info->defaultText)) : FFMixedFromFloat(info->defaultValue);
}

FFMixed getParameterType(const Call& c) {
  const FFGLParamInfo* info = c.indexedParam();
  return info ? FFMixedFromUInt(info->type) : fail();
}

FFMixed getParameterUsage(const Call& c) { return c.indexedParam() ? FFMixedFromUInt(FF_USAGE_STANDARD) : fail(); }
FFMixed getShortName(const Call& c) {
  const char* name = c.plugin()->GetShortName();
  return name ? FFMixedFromPointer(moduleText(name)) : null();
}

// GET_RANGE. An option's range spans its elements' values, so that a host that draws every
// number as a slider over this range reaches every element (over 0..1 only the first two).
FFMixed getRange(const Call& c) {
  RangeStruct* query = recordOf<RangeStruct>(c.input);
  const FFGLParamInfo* info = query ? c.plugin()->GetParamInfo(query->index) : nullptr;
  if (info == nullptr) return fail();
  query->min = info->rangeMin;
  query->max = info->rangeMax;
  if (info->type == FF_TYPE_OPTION && !info->elements.empty()) {
    const auto [lowest, highest] = std::minmax_element(
        info->elements.begin(), info->elements.end(),
        [](const FFGLParamElement& a, const FFGLParamElement& b) { return a.value < b.value; });
    query->min = lowest->value;
    query->max = highest->value;
  }
  return result(FF_SUCCESS);
}

FFMixed getParamGroup(const Call& c) {
  const ParamTextQueryStruct* query = recordOf<ParamTextQueryStruct>(c.input);
  if (query == nullptr || c.plugin()->GetParamInfo(query->index) == nullptr) return fail();
  return result(writeText(query, ""));  // no parameter belongs to a group
}

FFMixed getNumParameterElements(const Call& c) {
  const FFGLParamInfo* info = c.indexedParam();
  return info ? FFMixedFromUInt(uint32_t(info->elements.size())) : fail();
}

// The element a {param; element} query names, or null.
const FFGLParamElement* queriedElement(const Call& c) {
  const ParamElementStruct* query = recordOf<ParamElementStruct>(c.input);
  const FFGLParamInfo* info = query ? c.plugin()->GetParamInfo(query->param) : nullptr;
  return info != nullptr && query->element < info->elements.size() ? &info->elements[query->element] : nullptr;
}

FFMixed getParameterElementName(const Call& c) {
  const FFGLParamElement* element = queriedElement(c);
  return element ? FFMixedFromPointer(moduleText(element->name)) : null();
}

FFMixed getParameterElementValue(const Call& c) {
  const FFGLParamElement* element = queriedElement(c);
  return element ? FFMixedFromFloat(element->value) : fail();
}

FFMixed getParameterVisibility(const Call& c) {
  const FFGLParamInfo* info = c.indexedParam();
  if (info == nullptr) return fail();
  return FFMixedFromUInt(info->visible ? FF_TRUE : FF_FALSE);
}

FFMixed getNumElementSeparators(const Call& c) { return c.indexedParam() ? FFMixedFromUInt(0) : fail(); }

// Instance calls.

FFMixed getParameterDisplay(const Call& c) {
  return c.indexedParam() ? FFMixedFromPointer(c.plugin()->GetParameterDisplay(c.input.UIntValue)) : null();
}

FFMixed setParameterCode(const Call& c) {
  const SetParameterStruct* record = recordOf<const SetParameterStruct>(c.input);
  return record ? result(setParameter(c.use, record)) : fail();
}

FFMixed getParameterCode(const Call& c) { return getParameter(c.plugin(), c.input.UIntValue); }
FFMixed enablePluginCap(const Call& c) { return result(enableCap(c.plugin(), c.input.UIntValue)); }
FFMixed getInputStatus(const Call& c) { return result(c.plugin()->GetInputStatus(c.input.UIntValue)); }

FFMixed processOpenGL(const Call& c) {
  ProcessOpenGLStruct* frame = recordOf<ProcessOpenGLStruct>(c.input);
  if (frame == nullptr) return fail();
  CFFGLPlugin* plugin = c.plugin();
  // A host that never connected the input gets its first frame treated as the connection.
  if (!plugin->IsConnected() && plugin->Connect() == FF_SUCCESS) plugin->SetConnected(true);
  return result(plugin->ProcessOpenGL(frame));
}

// SET_TIME. Some hosts pass the double itself in the pointer-sized argument instead of its
// address. Its bits are no address of this process (any time from 2^-1022 s on has them at
// 2^52 or above, beyond every platform's user addresses; 0.0 is null), so the time is read
// through a fault-safe read, which refuses them, as it refuses any other address that cannot
// be read.
FFMixed setTime(const Call& c) {
  double seconds = 0;
  const void* record = c.input.PointerValue;
  if (!plausible(record, alignof(double)) || !copyHostRecord(record, &seconds, sizeof seconds)) return fail();
  return result(c.plugin()->SetTime(seconds));
}

FFMixed connectInput(const Call& c) {
  const FFResult r = c.plugin()->Connect();
  if (r == FF_SUCCESS) c.plugin()->SetConnected(true);
  return result(r);
}

FFMixed disconnectInput(const Call& c) {
  const FFResult r = c.plugin()->Disconnect();
  if (r == FF_SUCCESS) c.plugin()->SetConnected(false);
  return result(r);
}

FFMixed resizeOutput(const Call& c) {
  const FFGLViewportStruct* viewport = recordOf<const FFGLViewportStruct>(c.input);
  return viewport ? result(c.plugin()->Resize(viewport)) : fail();
}

FFMixed setBeatInfo(const Call& c) {
  const BeatInfoStruct* beat = recordOf<const BeatInfoStruct>(c.input);
  if (beat == nullptr) return fail();
  c.plugin()->SetBeatInfo(beat->bpm, beat->barPhase);
  return result(FF_SUCCESS);
}

FFMixed setHostInfo(const Call& c) {
  const HostInfoStruct* host = recordOf<const HostInfoStruct>(c.input);
  if (host == nullptr) return fail();
  if ((host->name && !plausible(host->name)) || (host->version && !plausible(host->version))) return fail();
  return result(c.plugin()->SetHostInfo(host->name, host->version));
}

FFMixed setSampleRate(const Call& c) { return result(c.plugin()->SetSampleRate(c.input.UIntValue)); }

FFMixed getParameterEvents(const Call& c) {
  ParamEventsQueryStruct* query = recordOf<ParamEventsQueryStruct>(c.input);
  if (query == nullptr || (query->events != nullptr && !plausible(query->events, alignof(ParamEventStruct))))
    return fail();
  return result(getParamEvents(c.use, query));
}

FFMixed getParamDisplayName(const Call& c) {
  const ParamTextQueryStruct* query = recordOf<ParamTextQueryStruct>(c.input);
  const FFGLParamInfo* info = query ? c.plugin()->GetParamInfo(query->index) : nullptr;
  return info ? result(writeText(query, info->name.c_str())) : fail();
}

// The codes plugMain answers.

// What a code needs before its handler runs.
enum class Needs {
  Nothing,    // plug-in level
  Prototype,  // metadata: the prototype, made on first need
  Either,     // the given instance, else the prototype (an unknown instance is refused)
  Instance,   // a live instance
};

// How a code answers failure: FF_FAIL, or null where the host expects a pointer.
enum class Failure { Code, Null };

struct CodeEntry {
  uint32_t code;
  Needs needs;
  Failure failure;
  FFMixed (*handle)(const Call&);
};

// Every code not listed (the retired CPU codes 1, 3, 11, 12 and 14, the file parameter
// extensions, option element separators, host rewrites of element values, unknown codes)
// answers FF_FAIL.
const CodeEntry CODES[] = {
    {FF_GET_INFO, Needs::Nothing, Failure::Null, getInfo},
    {FF_GET_EXTENDED_INFO, Needs::Nothing, Failure::Null, getExtendedInfo},
    {FF_INITIALISE_V2, Needs::Nothing, Failure::Code, initialiseCode},
    {FF_DEINITIALISE, Needs::Nothing, Failure::Code, deinitialiseCode},
    {FF_GET_PLUGIN_CAPS, Needs::Nothing, Failure::Code, getPluginCaps},
    {FF_GET_THUMBNAIL, Needs::Nothing, Failure::Code, getThumbnail},
    {FF_INSTANTIATE_GL, Needs::Nothing, Failure::Code, instantiateGL},
    {FF_DEINSTANTIATE_GL, Needs::Nothing, Failure::Code, deinstantiateGL},

    {FF_GET_NUM_PARAMETERS, Needs::Prototype, Failure::Code, getNumParameters},
    {FF_GET_PARAMETER_NAME, Needs::Prototype, Failure::Null, getParameterName},
    {FF_GET_PARAMETER_DEFAULT, Needs::Prototype, Failure::Code, getParameterDefault},
    {FF_GET_PARAMETER_TYPE, Needs::Prototype, Failure::Code, getParameterType},
    {FF_GET_PARAMETER_USAGE, Needs::Prototype, Failure::Code, getParameterUsage},
    {FF_GET_PLUGIN_SHORT_NAME, Needs::Prototype, Failure::Null, getShortName},
    {FF_GET_RANGE, Needs::Prototype, Failure::Code, getRange},
    {FF_GET_PARAM_GROUP, Needs::Prototype, Failure::Code, getParamGroup},

    {FF_GET_NUM_PARAMETER_ELEMENTS, Needs::Either, Failure::Code, getNumParameterElements},
    {FF_GET_PARAMETER_ELEMENT_NAME, Needs::Either, Failure::Null, getParameterElementName},
    {FF_GET_PARAMETER_ELEMENT_VALUE, Needs::Either, Failure::Code, getParameterElementValue},
    {FF_GET_PARAMETER_VISIBILITY, Needs::Either, Failure::Code, getParameterVisibility},
    {FF_GET_NUM_ELEMENT_SEPARATORS, Needs::Either, Failure::Code, getNumElementSeparators},

    {FF_GET_PARAMETER_DISPLAY, Needs::Instance, Failure::Null, getParameterDisplay},
    {FF_SET_PARAMETER, Needs::Instance, Failure::Code, setParameterCode},
    {FF_GET_PARAMETER, Needs::Instance, Failure::Code, getParameterCode},
    {FF_ENABLE_PLUGIN_CAP, Needs::Instance, Failure::Code, enablePluginCap},
    {FF_GET_INPUT_STATUS, Needs::Instance, Failure::Code, getInputStatus},
    {FF_PROCESS_OPENGL, Needs::Instance, Failure::Code, processOpenGL},
    {FF_SET_TIME, Needs::Instance, Failure::Code, setTime},
    {FF_CONNECT, Needs::Instance, Failure::Code, connectInput},
    {FF_DISCONNECT, Needs::Instance, Failure::Code, disconnectInput},
    {FF_RESIZE, Needs::Instance, Failure::Code, resizeOutput},
    {FF_SET_BEATINFO, Needs::Instance, Failure::Code, setBeatInfo},
    {FF_SET_HOSTINFO, Needs::Instance, Failure::Code, setHostInfo},
    {FF_SET_SAMPLERATE, Needs::Instance, Failure::Code, setSampleRate},
    {FF_GET_PARAMETER_EVENTS, Needs::Instance, Failure::Code, getParameterEvents},
    {FF_GET_PARAM_DISPLAY_NAME, Needs::Instance, Failure::Code, getParamDisplayName},
};

const CodeEntry* entryFor(uint32_t code) {
  for (const CodeEntry& entry : CODES)
    if (entry.code == code) return &entry;
  return nullptr;
}

FFMixed failureOf(const CodeEntry* entry) {
  return entry != nullptr && entry->failure == Failure::Null ? null() : fail();
}

Use useFor(Needs needs, void* instanceID) {
  switch (needs) {
    case Needs::Nothing: return Use();
    case Needs::Prototype: return usePrototype();
    case Needs::Either: return instanceOrPrototype(instanceID);
    case Needs::Instance: return useLive(instanceID);
  }
  return Use();
}

FFMixed dispatch(const CodeEntry* entry, FFMixed input, void* instanceID) {
  if (entry == nullptr) return fail();
  const Use use = useFor(entry->needs, instanceID);
  if (entry->needs != Needs::Nothing && !use) return failureOf(entry);
  return entry->handle(Call{input, instanceID, use});
}

}  // namespace

FFGL_EXPORT FFMixed FFGL_CALL plugMain(uint32_t functionCode, FFMixed inputValue,
                                       void* instanceID) {
  const CodeEntry* entry = entryFor(functionCode);
  try {
    return dispatch(entry, inputValue, instanceID);
  } catch (...) {
    return failureOf(entry);
  }
}

CFFGLPlugin* ffglFindInstance(void* instanceID) { return useLive(instanceID).plugin(); }
