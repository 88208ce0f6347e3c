#include "shader_harness.h"

#include "render/shader_sources.h"

namespace knt {

namespace {

GLuint compile(GLenum kind, const char* source, std::string& log) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[4096] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    log += text;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& log) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, log);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[4096] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    log += text;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

bool ShaderHarness::init(std::string& error) {
  if (!context.create(error)) return false;
  std::string log;
  effectProgram = buildProgram(SHADER_VERTEX, SHADER_EFFECT, log);
  boxProgram = buildProgram(SHADER_VERTEX, SHADER_BOX, log);
  passProgram = buildProgram(SHADER_VERTEX, SHADER_PASS, log);
  if (!effectProgram || !boxProgram || !passProgram) {
    error = "shader build failed: " + log;
    return false;
  }
  // Two triangles over the viewport: position (x, y, 0, 1), texture coordinate (u, v).
  const float quad[6][6] = {{-1, -1, 0, 1, 0, 0}, {1, -1, 0, 1, 1, 0}, {1, 1, 0, 1, 1, 1},
                            {-1, -1, 0, 1, 0, 0}, {1, 1, 0, 1, 1, 1},  {-1, 1, 0, 1, 0, 1}};
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  glGenSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (glGetError() != GL_NO_ERROR) {
    error = "GL error while setting up the quad and sampler";
    return false;
  }
  return true;
}

ShaderHarness::~ShaderHarness() {
  if (!context.valid()) return;
  input.destroy();
  target.destroy();
  glDeleteProgram(effectProgram);
  glDeleteProgram(boxProgram);
  glDeleteProgram(passProgram);
  glDeleteVertexArrays(1, &vao);
  glDeleteBuffers(1, &vbo);
  glDeleteSamplers(1, &sampler);
}

GLenum ShaderHarness::takeError() {
  GLenum e = firstError;
  firstError = GL_NO_ERROR;
  return e;
}

void ShaderHarness::drawQuad() {
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glBindSampler(0, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

Image ShaderHarness::finish() {
  Image out;
  target.readBack(out);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const GLenum e = glGetError();
  if (firstError == GL_NO_ERROR) firstError = e;
  return out;
}

Image ShaderHarness::effect(const Image& picture, const State& state, int width, int height,
                            int edgeMode, float mix) {
  Uniforms u;
  packUniforms(state, float(width) / float(height), float(width), float(height), 1.0f, 1.0f,
               edgeMode, false, 0.0f, 0.0f, 0.0f, mix, u);
  return effect(picture, u, width, height, edgeMode);
}

Image ShaderHarness::effect(const Image& picture, const Uniforms& u, int width, int height,
                            int edgeMode) {
  if (!input.upload(picture) || !target.create(width, height)) return Image();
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
