/*
 * Holds what every draw of an instance shares and issues those draws. init makes the quad,
 * attaches the context's shader set and makes a linear, edge-clamping sampler; each draw then
 * binds its program through ScopedShaderBinding, puts its source texture on unit 0 with that
 * sampler, sets uniforms, draws the quad and unbinds. drawEffect alone picks between a built
 * variant and the general shader through the shared EffectVariants.
 */
#include "plugin/frame_passes.h"

#include "ffgl/scoped_shader_binding.h"

namespace knt {

// Returns at the first failure; release undoes whatever was made.
bool FramePasses::init() {
  if (!quad.Initialise()) return false;
  programs = attachShaderSet();
  if (!programs) return false;
  // A failed sampler is not fatal: sampler stays 0 and draws sample with the texture's own
  // parameters.
  glGenSamplers(1, &sampler);
  if (sampler) {
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  return true;
}

void FramePasses::release() {
  detachShaderSet(programs);
  programs = nullptr;
  quad.Release();
  if (sampler) glDeleteSamplers(1, &sampler);
  sampler = 0;
}

// The input on texture unit 0, with the sampler when there is one.
void FramePasses::bindInput(GLuint texture) const {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A bound sampler overrides the texture's own filter and wrap settings on unit 0.
  if (sampler) glBindSampler(0, sampler);
}

void FramePasses::unbindInput() const {
  if (sampler) glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void FramePasses::drawBox(const FFGLTextureStruct& input, float uvMaxX, float uvMaxY, float stepX,
                          float stepY) const {
  ScopedShaderBinding use(programs->lowShader);
  bindInput(input.Handle);
  glUniform1i(programs->boxLoc.InputTexture, 0);
  glUniform2f(programs->boxLoc.MaxUV, uvMaxX, uvMaxY);
  glUniform2f(programs->boxLoc.Step, stepX, stepY);
  quad.Draw();
  unbindInput();
}

void FramePasses::drawEffect(const FFGLTextureStruct& input, GLuint lowTexture, GLuint historyTexture,
                             int32_t edgeMode, const Uniforms& uniforms, const StageSet& wanted,
                             const StageSet& need) {
  Programs& p = *programs;
  // choose may start a variant build here; a program of 0 means the general shader with its own
  // locations.
  const EffectVariants::Chosen variant = p.variants.choose(wanted, need);
  const EffectLocations& at = variant.program ? *variant.locations : p.effectLoc;
  if (variant.program) ++variantDraws;
  ScopedShaderBinding use(variant.program ? variant.program : p.mainShader.GetGLID());
  // History and low textures go on units 2 and 1 first, so that bindInput leaves unit 0 active.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, historyTexture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, lowTexture);
  bindInput(input.Handle);
  glUniform1i(at.InputTexture, 0);
  glUniform1i(at.LowTexture, 1);
  glUniform1i(at.HistoryTexture, 2);
  glUniform1i(at.Flags, uniforms.flags);
  glUniform1i(at.EdgeMode, edgeMode);
  // All UNIFORM_VEC_COUNT vec4s go up in one call from the first element of u.
  glUniform4fv(at.U, UNIFORM_VEC_COUNT, &uniforms.u[0][0]);
  quad.Draw();
  unbindInput();
  // unbindInput cleared unit 0; units 1 and 2 are cleared here, ending with unit 0 active again.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

void FramePasses::drawPassThrough(const FFGLTextureStruct& input, float uvMaxX, float uvMaxY) const {
  drawTexture(input.Handle, uvMaxX, uvMaxY);
}

// A history frame is the output's size and filled entirely, so its whole texture is read.
void FramePasses::drawFrame(GLuint texture) const { drawTexture(texture, 1.0f, 1.0f); }

void FramePasses::drawTexture(GLuint texture, float uvMaxX, float uvMaxY) const {
  ScopedShaderBinding use(programs->passShader);
  bindInput(texture);
  glUniform1i(programs->passLoc.InputTexture, 0);
  // MaxUV limits sampling to the used part: a 1280-wide input in a 2048-wide allocation gives
  // 0.625.
  glUniform2f(programs->passLoc.MaxUV, uvMaxX, uvMaxY);
  quad.Draw();
  unbindInput();
}

}  // namespace knt
