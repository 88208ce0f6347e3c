/*
 * Keeps the module's registration in a process-wide atomic pointer. The constructor fills the
 * fixed-size GET_INFO record and the extended record from its arguments, then publishes itself. If
 * another object is constructed later, it replaces the first. The destructor withdraws the
 * registration only while it is still the registered one.
 */
#include "ffgl/plugin_info.h"

#include <atomic>
#include <cstring>

namespace {
// Constant-initialised, so it is valid before any static constructor of the plug-in runs.
std::atomic<const CFFGLPluginInfo*> g_pluginInfo{nullptr};

// Copies at most size characters of text into field and pads the rest with 0.
void copyFixed(char* field, size_t size, const char* text) {
  // Zeroing the whole field first pads shorter texts with 0. A text filling every byte gets no
  // terminator.
  std::memset(field, 0, size);
  if (text == nullptr) return;
  for (size_t i = 0; i < size && text[i] != '\0'; ++i) field[i] = text[i];
}
}  // namespace

CFFGLPluginInfo::CFFGLPluginInfo(FFGLPluginFactory factory, const char* uniqueId,
                                 const char* name, uint32_t apiMajor, uint32_t apiMinor,
                                 uint32_t pluginMajor, uint32_t pluginMinor, uint32_t type,
                                 const char* description, const char* about,
                                 uint32_t extendedDataSize, void* extendedData)
    : factory(factory),
      description(description ? description : ""),
      about(about ? about : "") {
  info.APIMajorVersion = apiMajor;
  info.APIMinorVersion = apiMinor;
  copyFixed(info.PluginUniqueID, sizeof(info.PluginUniqueID), uniqueId);
  copyFixed(info.PluginName, sizeof(info.PluginName), name);
  info.PluginType = type;

  extendedInfo.PluginMajorVersion = pluginMajor;
  extendedInfo.PluginMinorVersion = pluginMinor;
  // These point into the member strings, so they are valid only while this object lives.
  extendedInfo.Description = this->description.c_str();
  extendedInfo.About = this->about.c_str();
  // With no block, the size is reported as 0 whatever the caller passed.
  extendedInfo.FreeFrameExtendedDataSize = extendedData ? extendedDataSize : 0;
  extendedInfo.FreeFrameExtendedDataBlock = extendedData;

  g_pluginInfo.store(this);
}

CFFGLPluginInfo::~CFFGLPluginInfo() {
  const CFFGLPluginInfo* self = this;
  // Compare-and-swap: destroying an object that has already been replaced leaves the newer
  // registration in place.
  g_pluginInfo.compare_exchange_strong(self, nullptr);
}

const CFFGLPluginInfo* GetRegisteredPluginInfo() { return g_pluginInfo.load(); }
