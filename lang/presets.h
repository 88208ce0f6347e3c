// Ready-made prompts offered by the plug-in's "Preset" selector.
#pragma once

#include <vector>

namespace knt {

struct Preset {
  const char* name;    // label shown in the selector (ASCII English)
  const char* prompt;  // prompt text (UTF-8)
};

// The 33 presets in selector order. Built once (thread-safe), never changed.
const std::vector<Preset>& presets();

}  // namespace knt
