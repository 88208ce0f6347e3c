// Draws the renderer's shaders directly in the headless context, for pixel tests: a full-screen
// quad, a linear clamp-to-edge sampler on unit 0 and one output target, the way the plug-in's
// three draws use them. One harness per test program; it owns the GL context.
#pragma once

#include <cstdint>
#include <string>

#include "ffgl/gl.h"
#include "ffgl/screen_quad.h"
#include "ffgl/shader.h"
#include "host/gl_context.h"
#include "host/image.h"
#include "host/input_texture.h"
#include "host/render_target.h"
#include "motion/frame_state.h"
#include "render/uniforms.h"

namespace knt {

// Compiles and links vertex + fragment source; 0 with the compiler's log in `log` on failure.

class ShaderHarness {
 public:
  // Creates the context, the three programs, the quad and the sampler; false with a reason.
  bool init(std::string& error);
  ~ShaderHarness();

  // The effect pass for `input` (uvMax 1) into a width x height target, with the uniforms
  // packed from `state` (no low-resolution copy, "Quality" Auto).
  Image effect(const Image& input, const State& state, int width, int height, int edgeMode,
               float mix = 1.0f);
  // The effect pass with uniforms given slot by slot, through `program` (0: the general effect
  // shader).
  Image effect(const Image& input, const Uniforms& uniforms, int width, int height,
               int edgeMode, GLuint program = 0);
  // The pass-through of the used part of `texture`.
  Image pass(const InputTexture& texture, int width, int height);
  // The box filter of `input` with the given sample spacing.
  Image box(const Image& input, int width, int height, float stepX, float stepY);

  // The first GL error seen by a draw since the last call (GL_NO_ERROR when none).
  GLenum takeError();

  GLuint effectProgram = 0, boxProgram = 0, passProgram = 0;

 private:
  void drawQuad();
  Image finish();

  GlContext context;
  InputTexture input;
  RenderTarget target;
  FFGLShader effectShader, boxShader, passShader;
  FFGLScreenQuad quad;
  GLuint sampler = 0;
  GLenum firstError = GL_NO_ERROR;
};

// One harness for the whole test program, made on first use; null (with the reason in
// `error`) when no GL context can be had, which the tests report as a failure.
ShaderHarness* sharedHarness(std::string& error);

}  // namespace knt
