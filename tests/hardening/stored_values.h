// What each Kinetra float parameter may hold once stored, whatever the host sent.
#pragma once

#include <cmath>
#include <cstdint>

#include "plugin/Kinetra.h"

namespace knt {

// True when `v` is a value parameter `index` can hold after any set (0 for indexes that do
// not exist or are text).
inline bool storedValueOk(uint32_t index, float v) {
  auto whole = [v](float hi) { return v >= 0 && v <= hi && v == std::round(v); };
  switch (index) {
    case PARAM_PRESET: return v == 0;
    case PARAM_INTENSITY: return v >= 0 && v <= 200;
    case PARAM_SPEED: return whole(4);
    case PARAM_SYNC: return whole(1);
    case PARAM_MANUAL_BPM: return v >= 20 && v <= 400;
    case PARAM_BEAT_OFFSET: return v >= -4 && v <= 4;
    case PARAM_SMOOTH:
    case PARAM_MIX: return v >= 0 && v <= 1;
    case PARAM_EDGES: return whole(4);
    case PARAM_RESTART: return std::isfinite(v);
    case PARAM_FREEZE: return v == 0 || v == 1;
    case PARAM_QUALITY:
    case PARAM_LANGUAGE: return whole(2);
    default: return v == 0;
  }
}

}  // namespace knt
