#include "plugin/shader_registry.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "ffgl/gl_context.h"
#include "ffgl/log.h"
#include "render/shader_sources.h"

namespace knt {

namespace {

// The listed shader sets, and the mutex that guards the list and every set's `refs`. Sets are
// built with it held, so that two instances starting in one context build their set once.
std::vector<Programs*> g_programs;
std::mutex g_progMx;

std::atomic<const char*> g_effectSourceOverride{nullptr};

const char* effectSource() {
  const char* source = g_effectSourceOverride.load();
  return source ? source : SHADER_EFFECT;
}

// The program of a listed record still works in this context: it exists, is linked, and
// (for a full set) still has the `U` uniform where it was found.
bool stillAlive(const Programs& p) {
  const GLuint program = p.mainOk ? p.mainShader.GetGLID() : p.passShader.GetGLID();
  if (program == 0 || glIsProgram(program) != GL_TRUE) return false;
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) return false;
  return !p.mainOk || glGetUniformLocation(program, "U") == p.effectLoc.U;
}

void releaseShaders(Programs& p) {
  p.mainShader.FreeGLResources();
  p.lowShader.FreeGLResources();
  p.passShader.FreeGLResources();
  p.variants.release();
}

Programs* findListed(void* context) {
  if (!context) return nullptr;
  for (Programs* p : g_programs)
    if (p->context == context && stillAlive(*p)) return p;
  return nullptr;
}

// The effect and box shaders of a set whose pass-through shader is built; without them (or
// without `U`) the set draws pass-through only.
void buildEffect(Programs& p) {
  p.mainOk = p.mainShader.Compile(SHADER_VERTEX, effectSource()) && p.lowShader.Compile(SHADER_VERTEX, SHADER_BOX);
  if (p.mainOk) {
    p.effectLoc = effectLocations(p.mainShader.GetGLID());
    p.boxLoc.InputTexture = p.lowShader.FindUniform("InputTexture");
    p.boxLoc.MaxUV = p.lowShader.FindUniform("MaxUV");
    p.boxLoc.Step = p.lowShader.FindUniform("Step");
    if (p.effectLoc.U < 0) p.mainOk = false;
  }
  if (!p.mainOk) {
    LogToHost("Kinetra: main shader failed to compile - running as pass-through");
    p.mainShader.FreeGLResources();
    p.lowShader.FreeGLResources();
  }
}

// A new set for `context`: the pass-through first, since without it nothing can be drawn.
Programs* build(void* context) {
  Programs* p = new Programs();
  p->context = context;
  if (!p->passShader.Compile(SHADER_VERTEX, SHADER_PASS)) {
    LogToHost("Kinetra: GL init failed (pass shader)");
    releaseShaders(*p);
    delete p;
    return nullptr;
  }
  p->passLoc.InputTexture = p->passShader.FindUniform("InputTexture");
  p->passLoc.MaxUV = p->passShader.FindUniform("MaxUV");
  buildEffect(*p);
  if (p->mainOk && effectSource() == SHADER_EFFECT) p->variants = EffectVariants(variantBuildsHere());
  return p;
}

}  // namespace

Programs* attachShaderSet() {
  void* context = ffglCurrentContext();
  std::lock_guard<std::mutex> lock(g_progMx);
  if (Programs* listed = findListed(context)) {
    ++listed->refs;
    return listed;
  }
  Programs* made = build(context);
  if (!made) return nullptr;
  made->refs = 1;
  if (context) g_programs.push_back(made);
  return made;
}

void detachShaderSet(Programs* set) {
  if (!set) return;
  std::lock_guard<std::mutex> lock(g_progMx);
  if (--set->refs > 0) return;
  g_programs.erase(std::remove(g_programs.begin(), g_programs.end(), set), g_programs.end());
  // Shaders of another context are left alone: deleting them here would hit this one.
  if (!set->context || set->context == ffglCurrentContext()) releaseShaders(*set);
  delete set;
}

void setEffectSourceForTesting(const char* fragmentSource) { g_effectSourceOverride = fragmentSource; }

std::vector<int32_t> sharedShaderSetRefs() {
  std::lock_guard<std::mutex> lock(g_progMx);
  std::vector<int32_t> refs;
  for (const Programs* p : g_programs) refs.push_back(p->refs);
  return refs;
}

}  // namespace knt
