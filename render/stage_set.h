// Which parts of the effect shader a frame, or a whole program, needs: the stage bits of
// `Flags` and the layer bits of the parts that run by their amount (render/uniform_layout.h).
// A shader built with a StageSet as its masks draws every frame whose own set it contains
// exactly as the general shader does, and costs less the fewer parts it holds.
#pragma once

#include <cstdint>
#include <string>

#include "motion/program.h"
#include "render/uniforms.h"

namespace knt {

struct StageSet {
  int32_t stages = 0;  // F_ bits
  int32_t layers = 0;  // L_ bits

  bool contains(const StageSet& other) const {
    return (other.stages & ~stages) == 0 && (other.layers & ~layers) == 0;
  }
  StageSet& operator|=(const StageSet& other) {
    stages |= other.stages;
    layers |= other.layers;
    return *this;
  }
  bool operator==(const StageSet& other) const { return stages == other.stages && layers == other.layers; }
  bool operator!=(const StageSet& other) const { return !(*this == other); }
};

// The parts of the effect shader a draw with `uniforms` runs.
StageSet stagesUsed(const Uniforms& uniforms);

// At most this many instants of a cycle are evaluated for its stage set.
constexpr int MAX_STAGE_INSTANTS = 4096;

// The parts `program` uses over one pass of its cycle at `bpm`, with the host's "Intensity"
// (as a multiplier, 1 = 100 %) and "Mix" values: the union of stagesUsed at every sixteenth
// of a beat, divided by the rate of its fastest op (at most MAX_STAGE_INSTANTS instants). What
// only frames between those instants reach is left to the caller, who checks every frame's
// own set against the build it draws with.
StageSet programStages(const Program& program, double bpm, float intensity, float mix);

// The effect shader's fragment source built for `set`: the general source with the set as
// its STAGE_MASK and LAYER_MASK.
std::string effectVariantSource(const StageSet& set);

}  // namespace knt
