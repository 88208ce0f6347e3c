// The renderer's GLSL sources, embedded into the binary at build time from
// render/shaders/*.glsl behind the line "#version 410 core" (in the browser build "#version
// 300 es" and default precisions; the effect also behind the uniform layout of
// render/uniform_layout.h). Each is a nul-terminated string ready for
// glShaderSource.
#pragma once

namespace knt {

extern const char SHADER_VERTEX[];  // shared vertex stage: full-screen quad, passes uv on
extern const char SHADER_EFFECT[];  // the effect, driven by U, Flags and EdgeMode
// The effect in two pieces, for builds that put lines of their own after the version line:
// SHADER_EFFECT is SHADER_GLSL_VERSION followed by SHADER_EFFECT_BODY.
extern const char SHADER_GLSL_VERSION[];
extern const char SHADER_EFFECT_BODY[];
extern const char SHADER_BOX[];     // 3x3 box filter: low-resolution copy and input probe
extern const char SHADER_PASS[];    // pass-through of the used part of the input

}  // namespace knt
