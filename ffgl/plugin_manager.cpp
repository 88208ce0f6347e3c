/*
 * Stores each parameter's declaration in a vector indexed by parameter number, beside a vector of
 * pending event flags that a mutex guards. Every declaration goes through declare, which only
 * appends at the next index or overwrites an existing entry, so indices stay dense. Later setters
 * look the entry up with FindParamInfo and reject an out-of-range index. Events raised for a
 * parameter are OR-ed into its slot until GetParamEvents copies and clears them.
 */
#include "ffgl/plugin_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

const FFGLParamInfo* CFFGLPluginManager::GetParamInfo(uint32_t index) const {
  return index < params.size() ? &params[index] : nullptr;
}

FFGLParamInfo* CFFGLPluginManager::FindParamInfo(uint32_t index) {
  return index < params.size() ? &params[index] : nullptr;
}

bool CFFGLPluginManager::declare(uint32_t index, FFGLParamInfo info) {
  // An index past the end would leave a gap, so it is refused: with 3 parameters, index 3 appends
  // and index 4 returns false.
  if (index > params.size()) return false;
  if (index == params.size()) {
    params.push_back(std::move(info));
    // pendingEvents grows only here, under the mutex, so the event methods see one slot per
    // declared parameter; redeclaring an existing index leaves its pending flags as they were.
    std::lock_guard<std::mutex> lock(eventMutex);
    pendingEvents.resize(params.size(), 0);
  } else {
    params[index] = std::move(info);
  }
  return true;
}

bool CFFGLPluginManager::SetParamInfo(uint32_t index, const char* name, uint32_t type,
                                      float defaultValue) {
  FFGLParamInfo info;
  info.name = name ? name : "";
  info.type = type;
  // A NaN or infinity becomes 0 before any clamp, so the stored default is always finite; a
  // standard parameter's 1.5 is then stored as 1 and -0.2 as 0.
  if (!std::isfinite(defaultValue)) defaultValue = 0.0f;
  if (type == FF_TYPE_STANDARD) defaultValue = std::min(1.0f, std::max(0.0f, defaultValue));
  info.defaultValue = defaultValue;
  return declare(index, std::move(info));
}

bool CFFGLPluginManager::SetTextParamInfo(uint32_t index, const char* name,
                                          const char* defaultText, size_t textLimit) {
  FFGLParamInfo info;
  info.name = name ? name : "";
  info.type = FF_TYPE_TEXT;
  info.defaultText = defaultText ? defaultText : "";
  info.textLimit = textLimit;
  return declare(index, std::move(info));
}

bool CFFGLPluginManager::SetOptionParamInfo(uint32_t index, const char* name,
                                            uint32_t elementCount, float defaultValue) {
  FFGLParamInfo info;
  info.name = name ? name : "";
  info.type = FF_TYPE_OPTION;
  info.defaultValue = std::isfinite(defaultValue) ? defaultValue : 0.0f;
  // Each element starts unnamed with its own index as its value, so an elementCount of 3 gives
  // values 0, 1 and 2.
  info.elements.resize(elementCount);
  for (uint32_t i = 0; i < elementCount; ++i) info.elements[i].value = float(i);
  return declare(index, std::move(info));
}

bool CFFGLPluginManager::SetParamElementInfo(uint32_t index, uint32_t element,
                                             const char* name, float value) {
  FFGLParamInfo* info = FindParamInfo(index);
  // element may equal the current count, which appends one element; anything beyond is refused so
  // the element list has no gaps.
  if (info == nullptr || info->type != FF_TYPE_OPTION || element > info->elements.size())
    return false;
  if (element == info->elements.size()) info->elements.emplace_back();
  info->elements[element].name = name ? name : "";
  info->elements[element].value = std::isfinite(value) ? value : 0.0f;
  return true;
}

bool CFFGLPluginManager::SetParamRange(uint32_t index, float min, float max) {
  FFGLParamInfo* info = FindParamInfo(index);
  // A range with min equal to max is accepted; a refused range leaves the stored one unchanged.
  if (info == nullptr || !std::isfinite(min) || !std::isfinite(max) || min > max) return false;
  info->rangeMin = min;
  info->rangeMax = max;
  return true;
}

bool CFFGLPluginManager::SetParamVisibility(uint32_t index, bool visible) {
  FFGLParamInfo* info = FindParamInfo(index);
  if (info == nullptr) return false;
  // An event is raised only on a real change, so setting the same visibility again leaves nothing
  // pending.
  if (info->visible != visible) {
    info->visible = visible;
    RaiseParamEvent(index, FF_EVENT_FLAG_VISIBILITY);
  }
  return true;
}

void CFFGLPluginManager::RaiseParamEvent(uint32_t index, uint64_t flags) {
  std::lock_guard<std::mutex> lock(eventMutex);
  // Flags are OR-ed, so a flag raised twice before the host collects it is still one bit, not a
  // count.
  if (index < pendingEvents.size()) pendingEvents[index] |= flags;
}

uint64_t CFFGLPluginManager::GetPendingParamEvents(uint32_t index) const {
  std::lock_guard<std::mutex> lock(eventMutex);
  return index < pendingEvents.size() ? pendingEvents[index] : 0;
}

FFResult CFFGLPluginManager::GetParamEvents(ParamEventsQueryStruct& query) {
  std::lock_guard<std::mutex> lock(eventMutex);
  uint32_t count = 0;
  // A null events pointer is a count-only query that clears nothing, so a later call with a buffer
  // still finds the same parameters.
  if (query.events == nullptr) {
    for (uint64_t flags : pendingEvents) count += flags != 0;
  } else {
    // Stops when the caller's buffer is full, and parameters not reached keep their flags: with
    // flags on parameters 1, 4 and 7 and numEvents 2, entries 1 and 4 are written and 7 stays
    // pending.
    for (uint32_t i = 0; i < pendingEvents.size() && count < query.numEvents; ++i) {
      if (pendingEvents[i] == 0) continue;
      query.events[count].ParameterNumber = i;
      query.events[count].eventFlags = pendingEvents[i];
      pendingEvents[i] = 0;
      ++count;
    }
  }
  query.numEvents = count;
  return FF_SUCCESS;
}
