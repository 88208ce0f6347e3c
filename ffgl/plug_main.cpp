#include "ffgl/plug_main.h"

#include "ffgl/gl.h"
#include "ffgl/plugin.h"
#include "ffgl/plugin_info.h"
#include "ffgl/thumbnail_info.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A live instance and the opaque handle the host knows it by. Handles are counted, not
// addresses, so a handle from a deleted instance can never reach a newer one that happens
// to occupy the same memory.
struct LiveInstance {
  void* handle;
  CFFGLPlugin* plugin;
};

std::mutex g_registryMutex;  // guards the three objects below, held only for lookups
std::vector<LiveInstance> g_live;
uintptr_t g_lastHandle = 0;
CFFGLPlugin* g_prototype = nullptr;  // answers metadata questions; never sees GL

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

CFFGLPlugin* findLive(void* handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_registryMutex);
  for (const LiveInstance& live : g_live) {
    if (live.handle == handle) return live.plugin;
  }
  return nullptr;
}

CFFGLPlugin* takeLive(void* handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_registryMutex);
  for (size_t i = 0; i < g_live.size(); ++i) {
    if (g_live[i].handle == handle) {
      CFFGLPlugin* plugin = g_live[i].plugin;
      g_live.erase(g_live.begin() + ptrdiff_t(i));
      return plugin;
    }
  }
  return nullptr;
}

void* registerLive(CFFGLPlugin* plugin) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  // Skip 0 (null) and values a host could mistake for FF_FAIL.
  do {
    ++g_lastHandle;
  } while (g_lastHandle == 0 || uint32_t(g_lastHandle) == FF_FAIL);
  void* handle = reinterpret_cast<void*>(g_lastHandle);
  g_live.push_back(LiveInstance{handle, plugin});
  return handle;
}

CFFGLPlugin* prototype() {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  return g_prototype;
}

// Codes marked optional use the given instance, else the prototype; an instance handle
// that names no live instance is refused rather than replaced by the prototype.
CFFGLPlugin* instanceOrPrototype(void* handle) {
  return handle != nullptr ? findLive(handle) : prototype();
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

FFResult initialise() {
  if (prototype() != nullptr) return FF_SUCCESS;
  std::unique_ptr<CFFGLPlugin> created = createInstance();  // may be slow: no lock held
  if (!created) return FF_FAIL;
  std::lock_guard<std::mutex> lock(g_registryMutex);
  if (g_prototype == nullptr) g_prototype = created.release();
  return FF_SUCCESS;
}

FFResult deinitialise() {
  CFFGLPlugin* old;
  {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    old = g_prototype;
    g_prototype = nullptr;
  }
  delete old;
  return FF_SUCCESS;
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
    void* handle = registerLive(plugin.get());
    plugin.release();
    return FFMixedFromPointer(handle);
  } catch (...) {
    plugin->DeInitGL();
    throw;
  }
}

FFResult deinstantiate(void* handle) {
  std::unique_ptr<CFFGLPlugin> plugin(takeLive(handle));
  if (!plugin) return FF_FAIL;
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
      CFFGLPlugin* proto = prototype();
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
    text = plugin->GetTextParameter(index);
  } catch (...) {
  }
  return FFMixedFromPointer(text != nullptr ? text : g_emptyText);
}

FFResult setParameter(CFFGLPlugin* plugin, const SetParameterStruct* record) {
  const FFGLParamInfo* info = plugin->GetParamInfo(record->index);
  if (info == nullptr) return FF_FAIL;
  if (!info->isText()) return plugin->SetFloatParameter(record->index, FFMixedToFloat(record->value));
  const char* text = static_cast<const char*>(record->value.PointerValue);
  if (text != nullptr && !plausible(text)) return FF_FAIL;
  return plugin->SetTextParameter(record->index, text);
}

FFMixed dispatch(uint32_t code, FFMixed input, void* instanceID) {
  const FFMixed fail = FFMixedFromUInt(FF_FAIL);
  const FFMixed null = FFMixedFromPointer(nullptr);

  switch (code) {
    // Plug-in level: no instance needed.
    case FF_GET_INFO: {
      const CFFGLPluginInfo* info = GetRegisteredPluginInfo();
      return info ? FFMixedFromPointer(info->GetPluginInfo()) : null;
    }
    case FF_GET_EXTENDED_INFO: {
      const CFFGLPluginInfo* info = GetRegisteredPluginInfo();
      return info ? FFMixedFromPointer(info->GetPluginExtendedInfo()) : null;
    }
    case FF_INITIALISE_V2:
      return FFMixedFromUInt(initialise());
    case FF_DEINITIALISE:
      return FFMixedFromUInt(deinitialise());
    case FF_GET_PLUGIN_CAPS:
      return getCaps(input.UIntValue);
    case FF_GET_THUMBNAIL: {
      ThumbnailStruct* query = recordOf<ThumbnailStruct>(input);
      const CFFGLThumbnailInfo* thumbnail = GetRegisteredThumbnailInfo();
      if (query == nullptr || thumbnail == nullptr) return fail;
      if (query->pixels != nullptr && !plausible(query->pixels, alignof(uint32_t))) return fail;
      query->width = thumbnail->GetWidth();
      query->height = thumbnail->GetHeight();
      if (query->pixels != nullptr) thumbnail->WritePixels(static_cast<uint32_t*>(query->pixels));
      return FFMixedFromUInt(FF_SUCCESS);
    }

    // Parameter metadata, answered by the prototype.
    case FF_GET_NUM_PARAMETERS: {
      CFFGLPlugin* proto = prototype();
      return proto ? FFMixedFromUInt(proto->GetNumParams()) : fail;
    }
    case FF_GET_PARAMETER_NAME: {
      CFFGLPlugin* proto = prototype();
      const FFGLParamInfo* info = proto ? proto->GetParamInfo(input.UIntValue) : nullptr;
      return info ? FFMixedFromPointer(info->name.c_str()) : null;
    }
    case FF_GET_PARAMETER_DEFAULT: {
      CFFGLPlugin* proto = prototype();
      const FFGLParamInfo* info = proto ? proto->GetParamInfo(input.UIntValue) : nullptr;
      if (info == nullptr) return fail;
      return info->isText() ? FFMixedFromPointer(info->defaultText.c_str())
                                        : FFMixedFromFloat(info->defaultValue);
    }
    case FF_GET_PARAMETER_TYPE: {
      CFFGLPlugin* proto = prototype();
      const FFGLParamInfo* info = proto ? proto->GetParamInfo(input.UIntValue) : nullptr;
      return info ? FFMixedFromUInt(info->type) : fail;
    }
    case FF_GET_PARAMETER_USAGE: {
      CFFGLPlugin* proto = prototype();
      const FFGLParamInfo* info = proto ? proto->GetParamInfo(input.UIntValue) : nullptr;
      return info ? FFMixedFromUInt(FF_USAGE_STANDARD) : fail;
    }
    case FF_GET_PLUGIN_SHORT_NAME: {
      CFFGLPlugin* proto = prototype();
      return proto ? FFMixedFromPointer(proto->GetShortName()) : null;
    }
    case FF_GET_RANGE: {
      RangeStruct* query = recordOf<RangeStruct>(input);
      CFFGLPlugin* proto = prototype();
      const FFGLParamInfo* info = proto && query ? proto->GetParamInfo(query->index) : nullptr;
      if (info == nullptr) return fail;
      query->min = info->rangeMin;
      query->max = info->rangeMax;
      return FFMixedFromUInt(FF_SUCCESS);
    }
    case FF_GET_PARAM_GROUP: {
      const ParamTextQueryStruct* query = recordOf<ParamTextQueryStruct>(input);
      CFFGLPlugin* proto = prototype();
      if (query == nullptr || proto == nullptr || proto->GetParamInfo(query->index) == nullptr)
        return fail;
      return FFMixedFromUInt(writeText(query, ""));  // no parameter belongs to a group
    }

    // Optional instance: the given one, else the prototype.
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
      CFFGLPlugin* plugin = instanceOrPrototype(instanceID);
      const FFGLParamInfo* info = plugin ? plugin->GetParamInfo(input.UIntValue) : nullptr;
      return info ? FFMixedFromUInt(uint32_t(info->elements.size())) : fail;
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      const ParamElementStruct* query = recordOf<ParamElementStruct>(input);
      CFFGLPlugin* plugin = instanceOrPrototype(instanceID);
      const FFGLParamInfo* info = plugin && query ? plugin->GetParamInfo(query->param) : nullptr;
      const bool ok = info != nullptr && query->element < info->elements.size();
      if (code == FF_GET_PARAMETER_ELEMENT_NAME)
        return ok ? FFMixedFromPointer(info->elements[query->element].name.c_str()) : null;
      return ok ? FFMixedFromFloat(info->elements[query->element].value) : fail;
    }
    case FF_GET_PARAMETER_VISIBILITY: {
      CFFGLPlugin* plugin = instanceOrPrototype(instanceID);
      const FFGLParamInfo* info = plugin ? plugin->GetParamInfo(input.UIntValue) : nullptr;
      if (info == nullptr) return fail;
      return FFMixedFromUInt(info->visible ? FF_TRUE : FF_FALSE);
    }
    case FF_GET_NUM_ELEMENT_SEPARATORS: {
      CFFGLPlugin* plugin = instanceOrPrototype(instanceID);
      return plugin && plugin->GetParamInfo(input.UIntValue) ? FFMixedFromUInt(0) : fail;
    }

    // Instance lifetime.
    case FF_INSTANTIATE_GL:
      return instantiate(recordOf<const FFGLViewportStruct>(input));
    case FF_DEINSTANTIATE_GL:
      return FFMixedFromUInt(deinstantiate(instanceID));

    default:
      break;
  }

  // Everything else needs a live instance.
  CFFGLPlugin* plugin = nullptr;
  switch (code) {
    case FF_GET_PARAMETER_DISPLAY:
    case FF_SET_PARAMETER:
    case FF_GET_PARAMETER:
    case FF_ENABLE_PLUGIN_CAP:
    case FF_GET_INPUT_STATUS:
    case FF_PROCESS_OPENGL:
    case FF_SET_TIME:
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_RESIZE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
    case FF_GET_PARAMETER_EVENTS:
    case FF_GET_PARAM_DISPLAY_NAME:
      plugin = findLive(instanceID);
      if (plugin == nullptr) return code == FF_GET_PARAMETER_DISPLAY ? null : fail;
      break;
    default:
      // Retired CPU codes (1, 3, 11, 12, 14), the file parameter extensions, option element
      // separators, host rewrites of element values and unknown codes.
      return fail;
  }

  switch (code) {
    case FF_GET_PARAMETER_DISPLAY:
      return plugin->GetParamInfo(input.UIntValue)
                 ? FFMixedFromPointer(plugin->GetParameterDisplay(input.UIntValue))
                 : null;
    case FF_SET_PARAMETER: {
      const SetParameterStruct* record = recordOf<const SetParameterStruct>(input);
      return record ? FFMixedFromUInt(setParameter(plugin, record)) : fail;
    }
    case FF_GET_PARAMETER:
      return getParameter(plugin, input.UIntValue);
    case FF_ENABLE_PLUGIN_CAP:
      return FFMixedFromUInt(enableCap(plugin, input.UIntValue));
    case FF_GET_INPUT_STATUS:
      return FFMixedFromUInt(plugin->GetInputStatus(input.UIntValue));
    case FF_PROCESS_OPENGL: {
      ProcessOpenGLStruct* frame = recordOf<ProcessOpenGLStruct>(input);
      if (frame == nullptr) return fail;
      // A host that never connected the input gets its first frame treated as the connection.
      if (!plugin->IsConnected() && plugin->Connect() == FF_SUCCESS) plugin->SetConnected(true);
      return FFMixedFromUInt(plugin->ProcessOpenGL(frame));
    }
    case FF_SET_TIME: {
      const double* seconds = recordOf<const double>(input);
      return seconds ? FFMixedFromUInt(plugin->SetTime(*seconds)) : fail;
    }
    case FF_CONNECT: {
      const FFResult result = plugin->Connect();
      if (result == FF_SUCCESS) plugin->SetConnected(true);
      return FFMixedFromUInt(result);
    }
    case FF_DISCONNECT: {
      const FFResult result = plugin->Disconnect();
      if (result == FF_SUCCESS) plugin->SetConnected(false);
      return FFMixedFromUInt(result);
    }
    case FF_RESIZE: {
      const FFGLViewportStruct* viewport = recordOf<const FFGLViewportStruct>(input);
      return viewport ? FFMixedFromUInt(plugin->Resize(viewport)) : fail;
    }
    case FF_SET_BEATINFO: {
      const BeatInfoStruct* beat = recordOf<const BeatInfoStruct>(input);
      if (beat == nullptr) return fail;
      plugin->SetBeatInfo(beat->bpm, beat->barPhase);
      return FFMixedFromUInt(FF_SUCCESS);
    }
    case FF_SET_HOSTINFO: {
      const HostInfoStruct* host = recordOf<const HostInfoStruct>(input);
      if (host == nullptr) return fail;
      if ((host->name && !plausible(host->name)) || (host->version && !plausible(host->version)))
        return fail;
      return FFMixedFromUInt(plugin->SetHostInfo(host->name, host->version));
    }
    case FF_SET_SAMPLERATE:
      return FFMixedFromUInt(plugin->SetSampleRate(input.UIntValue));
    case FF_GET_PARAMETER_EVENTS: {
      ParamEventsQueryStruct* query = recordOf<ParamEventsQueryStruct>(input);
      if (query == nullptr ||
          (query->events != nullptr && !plausible(query->events, alignof(ParamEventStruct))))
        return fail;
      plugin->BeforeParamEventsQuery();
      return FFMixedFromUInt(plugin->GetParamEvents(*query));
    }
    case FF_GET_PARAM_DISPLAY_NAME: {
      const ParamTextQueryStruct* query = recordOf<ParamTextQueryStruct>(input);
      const FFGLParamInfo* info = query ? plugin->GetParamInfo(query->index) : nullptr;
      return info ? FFMixedFromUInt(writeText(query, info->name.c_str())) : fail;
    }
    default:
      return fail;
  }
}

// What a code answers when something threw: null where the host expects a pointer.
FFMixed failureOf(uint32_t code) {
  switch (code) {
    case FF_GET_INFO:
    case FF_GET_EXTENDED_INFO:
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DISPLAY:
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_PARAMETER_ELEMENT_NAME:
      return FFMixedFromPointer(nullptr);
    default:
      return FFMixedFromUInt(FF_FAIL);
  }
}

}  // namespace

FFGL_EXPORT FFMixed FFGL_CALL plugMain(uint32_t functionCode, FFMixed inputValue,
                                       void* instanceID) {
  try {
    return dispatch(functionCode, inputValue, instanceID);
  } catch (...) {
    return failureOf(functionCode);
  }
}

CFFGLPlugin* ffglFindInstance(void* instanceID) { return findLive(instanceID); }
