#include "render/shader_sources.h"

#include "render/uniform_layout.h"
#include "shader_text.h"  // generated: the text of render/shaders/*.glsl as string literals

namespace knt {

// Every shader is written once, in the common ground of GLSL 4.10 core and GLSL ES 3.00: the
// browser build (WebGL 2) compiles the same text as GLSL ES 3.00, whose version line must be
// followed by default precisions (the fragment stage has none for float, and integers and
// samplers are kept at the precision desktop GL always has).
#if defined(__EMSCRIPTEN__)
#define KNT_GLSL_VERSION \
  "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
#else
#define KNT_GLSL_VERSION "#version 410 core\n"
#endif

const char SHADER_VERTEX[] = KNT_GLSL_VERSION KNT_VERTEX_GLSL;

// The slot names and stage bits come first; "#line 1" then numbers the lines of compiler
// messages as in effect.glsl.
#define KNT_EFFECT_BODY KNT_GLSL_UNIFORM_LAYOUT "#line 1\n" KNT_EFFECT_GLSL
const char SHADER_EFFECT[] = KNT_GLSL_VERSION KNT_EFFECT_BODY;
const char SHADER_GLSL_VERSION[] = KNT_GLSL_VERSION;
const char SHADER_EFFECT_BODY[] = KNT_EFFECT_BODY;

const char SHADER_BOX[] = KNT_GLSL_VERSION KNT_BOX_GLSL;
const char SHADER_PASS[] = KNT_GLSL_VERSION KNT_PASS_GLSL;

}  // namespace knt
