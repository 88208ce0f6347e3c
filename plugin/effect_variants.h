// Effect shaders built for the stages a program uses, kept per GL context beside the general
// effect shader. A variant is drawn only once it is built and only for frames whose own stage
// set it contains; every other frame is drawn with the general shader, which gives the same
// pixels.
//
// A build must never hold up a frame of a live host. Where the driver compiles in the
// background (GL_KHR_parallel_shader_compile or GL_ARB_parallel_shader_compile), a build is
// started and then polled once a frame until it is done. Without it every compile would run
// inside the host's frame, so the plug-in builds no variants at all and draws the general
// shader. A driver that names the extension but builds on the calling thread all the same is
// found out when the context's shaders are set up (one probe build then) and treated as one
// without it. An offline renderer, where a frame may wait, can ask for builds that finish at
// once.
#pragma once

#include <cstdint>
#include <vector>

#include "ffgl/gl.h"
#include "render/stage_set.h"

namespace knt {

// Where the effect shader's uniforms are in one of its builds.
struct EffectLocations {
  GLint U = -1, Flags = -1, EdgeMode = -1, InputTexture = -1, LowTexture = -1, HistoryTexture = -1;
};

// Whether the current context's driver names the GL extension `name`.
bool hasGlExtension(const char* name);

// The locations in a linked build of the effect shader.
EffectLocations effectLocations(GLuint program);

// How a context builds variants.
enum class VariantBuilds : uint8_t {
  Never,     // the driver compiles on the calling thread: only the general shader is drawn
  Parallel,  // started in the background and polled
  Blocking,  // built on the spot (offline rendering)
};

// Who decides how variants are built, process-wide, for contexts set up from then on.
enum class VariantPolicy : uint8_t {
  Driver,    // Parallel where the driver compiles in the background, else Never (the default)
  Blocking,  // for offline renderers, whose frames may wait
  Never,     // the general shader only, to compare with
  Offered,   // Parallel wherever the driver names the extension, without the probe: to measure
             // what trusting it costs
};
void setVariantPolicy(VariantPolicy policy);
// The way variants are built in the current context under the policy (Driver makes one probe
// build to find out).
VariantBuilds variantBuildsHere();

// At most this many variants live per context; the least recently drawn one makes room.
constexpr size_t MAX_EFFECT_VARIANTS = 8;

class EffectVariants {
 public:
  struct Chosen {
    GLuint program = 0;  // 0: draw the general shader
    const EffectLocations* locations = nullptr;
  };

  explicit EffectVariants(VariantBuilds builds = VariantBuilds::Never) : builds(builds) {}

  // The build to draw a frame needing `need` with, where `wanted` (which contains `need`) is
  // the set the program is expected to use: the variant for `wanted` once it is built (it is
  // started here if it is not under way), else any built variant that contains `need`, else
  // none. Never waits for a compile unless the builds are Blocking.
  Chosen choose(const StageSet& wanted, const StageSet& need);
  // Whether this context builds variants at all; when it does not, every frame is drawn with
  // the general shader and what a program uses need not be worked out.
  bool buildsAny() const { return builds != VariantBuilds::Never; }
  // Deletes every variant (their context must be current).
  void release();

  // For tests and benchmarks: variants built and drawable / under way.
  size_t readyCount() const;
  size_t pendingCount() const;

 private:
  struct Variant {
    StageSet set;
    GLuint program = 0;
    enum class Status : uint8_t { Pending, Ready, Failed } status = Status::Pending;
    uint64_t lastUse = 0;
    EffectLocations locations;
  };

  Variant* find(const StageSet& set);
  Variant& start(const StageSet& set);
  // Moves a pending variant on when its build has finished (or, for Blocking builds, waits).
  void poll(Variant& variant);
  Chosen use(Variant& variant);

  VariantBuilds builds;
  std::vector<Variant> variants;
  uint64_t clock = 0;
};

}  // namespace knt
