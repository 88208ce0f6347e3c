// The draws of a frame and what they share: the shader set of the instance's GL context, a
// full-screen quad and the input sampler. Each draw renders the input into whatever
// framebuffer and viewport are bound, and leaves no program, texture or sampler bound.
#pragma once

#include <cstdint>

#include "ffgl/ffgl_abi.h"
#include "ffgl/gl.h"
#include "ffgl/screen_quad.h"
#include "plugin/shader_registry.h"
#include "render/stage_set.h"
#include "render/uniforms.h"

namespace knt {

class FramePasses {
 public:
  // Makes the quad, attaches to the current context's shader set and makes the sampler; false
  // (after logging when the shaders failed) when nothing can be drawn. Call release() either way.
  bool init();
  // Leaves the shader set and deletes the quad and sampler (the context must be current).
  void release();

  bool ready() const { return programs != nullptr; }
  // The effect shader built: otherwise every frame is drawn pass-through.
  bool effectAvailable() const { return programs && programs->mainOk; }

  // The input through the 3x3 box filter (needs the effect shader built): each output texel
  // averages nine samples `stepX`, `stepY` apart around its centre.
  void drawBox(const FFGLTextureStruct& input, float uvMaxX, float uvMaxY, float stepX, float stepY) const;
  // The input through the effect shader, with `lowTexture` on unit 1 and `historyTexture` (the
  // last output frame) on unit 2 (0 for none): through the context's variant for `wanted` (the
  // stages the program is expected to use, containing `need`, the frame's own) when it is
  // built, else through the general shader (see plugin/effect_variants.h).
  void drawEffect(const FFGLTextureStruct& input, GLuint lowTexture, GLuint historyTexture, int32_t edgeMode,
                  const Uniforms& uniforms, const StageSet& wanted, const StageSet& need);
  // Whether drawEffect can draw through a shader built for fewer stages in this context.
  bool buildsVariants() const { return programs && programs->variants.buildsAny(); }
  // Frames drawEffect drew through a variant.
  uint64_t variantFrames() const { return variantDraws; }
  // The used part of the input, unchanged.
  void drawPassThrough(const FFGLTextureStruct& input, float uvMaxX, float uvMaxY) const;
  // All of `texture` (a frame of the instance's history, the output's size), unchanged.
  void drawFrame(GLuint texture) const;

 private:
  // The part of `texture` up to uvMax, unchanged, with the pass-through shader.
  void drawTexture(GLuint texture, float uvMaxX, float uvMaxY) const;
  void bindInput(GLuint texture) const;
  void unbindInput() const;

  Programs* programs = nullptr;  // shared with the other instances of the context, not owned
  FFGLScreenQuad quad;
  GLuint sampler = 0;
  uint64_t variantDraws = 0;
};

}  // namespace knt
