/*
 * Records per parameter index what the host is taken to hold, under one mutex: hold sets known and
 * the value or text, forget clears known, and holds matches only a known entry.
 */
#include "ffgl/host_values.h"

HostValues::Held& HostValues::entry(uint32_t index) {
  // Index 7 in an empty table grows it to eight entries, and the new ones start unknown.
  if (index >= held.size()) held.resize(size_t(index) + 1);
  return held[index];
}

bool HostValues::holds(uint32_t index, float value) {
  std::lock_guard<std::mutex> lock(mutex);
  // A NaN never equals itself, so it is never taken as a repeat.
  return index < held.size() && held[index].known && held[index].value == value;
}

bool HostValues::holds(uint32_t index, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex);
  return index < held.size() && held[index].known && held[index].text == text;
}

void HostValues::hold(uint32_t index, float value) {
  std::lock_guard<std::mutex> lock(mutex);
  Held& h = entry(index);
  h.known = true;
  h.value = value;
}

void HostValues::hold(uint32_t index, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex);
  Held& h = entry(index);
  h.known = true;
  h.text = text;
}

void HostValues::forget(uint32_t index) {
  std::lock_guard<std::mutex> lock(mutex);
  if (index < held.size()) held[index].known = false;
}
