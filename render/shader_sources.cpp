#include "render/shader_sources.h"

#include "render/uniform_layout.h"
#include "shader_text.h"  // generated: the text of render/shaders/*.glsl as string literals

namespace knt {

#define KNT_GLSL_VERSION "#version 410 core\n"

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
