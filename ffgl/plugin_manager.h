// The parameter registry of a plug-in instance: what each parameter is (name, type, default,
// range, option elements, visibility), the number of inputs, and the parameter events
// raised since the host last collected them. A plug-in declares its parameters in index order
// from its constructor; the host reads them back through plugMain.
#pragma once

#include "ffgl/ffgl_abi.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// One element of an option parameter: the text the host shows and the value it sends.
struct FFGLParamElement {
  std::string name;
  float value = 0.0f;
};

// Bytes of a text the host sends that are read unless a parameter says otherwise.
constexpr size_t FFGL_TEXT_LIMIT = 65536;

// One registered parameter. Values cross the interface in the parameter's own range.
struct FFGLParamInfo {
  std::string name;
  uint32_t type = FF_TYPE_STANDARD;
  float defaultValue = 0.0f;               // every type but text
  std::string defaultText;                 // FF_TYPE_TEXT and FF_TYPE_FILE
  size_t textLimit = FFGL_TEXT_LIMIT;      // bytes of a host's text that are read; the rest is not
  float rangeMin = 0.0f;                   // GET_RANGE answers; 0..1 unless set
  float rangeMax = 1.0f;
  std::vector<FFGLParamElement> elements;  // FF_TYPE_OPTION
  bool visible = true;

  // Text and file parameters carry C strings across plugMain; every other type a float.
  bool isText() const { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }
};

class CFFGLPluginManager {
 public:
  CFFGLPluginManager(const CFFGLPluginManager&) = delete;
  CFFGLPluginManager& operator=(const CFFGLPluginManager&) = delete;

  uint32_t GetNumParams() const { return uint32_t(params.size()); }
  // The entry of parameter index, or null when index is out of range.
  const FFGLParamInfo* GetParamInfo(uint32_t index) const;
  uint32_t GetMinInputs() const { return minInputs; }
  uint32_t GetMaxInputs() const { return maxInputs; }

  // Pending event flags of parameter index (0 when none or out of range).
  uint64_t GetPendingParamEvents(uint32_t index) const;
  // GET_PARAMETER_EVENTS. With query.events null: sets numEvents to the number of parameters
  // with pending flags. Otherwise writes up to numEvents entries in parameter order, clears
  // the flags it wrote and sets numEvents to the number written. Always FF_SUCCESS.
  FFResult GetParamEvents(ParamEventsQueryStruct& query);

 protected:
  CFFGLPluginManager() = default;
  ~CFFGLPluginManager() = default;

  void SetMinInputs(uint32_t count) { minInputs = count; }
  void SetMaxInputs(uint32_t count) { maxInputs = count; }

  // Declares parameter index (the next free index, or an existing one to redeclare it) of
  // any type (a text or file parameter declared here defaults to ""). A standard parameter's default is clamped into 0..1, as hosts expect
  // of a declaration; write the true default through FindParamInfo after SetParamRange.
  // A non-finite default is stored as 0. False when index would leave a gap.
  bool SetParamInfo(uint32_t index, const char* name, uint32_t type, float defaultValue);
  // Declares a text parameter with its default text (null counts as ""). Of a text the host
  // sends, at most textLimit bytes are read and handed to SetTextParameter.
  bool SetTextParamInfo(uint32_t index, const char* name, const char* defaultText,
                        size_t textLimit = FFGL_TEXT_LIMIT);
  // Declares an option parameter with elementCount elements, element i named "" with value
  // i until SetParamElementInfo names it. The default is the value of the chosen element.
  bool SetOptionParamInfo(uint32_t index, const char* name, uint32_t elementCount,
                          float defaultValue);
  // Names element `element` of option parameter index and gives it its value; element may
  // also be the next free element, which appends one. False for a bad index or a non-option.
  bool SetParamElementInfo(uint32_t index, uint32_t element, const char* name, float value);
  // The range GET_RANGE reports. False for a bad index or a non-finite or reversed range.
  bool SetParamRange(uint32_t index, float min, float max);
  // The mutable entry of parameter index (null when out of range), for fix-ups such as
  // writing a standard parameter's true default after its declaration.
  FFGLParamInfo* FindParamInfo(uint32_t index);
  // Shows or hides a parameter; a change raises FF_EVENT_FLAG_VISIBILITY.
  bool SetParamVisibility(uint32_t index, bool visible);

  // Adds flags (FF_EVENT_FLAG_*) to the pending events of parameter index; the host
  // collects them with GET_PARAMETER_EVENTS. Ignored for an out-of-range index. Thread-safe.
  void RaiseParamEvent(uint32_t index, uint64_t flags);

 private:
  bool declare(uint32_t index, FFGLParamInfo info);

  std::vector<FFGLParamInfo> params;
  uint32_t minInputs = 0;
  uint32_t maxInputs = 0;

  mutable std::mutex eventMutex;       // guards pendingEvents
  std::vector<uint64_t> pendingEvents;  // one entry per parameter
};
