// GL resources of an instance: the shader set it shares with the other instances of its
// context, its quad and sampler, the mipmapped low-resolution copy of the input, the input
// probe, and the three draws of a frame.
#include "plugin/gl_resources.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "ffgl/gl_context.h"
#include "ffgl/log.h"
#include "ffgl/scoped_shader_binding.h"
#include "plugin/Kinetra.h"
#include "render/shader_sources.h"

namespace knt {

// Owns each listed record: DeInitGL erases it from the list and deletes it when its last user
// releases it.
std::vector<Programs*> g_programs;
std::mutex g_progMx;

namespace {

// Null selects the built-in SHADER_EFFECT. The override is read only when a new shader set is
// built in InitGL, so changing it does not touch sets already built.
std::atomic<const char*> g_effectSourceOverride{nullptr};

const char* effectSource() {
  const char* source = g_effectSourceOverride.load();
  return source ? source : SHADER_EFFECT;
}

// The program of a listed record still works in this context: it exists, is linked, and
// (for a full set) still has the `U` uniform where it was found.
bool stillAlive(const Programs& p) {
  // A pass-through-only record (mainOk false) has no main program left, so its pass program is the
  // one checked.
  const GLuint program = p.mainOk ? p.mainShader.GetGLID() : p.passShader.GetGLID();
  // A zero name means no program was built; glIsProgram rejects a name this context does not know
  // as a program.
  if (program == 0 || glIsProgram(program) != GL_TRUE) return false;
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) return false;
  return !p.mainOk || glGetUniformLocation(program, "U") == p.effectLoc.U;
}

// Frees the programs of all three shaders of the record; deleting the record itself is left to the
// caller.
void releaseShaders(Programs& p) {
  p.mainShader.FreeGLResources();
  p.lowShader.FreeGLResources();
  p.passShader.FreeGLResources();
}

// Binds the input texture (and the sampler, when there is one) on texture unit 0.
void bindInput(const FFGLTextureStruct& input, GLuint sampler) {
  // Unit 0 is selected explicitly because drawEffect leaves unit 1 active just before calling
  // this. Every InputTexture uniform is set to 0 to match.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, input.Handle);
  if (sampler) glBindSampler(0, sampler);
}

void unbindInput(GLuint sampler) {
  // The sampler is unbound first, so unit 0 falls back to the texture's own parameters.
  if (sampler) glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The alpha test of the probe: the mean alpha of the 28 border cells of the 8 x 8 read-back
// is below 128.
bool borderIsTransparent(const uint8_t* rgba) {
  // The largest possible sum is 28 × 255 = 7140, well inside an unsigned.
  unsigned sum = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (y == 0 || y == 7 || x == 0 || x == 7) sum += rgba[(y * 8 + x) * 4 + 3];
  // 3584 is 28 × 128. Example: with 14 border cells at alpha 0 and 14 at alpha 255, the sum is
  // 3570, so the border counts as transparent. With every border cell at alpha 255, the sum is
  // 7140, so it does not.
  return sum < 3584;
}

}  // namespace

// Call this before any pass binds its own framebuffer or viewport, because later passes restore
// exactly what was captured here.
HostTarget HostTarget::current() {
  HostTarget t;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &t.drawFramebuffer);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &t.readFramebuffer);
  glGetIntegerv(GL_VIEWPORT, t.viewport);
  return t;
}

void HostTarget::restore() const {
  // GL reports the bindings as GLint, so they are cast back to names for binding.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Examples: 1920 × 1080 gives 512 × round(1080 × 512 / 1920) = 512 × 288. 640 × 2000 first gives
// 320 × 1000; the height is then capped to 512 and the width recomputed as round(640 × 512 / 2000)
// = 164. A zero width or height is guarded by the std::max(…, 1) divisors.
void lowCopySize(int32_t w, int32_t h, int32_t& lw, int32_t& lh) {
  lw = w >= 1024 ? 512 : std::max(8, w / 2);
  lh = static_cast<int32_t>(std::round(static_cast<double>(h) * lw / std::max(w, 1)));
  if (lh > 512) {
    lh = 512;
    lw = std::max(8, static_cast<int32_t>(std::round(static_cast<double>(w) * 512 / std::max(h, 1))));
  } else {
    lh = std::max(8, lh);
  }
}

// Only the pointer is stored, so the string must stay alive until every shader set that should use
// it has been built.
void setEffectSourceForTesting(const char* fragmentSource) { g_effectSourceOverride = fragmentSource; }

// Counts only the records made while a context was current, since only those are listed.
size_t sharedShaderSetCount() {
  std::lock_guard<std::mutex> lock(g_progMx);
  return g_programs.size();
}

FFResult Kinetra::InitGL(const FFGLViewportStruct* viewport) {
  if (!viewport) return FF_FAIL;
  // If the quad fails, DeInitGL runs with no shader set taken yet, so it only undoes what exists.
  if (!quad.Initialise()) {
    DeInitGL();
    return FF_FAIL;
  }

  // The current context is the key for sharing; with no context current, the set built below
  // serves this instance alone.
  void* context = ffglCurrentContext();
  {
    // The lock is held across both the search and the build, so two instances initialising in one
    // context cannot each build a set: the second one finds the first one's record.
    std::lock_guard<std::mutex> lock(g_progMx);
    Programs* found = nullptr;
    if (context) {
      for (Programs* p : g_programs)
        if (p->context == context && stillAlive(*p)) {
          found = p;
          break;
        }
    }
    if (found) {
      ++found->refs;
    } else {
      // Build the set: the pass-through first, since without it nothing can be drawn.
      found = new Programs();
      found->context = context;
      Programs& p = *found;
      if (!p.passShader.Compile(SHADER_VERTEX, SHADER_PASS)) {
        LogToHost("Kinetra: GL init failed (pass shader)");
        releaseShaders(p);
        delete found;
        programs = nullptr;
        DeInitGL();  // holds no shader set, so it does not take g_progMx again
        return FF_FAIL;
      }
      p.passLoc.InputTexture = p.passShader.FindUniform("InputTexture");
      p.passLoc.MaxUV = p.passShader.FindUniform("MaxUV");

      // The && means the box shader is compiled only after the effect shader succeeds.
      p.mainOk = p.mainShader.Compile(SHADER_VERTEX, effectSource()) &&
                 p.lowShader.Compile(SHADER_VERTEX, SHADER_BOX);
      if (p.mainOk) {
        p.effectLoc.U = p.mainShader.FindUniform("U");
        p.effectLoc.Flags = p.mainShader.FindUniform("Flags");
        p.effectLoc.EdgeMode = p.mainShader.FindUniform("EdgeMode");
        p.effectLoc.InputTexture = p.mainShader.FindUniform("InputTexture");
        p.effectLoc.LowTexture = p.mainShader.FindUniform("LowTexture");
        p.boxLoc.InputTexture = p.lowShader.FindUniform("InputTexture");
        p.boxLoc.MaxUV = p.lowShader.FindUniform("MaxUV");
        p.boxLoc.Step = p.lowShader.FindUniform("Step");
        // A missing `U` counts as a failed build, because the effect's parameters all travel
        // through it and stillAlive compares against this location.
        if (p.effectLoc.U < 0) p.mainOk = false;
      }
      // The record then holds only the pass-through program, which is the one stillAlive checks
      // for such a record.
      if (!p.mainOk) {
        LogToHost("Kinetra: main shader failed to compile - running as pass-through");
        p.mainShader.FreeGLResources();
        p.lowShader.FreeGLResources();
      }
      p.refs = 1;
      // An unlisted record is reached only through this instance's `programs`, and DeInitGL
      // releases its shaders without a context check.
      if (context) g_programs.push_back(found);
    }
    programs = found;
  }

  // If no sampler is made, it stays zero, and bindInput/unbindInput skip it so the texture's own
  // parameters apply. Clamping keeps samples at the picture's edge from wrapping to the opposite
  // side.
  glGenSamplers(1, &sampler);
  if (sampler) {
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  glReady = true;
  // Reset here, not in DeInitGL, so a context loss that re-runs InitGL also restarts the time
  // step.
  clock.lastFrameWall = -1;  // the first frame after (re)initialisation has no time step
  return CFFGLPlugin::InitGL(viewport);
}

FFResult Kinetra::DeInitGL() {
  // Cleared first, so nothing takes the instance as drawable while its objects are being deleted.
  glReady = false;
  if (programs) {
    std::lock_guard<std::mutex> lock(g_progMx);
    if (--programs->refs <= 0) {
      // The erase is a no-op for an unlisted record made without a context.
      g_programs.erase(std::remove(g_programs.begin(), g_programs.end(), programs), g_programs.end());
      // Shaders of another context are left alone: deleting them here would hit this one.
      if (!programs->context || programs->context == ffglCurrentContext()) releaseShaders(*programs);
      delete programs;
    }
  }
  programs = nullptr;
  quad.Release();
  if (sampler) glDeleteSamplers(1, &sampler);
  if (lowFramebuffer) glDeleteFramebuffers(1, &lowFramebuffer);
  if (lowTexture) glDeleteTextures(1, &lowTexture);
  // Zeroing the names makes a second DeInitGL, or the one called from a failing InitGL, skip
  // objects that are already gone.
  sampler = lowFramebuffer = lowTexture = 0;
  lowWidth = lowHeight = 0;
  freeProbe();
  return FF_SUCCESS;
}

// Zeroing probeTexture makes probeInput rebuild every probe object on its next probe.
void Kinetra::freeProbe() {
  if (probeFence) glDeleteSync(probeFence);
  probeFence = nullptr;
  if (probeBuffer) glDeleteBuffers(1, &probeBuffer);
  if (probeFramebuffer) glDeleteFramebuffers(1, &probeFramebuffer);
  if (probeTexture) glDeleteTextures(1, &probeTexture);
  probeBuffer = probeFramebuffer = probeTexture = 0;
}

bool Kinetra::ensureLow(int32_t width, int32_t height) {
  int32_t lw, lh;
  lowCopySize(width, height, lw, lh);
  // Example: inputs of 1920 × 1080 and 1280 × 720 both map to 512 × 288, so switching between them
  // reuses the texture.
  if (lowTexture && lowWidth == lw && lowHeight == lh) return true;

  auto drop = [this] {
    if (lowFramebuffer) glDeleteFramebuffers(1, &lowFramebuffer);
    if (lowTexture) glDeleteTextures(1, &lowTexture);
    lowFramebuffer = lowTexture = 0;
    lowWidth = lowHeight = 0;
  };
  // The old objects are deleted before new names are generated, so no pair of them is leaked when
  // the size changes.
  drop();
  glGenTextures(1, &lowTexture);
  glGenFramebuffers(1, &lowFramebuffer);
  if (!lowTexture || !lowFramebuffer) {
    drop();
    return false;
  }

  glBindTexture(GL_TEXTURE_2D, lowTexture);
  // Allocates level 0 without data; the passes fill it later.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Allocates the whole mip chain. Without it, a texture with a mipmap minification filter is
  // incomplete.
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);

  // Binding GL_FRAMEBUFFER replaces both the draw and read bindings, so both are saved here and
  // put back after the completeness check.
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_FRAMEBUFFER, lowFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, lowTexture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));

  // On failure nothing is kept, so the next call tries again from scratch.
  if (!complete) {
    drop();
    return false;
  }
  lowWidth = lw;
  lowHeight = lh;
  return true;
}

void Kinetra::drawLowPass(const FFGLTextureStruct& input, float uvMaxX, float uvMaxY, const HostTarget& host) {
  const Programs& p = *programs;
  // Binding GL_FRAMEBUFFER also replaces the read binding; host.restore at the end puts both back.
  glBindFramebuffer(GL_FRAMEBUFFER, lowFramebuffer);
  glViewport(0, 0, lowWidth, lowHeight);
  {
    ScopedShaderBinding use(p.lowShader);
    bindInput(input, sampler);
    glUniform1i(p.boxLoc.InputTexture, 0);
    glUniform2f(p.boxLoc.MaxUV, uvMaxX, uvMaxY);
    // Each output texel averages 3 x 3 input samples spread over its own area.
    glUniform2f(p.boxLoc.Step, 1.0f / (3.0f * lowWidth), 1.0f / (3.0f * lowHeight));
    quad.Draw();
    unbindInput(sampler);
  }
  // Only level 0 was drawn, so the mips are regenerated from the new picture.
  glBindTexture(GL_TEXTURE_2D, lowTexture);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  host.restore();
}

void Kinetra::drawEffect(const FFGLTextureStruct& input, bool lowReady, int32_t edgeMode) {
  const Programs& p = *programs;
  ScopedShaderBinding use(p.mainShader);
  glActiveTexture(GL_TEXTURE1);
  // With no low-resolution copy ready, unit 1 is left empty rather than holding a stale picture.
  glBindTexture(GL_TEXTURE_2D, lowReady ? lowTexture : 0);
  bindInput(input, sampler);
  glUniform1i(p.effectLoc.InputTexture, 0);
  glUniform1i(p.effectLoc.LowTexture, 1);
  glUniform1i(p.effectLoc.Flags, uniforms.flags);
  glUniform1i(p.effectLoc.EdgeMode, edgeMode);
  // Uploads UNIFORM_VEC_COUNT vec4s, read as one contiguous run starting at uniforms.u[0][0].
  glUniform4fv(p.effectLoc.U, UNIFORM_VEC_COUNT, &uniforms.u[0][0]);
  quad.Draw();
  unbindInput(sampler);
  // Ends with both units unbound and unit 0 active.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

// Draws into whatever framebuffer is bound at the time of the call.
void Kinetra::drawPassThrough(const FFGLTextureStruct& input, float uvMaxX, float uvMaxY) {
  const Programs& p = *programs;
  ScopedShaderBinding use(p.passShader);
  bindInput(input, sampler);
  glUniform1i(p.passLoc.InputTexture, 0);
  glUniform2f(p.passLoc.MaxUV, uvMaxX, uvMaxY);
  quad.Draw();
  unbindInput(sampler);
}

void Kinetra::probeInput(const FFGLTextureStruct& input, float uvMaxX, float uvMaxY, const HostTarget& host) {
  // Collect a read-back in flight, never waiting for the GPU.
  if (probeFence) {
    // A zero timeout only polls the fence. A pending read-back keeps its fence and is polled again
    // on the next frame.
    const GLenum status = glClientWaitSync(probeFence, 0, 0);
    if (status == GL_TIMEOUT_EXPIRED) return;
    glDeleteSync(probeFence);
    probeFence = nullptr;
    // A failed wait drops the result. After that the countdown resumes, so the next probe comes
    // about 45 frames later.
    if (status == GL_WAIT_FAILED) return;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, probeBuffer);
    // 256 bytes is 8 × 8 texels × 4 bytes each.
    if (const void* data = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, 256, GL_MAP_READ_BIT)) {
      const bool verdict = borderIsTransparent(static_cast<const uint8_t*>(data));
      glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
      if (verdict == transparentInput) {
        probeStreak = 0;
      } else {
        // A single disagreeing probe is not trusted, except the first one of an instance and
        // the first one after the input changed size.
        const bool trusted = probeStreak > 0 || probedWidth == 0;
        ++probeStreak;
        if (trusted) {
          transparentInput = verdict;
          probeStreak = 0;
        }
      }
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // A frame either collects a read-back or starts one, never both.
    return;
  }

  // Start a probe about every 45 frames, and at once when the input changes size.
  const int32_t countdown = probeCountdown--;
  const bool sameSize = probedWidth == static_cast<int32_t>(input.Width) &&
                        probedHeight == static_cast<int32_t>(input.Height);
  if (countdown >= 2 && sameSize) return;
  probeCountdown = 45;
  if (!sameSize) probeStreak = 1;  // the next verdict is taken at once
  probedWidth = static_cast<int32_t>(input.Width);
  probedHeight = static_cast<int32_t>(input.Height);

  // probeTexture marks whether the probe objects exist; every failure path goes through freeProbe,
  // which zeroes all of them together.
  if (!probeTexture) {
    glGenTextures(1, &probeTexture);
    glGenFramebuffers(1, &probeFramebuffer);
    glGenBuffers(1, &probeBuffer);
    if (!probeTexture || !probeFramebuffer || !probeBuffer) {
      freeProbe();
      return;
    }
    glBindTexture(GL_TEXTURE_2D, probeTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, probeFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, probeTexture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The completeness check bound the probe framebuffer, so the host's bindings are put back
    // before returning on any path.
    host.restore();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, probeBuffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, 256, nullptr, GL_STREAM_READ);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    if (!complete) {
      freeProbe();
      return;
    }
  }

  const Programs& p = *programs;
  glBindFramebuffer(GL_FRAMEBUFFER, probeFramebuffer);
  glViewport(0, 0, 8, 8);
  {
    ScopedShaderBinding use(p.lowShader);
    bindInput(input, sampler);
    glUniform1i(p.boxLoc.InputTexture, 0);
    glUniform2f(p.boxLoc.MaxUV, uvMaxX, uvMaxY);
    // 1/24 is 1/(3 × 8), the same 3 × 3 spread that drawLowPass uses, applied to an 8-texel side.
    glUniform2f(p.boxLoc.Step, 1.0f / 24.0f, 1.0f / 24.0f);
    quad.Draw();
    unbindInput(sampler);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, probeBuffer);
  // With a pack buffer bound, the null pointer is an offset of 0 into that buffer, so the read is
  // queued instead of copied to client memory.
  glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // The fence is placed after the read, so once it signals, the 256 bytes are in the buffer.
  probeFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  host.restore();
}

}  // namespace knt
