// The shader sets of the effect, one per GL context: the instances that draw in a context
// share the set the first of them built, and the last one to leave deletes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ffgl/gl.h"
#include "ffgl/shader.h"
#include "plugin/effect_variants.h"

namespace knt {

struct Programs {
  void* context = nullptr;  // context the shaders were built in; null when none was current
  int32_t refs = 0;         // instances using the record
  FFGLShader mainShader;    // vertex + effect
  FFGLShader lowShader;     // vertex + 3x3 box filter
  FFGLShader passShader;    // vertex + pass-through
  bool mainOk = false;      // effect and box shaders built and `U` found
  EffectVariants variants;  // the effect built for fewer stages (render thread only)

  EffectLocations effectLoc;
  struct {
    GLint InputTexture = -1, MaxUV = -1, Step = -1;
  } boxLoc;
  struct {
    GLint InputTexture = -1, MaxUV = -1;
  } passLoc;
};

// The shader set of the current context for one more instance: a listed set whose shaders
// still work here, or a new one (listed only when a context is current, otherwise it serves
// this instance alone). A set whose effect or box shader fails draws pass-through only, and
// says so in the host's log. Null, after logging, when not even the pass-through shader builds.
Programs* attachShaderSet();
// One instance less for `set`; the last one deletes it, with its shaders when it was built in
// the current context or without one (another context's shaders are left alone).
void detachShaderSet(Programs* set);

// For tests: builds shader sets with this effect fragment source instead of the real one
// (null restores the real one), and the reference counts of the listed shader sets.
void setEffectSourceForTesting(const char* fragmentSource);
std::vector<int32_t> sharedShaderSetRefs();

}  // namespace knt
