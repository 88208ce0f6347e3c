// GL objects shared by the instances that draw in one GL context: the three shader programs,
// built once per context and reference-counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "ffgl/gl.h"
#include "ffgl/shader.h"

namespace knt {

struct Programs {
  void* context = nullptr;  // context the shaders were built in; null when none was current
  int32_t refs = 0;         // instances using the record
  FFGLShader mainShader;    // vertex + effect
  FFGLShader lowShader;     // vertex + 3x3 box filter
  FFGLShader passShader;    // vertex + pass-through
  bool mainOk = false;      // effect and box shaders built and `U` found

  struct {
    GLint U = -1, Flags = -1, EdgeMode = -1, InputTexture = -1, LowTexture = -1;
  } effectLoc;
  struct {
    GLint InputTexture = -1, MaxUV = -1, Step = -1;
  } boxLoc;
  struct {
    GLint InputTexture = -1, MaxUV = -1;
  } passLoc;
};

// Shader sets per context, guarded by g_progMx. Records made while no context was current
// are not listed: they serve only their own instance.
extern std::vector<Programs*> g_programs;
extern std::mutex g_progMx;

// The host's framebuffer bindings and viewport as found at the start of a frame; every pass
// that binds something else puts them back.
struct HostTarget {
  GLint drawFramebuffer = 0;
  GLint readFramebuffer = 0;
  GLint viewport[4] = {0, 0, 0, 0};

  static HostTarget current();
  void restore() const;
};

// Size of the low-resolution copy for an input of width x height: about half the input,
// keeping its aspect, no side above 512 and none below 8.
void lowCopySize(int32_t width, int32_t height, int32_t& lowWidth, int32_t& lowHeight);

// For tests: builds shader sets with this effect fragment source instead of the real one
// (null restores the real one), and the number of listed shader sets.
void setEffectSourceForTesting(const char* fragmentSource);
size_t sharedShaderSetCount();

}  // namespace knt
