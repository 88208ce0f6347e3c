#include "plugin/effect_variants.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "ffgl/log.h"
#include "render/shader_sources.h"

namespace knt {

namespace {

std::atomic<VariantPolicy> g_policy{VariantPolicy::Driver};

}  // namespace

bool hasGlExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (extension && std::strcmp(extension, name) == 0) return true;
  }
  return false;
}

namespace {

GLuint compiledStage(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  if (shader == 0) return 0;
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// Starts building the effect for `fragmentSource`: compile and link are issued, and the program
// returned at once (0 when GL made none). Where the driver compiles in the background, the
// build goes on after this returns.
GLuint startBuild(const std::string& fragmentSource) {
  const GLuint vertex = compiledStage(GL_VERTEX_SHADER, SHADER_VERTEX);
  const GLuint fragment = compiledStage(GL_FRAGMENT_SHADER, fragmentSource.c_str());
  const GLuint program = vertex && fragment ? glCreateProgram() : 0;
  if (program) {
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "vPosition");
    glBindAttribLocation(program, 1, "vUV");
    glLinkProgram(program);
  }
  // Attached shaders live on with the program; they go when it is deleted.
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  return program;
}

// Some drivers name the extension and still build on the calling thread (Mesa's llvmpipe
// does). A build of a source no cache can hold, finished by the time glLinkProgram returns,
// shows that: such a context builds no variants, so that no frame pays for one.
bool buildsInTheBackground() {
  static std::atomic<uint64_t> probes{0};
  const std::string unseen = effectVariantSource(StageSet{}) + "// probe " + std::to_string(uintptr_t(&probes)) +
                             " " + std::to_string(++probes) + "\n";
  const GLuint program = startBuild(unseen);
  if (program == 0) return false;
  GLint done = GL_TRUE;
  glGetProgramiv(program, GL_COMPLETION_STATUS_KHR, &done);
  glDeleteProgram(program);
  return done != GL_TRUE;
}

}  // namespace

void setVariantPolicy(VariantPolicy policy) { g_policy = policy; }

VariantBuilds variantBuildsHere() {
  switch (g_policy.load()) {
    case VariantPolicy::Blocking: return VariantBuilds::Blocking;
    case VariantPolicy::Never: return VariantBuilds::Never;
    case VariantPolicy::Driver:
    case VariantPolicy::Offered: break;
  }
  const bool offered =
      hasGlExtension("GL_KHR_parallel_shader_compile") || hasGlExtension("GL_ARB_parallel_shader_compile");
  // The probe asks for the completion status, which a context without the extension refuses.
  if (!offered) return VariantBuilds::Never;
  const bool trusted = g_policy.load() == VariantPolicy::Offered || buildsInTheBackground();
  return trusted ? VariantBuilds::Parallel : VariantBuilds::Never;
}

EffectLocations effectLocations(GLuint program) {
  EffectLocations at;
  at.U = glGetUniformLocation(program, "U");
  at.Flags = glGetUniformLocation(program, "Flags");
  at.EdgeMode = glGetUniformLocation(program, "EdgeMode");
  at.InputTexture = glGetUniformLocation(program, "InputTexture");
  at.LowTexture = glGetUniformLocation(program, "LowTexture");
  at.HistoryTexture = glGetUniformLocation(program, "HistoryTexture");
  return at;
}

EffectVariants::Chosen EffectVariants::choose(const StageSet& wanted, const StageSet& need) {
  if (builds == VariantBuilds::Never) return Chosen{};
  Variant* variant = find(wanted);
  if (!variant) variant = &start(wanted);
  poll(*variant);
  if (variant->status == Variant::Status::Ready) return use(*variant);
  // Until it is built, another variant may hold what this frame needs.
  for (Variant& other : variants)
    if (other.status == Variant::Status::Ready && other.set.contains(need)) return use(other);
  return Chosen{};
}

EffectVariants::Variant* EffectVariants::find(const StageSet& set) {
  for (Variant& variant : variants)
    if (variant.set == set) return &variant;
  return nullptr;
}

EffectVariants::Variant& EffectVariants::start(const StageSet& set) {
  if (variants.size() >= MAX_EFFECT_VARIANTS) {
    auto oldest = std::min_element(variants.begin(), variants.end(),
                                   [](const Variant& a, const Variant& b) { return a.lastUse < b.lastUse; });
    glDeleteProgram(oldest->program);
    variants.erase(oldest);
  }
  variants.reserve(MAX_EFFECT_VARIANTS);
  variants.push_back(Variant());
  Variant& variant = variants.back();
  variant.set = set;
  variant.lastUse = ++clock;
  variant.program = startBuild(effectVariantSource(set));
  if (!variant.program) variant.status = Variant::Status::Failed;
  return variant;
}

void EffectVariants::poll(Variant& variant) {
  if (variant.status != Variant::Status::Pending) return;
  GLint status = GL_FALSE;
  if (builds == VariantBuilds::Parallel) {
    glGetProgramiv(variant.program, GL_COMPLETION_STATUS_KHR, &status);
    if (status != GL_TRUE) return;
  }
  glGetProgramiv(variant.program, GL_LINK_STATUS, &status);
  variant.locations = effectLocations(variant.program);
  if (status == GL_TRUE && variant.locations.U >= 0) {
    variant.status = Variant::Status::Ready;
    return;
  }
  LogToHost("Kinetra: a specialised effect shader failed to build - drawing the general one");
  glDeleteProgram(variant.program);
  variant.program = 0;
  variant.status = Variant::Status::Failed;
}

EffectVariants::Chosen EffectVariants::use(Variant& variant) {
  variant.lastUse = ++clock;
  return Chosen{variant.program, &variant.locations};
}

void EffectVariants::release() {
  for (Variant& variant : variants)
    if (variant.program) glDeleteProgram(variant.program);
  variants.clear();
}

size_t EffectVariants::readyCount() const {
  return size_t(std::count_if(variants.begin(), variants.end(),
                              [](const Variant& v) { return v.status == Variant::Status::Ready; }));
}

size_t EffectVariants::pendingCount() const {
  return size_t(std::count_if(variants.begin(), variants.end(),
                              [](const Variant& v) { return v.status == Variant::Status::Pending; }));
}

}  // namespace knt
