// What a host holds for each parameter of one instance, as far as the plug-in can tell: the
// value it last sent, or the plug-in's own value once the host collected a value event for the
// parameter (a host re-reads such a value). Simple hosts push every value on every frame; a
// value equal to the one the host holds is a repeat, not a change, and must not undo a newer
// change the plug-in made itself (a preset that replaced the text the host keeps sending).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class HostValues {
 public:
  // True when the host is known to hold `value` (or `text`) for parameter index already.
  // Thread-safe, like every member.
  bool holds(uint32_t index, float value);
  bool holds(uint32_t index, const std::string& text);
  // The host now holds `value` (or `text`) for parameter index.
  void hold(uint32_t index, float value);
  void hold(uint32_t index, const std::string& text);
  // What the host holds for parameter index is unknown: the next value it sends is taken.
  void forget(uint32_t index);

 private:
  struct Held {
    bool known = false;
    float value = 0.0f;
    std::string text;
  };
  Held& entry(uint32_t index);  // grows the table; call with mutex held

  std::mutex mutex;
  std::vector<Held> held;
};
