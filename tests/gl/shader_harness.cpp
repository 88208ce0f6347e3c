/*
 * Builds one GL context, compiles the effect, box and pass programs, and sets up a quad and a
 * linear clamp-to-edge sampler. It then renders one input per call into a single target. effect,
 * pass and box each bind a texture and the target, set uniforms on their program, then go through
 * drawQuad and finish. finish reads the pixels back and keeps the first GL error for takeError.
 * init must succeed before any draw; sharedHarness makes one harness on first use and keeps it for
 * the whole process.
 */
#include "shader_harness.h"

#include "render/shader_sources.h"

namespace knt {

bool ShaderHarness::init(std::string& error) {
  // The context comes first, because compiling the shaders and building the quad need a current GL
  // context.
  if (!context.create(error)) return false;
  // The same shader and quad helpers the plug-in draws with (compiler logs go to stderr).
  if (!effectShader.Compile(SHADER_VERTEX, SHADER_EFFECT) || !boxShader.Compile(SHADER_VERTEX, SHADER_BOX) ||
      !passShader.Compile(SHADER_VERTEX, SHADER_PASS)) {
    error = "shader build failed (the compiler's log is on stderr)";
    return false;
  }
  effectProgram = effectShader.GetGLID();
  boxProgram = boxShader.GetGLID();
  passProgram = passShader.GetGLID();
  if (!quad.Initialise()) {
    error = "no quad";
    return false;
  }

  glGenSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // GL errors stay pending until read, so this one check covers the quad setup and all four
  // sampler calls.
  if (glGetError() != GL_NO_ERROR) {
    error = "GL error while setting up the quad and sampler";
    return false;
  }
  return true;
}

ShaderHarness::~ShaderHarness() {
  // If init failed before the context existed, this skips every GL call, since there would be
  // nothing current to release against.
  if (!context.valid()) return;
  input.destroy();
  target.destroy();
  effectShader.FreeGLResources();
  boxShader.FreeGLResources();
  passShader.FreeGLResources();
  quad.Release();
  glDeleteSamplers(1, &sampler);
}

GLenum ShaderHarness::takeError() {
  GLenum e = firstError;
  firstError = GL_NO_ERROR;
  return e;
}

// Unbinding the sampler, texture and program after each draw means the next call starts from clean
// unit 0 state.
void ShaderHarness::drawQuad() {
  quad.Draw();
  glBindSampler(0, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

Image ShaderHarness::finish() {
  Image out;
  target.readBack(out);
  // The error is read after readBack and unbinding, so it covers the whole draw; only the first
  // one is kept until takeError clears it.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const GLenum e = glGetError();
  if (firstError == GL_NO_ERROR) firstError = e;
  return out;
}

Image ShaderHarness::effect(const Image& picture, const State& state, int width, int height,
                            int edgeMode, float mix) {
  FrameFacts frame;
  frame.vpW = float(width);
  frame.vpH = float(height);
  frame.edgeMode = edgeMode;
  frame.mix = mix;
  Uniforms u;
  packUniforms(state, frame, u);
  return effect(picture, u, width, height, edgeMode);
}

Image ShaderHarness::effect(const Image& picture, const Uniforms& u, int width, int height,
                            int edgeMode, GLuint program) {
  // An empty Image signals that the upload or the target size failed; no draw happens then.
  if (!input.upload(picture) || !target.create(width, height)) return Image();
  // A program of 0 selects the harness's own effect program; the local name shadows the member.
  const GLuint effectProgram = program ? program : this->effectProgram;
  target.bind();
  target.clear(0, 0, 0, 0);
  glUseProgram(effectProgram);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, input.name());
  glBindSampler(0, sampler);
  glUniform1i(glGetUniformLocation(effectProgram, "InputTexture"), 0);
  glUniform1i(glGetUniformLocation(effectProgram, "LowTexture"), 1);
  glUniform1i(glGetUniformLocation(effectProgram, "Flags"), u.flags);
  glUniform1i(glGetUniformLocation(effectProgram, "EdgeMode"), edgeMode);
  glUniform4fv(glGetUniformLocation(effectProgram, "U"), UNIFORM_VEC_COUNT, &u.u[0][0]);
  drawQuad();
  return finish();
}

Image ShaderHarness::pass(const InputTexture& texture, int width, int height) {
  if (!target.create(width, height)) return Image();
  target.bind();
  glUseProgram(passProgram);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture.name());
  glBindSampler(0, sampler);
  glUniform1i(glGetUniformLocation(passProgram, "InputTexture"), 0);
  // MaxUV is the used size over the hardware size: 48 used of 64 gives 0.75, so padding is never
  // sampled.
  glUniform2f(glGetUniformLocation(passProgram, "MaxUV"),
              float(texture.width()) / float(texture.hardwareWidth()),
              float(texture.height()) / float(texture.hardwareHeight()));
  drawQuad();
  return finish();
}

Image ShaderHarness::box(const Image& picture, int width, int height, float stepX, float stepY) {
  if (!input.upload(picture) || !target.create(width, height)) return Image();
  target.bind();
  glUseProgram(boxProgram);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, input.name());
  glBindSampler(0, sampler);
  glUniform1i(glGetUniformLocation(boxProgram, "InputTexture"), 0);
  // The box pass always samples the whole uploaded texture, so MaxUV is fixed at 1.
  glUniform2f(glGetUniformLocation(boxProgram, "MaxUV"), 1.0f, 1.0f);
  glUniform2f(glGetUniformLocation(boxProgram, "Step"), stepX, stepY);
  drawQuad();
  return finish();
}

ShaderHarness* sharedHarness(std::string& error) {
  // Deliberately never destroyed: GL teardown during static destruction can race the
  // driver's own exit handlers. The process ends right after the tests anyway.
  static ShaderHarness* harness = nullptr;
  static std::string initError;
  static bool tried = false;
  // tried is set before init, so a failed init is never retried; later calls get null and the same
  // stored reason.
  if (!tried) {
    tried = true;
    harness = new ShaderHarness();
    if (!harness->init(initError)) {
      delete harness;
      harness = nullptr;
    }
  }
  error = initError;
  return harness;
}

}  // namespace knt
