// Static registration of a plug-in: its factory and the identity a host reads through
// GET_INFO and GET_EXTENDED_INFO. A plug-in defines exactly one CFFGLPluginInfo object with
// static storage duration; constructing it makes it the module's registration.
#pragma once

#include "ffgl/ffgl_abi.h"

#include <string>

class CFFGLPlugin;

// Creates one instance with new and stores it in *outInstance; answers FF_SUCCESS, or
// FF_FAIL when no instance could be made.
typedef FFResult (*FFGLPluginFactory)(CFFGLPlugin** outInstance);

class CFFGLPluginInfo {
 public:
  // uniqueId: up to 4 characters, name: up to 16; longer texts are cut, shorter ones padded
  // with 0. apiMajor/apiMinor: the FFGL version implemented (2, 1). type: FF_EFFECT,
  // FF_SOURCE or FF_MIXER. The texts are copied. extendedData is passed through as given.
  CFFGLPluginInfo(FFGLPluginFactory factory, const char* uniqueId, const char* name,
                  uint32_t apiMajor, uint32_t apiMinor, uint32_t pluginMajor,
                  uint32_t pluginMinor, uint32_t type, const char* description,
                  const char* about, uint32_t extendedDataSize = 0,
                  void* extendedData = nullptr);
  ~CFFGLPluginInfo();

  CFFGLPluginInfo(const CFFGLPluginInfo&) = delete;
  CFFGLPluginInfo& operator=(const CFFGLPluginInfo&) = delete;

  // The record GET_INFO hands out; valid for the object's lifetime.
  const PluginInfoStruct* GetPluginInfo() const { return &info; }
  // The record GET_EXTENDED_INFO hands out; its texts point into this object.
  const PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo; }
  FFGLPluginFactory GetFactory() const { return factory; }

 private:
  FFGLPluginFactory factory;
  std::string description;
  std::string about;
  PluginInfoStruct info;
  PluginExtendedInfoStruct extendedInfo;
};

// The module's registration, or null when no CFFGLPluginInfo exists.
const CFFGLPluginInfo* GetRegisteredPluginInfo();
