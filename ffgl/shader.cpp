/*
 * Builds a program by compiling each stage into a temporary shader object, linking both and
 * keeping only the linked program. A failure at any step prints the GL info log to stderr and
 * deletes what was created, so the object then holds no program.
 */
#include "ffgl/shader.h"

#include <cstdio>
#include <vector>

namespace {

void printLog(const char* what, GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // One byte past the reported length keeps the text nul-terminated, even when the length is 0 and
  // nothing is read.
  std::vector<char> log(size_t(length > 0 ? length : 0) + 1, '\0');
  if (length > 0) {
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, log.data());
    else glGetShaderInfoLog(object, length, nullptr, log.data());
  }
  std::fprintf(stderr, "FFGLShader: %s\n%s\n", what, log.data());
}

// A compiled shader object, or 0 after printing why it failed.
GLuint compileStage(GLenum stage, const char* source, const char* what) {
  GLuint shader = glCreateShader(stage);
  if (shader == 0) {
    std::fprintf(stderr, "FFGLShader: could not create the %s shader\n", what);
    return 0;
  }
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    const char* message = stage == GL_VERTEX_SHADER ? "vertex shader failed to compile"
                                                    : "fragment shader failed to compile";
    printLog(message, shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

bool FFGLShader::Compile(const char* vertexSource, const char* fragmentSource) {
  // The previous program is freed before the sources are checked, so a failed call leaves no
  // program held.
  FreeGLResources();
  if (vertexSource == nullptr || fragmentSource == nullptr) {
    std::fprintf(stderr, "FFGLShader: missing shader source\n");
    return false;
  }
  GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexSource, "vertex");
  if (vertex == 0) return false;
  GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource, "fragment");
  if (fragment == 0) {
    glDeleteShader(vertex);
    return false;
  }

  GLuint linked = glCreateProgram();
  if (linked != 0) {
    glAttachShader(linked, vertex);
    glAttachShader(linked, fragment);
    // Attribute locations take effect only when bound before glLinkProgram; 0 and 1 match the
    // quad's attribute indices.
    glBindAttribLocation(linked, 0, "vPosition");
    glBindAttribLocation(linked, 1, "vUV");
    glLinkProgram(linked);
    // The linked program keeps what it needs, so the stage objects can be detached and deleted at
    // once; they are deleted even when no program could be created.
    glDetachShader(linked, vertex);
    glDetachShader(linked, fragment);
  }
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  if (linked == 0) {
    std::fprintf(stderr, "FFGLShader: could not create a program\n");
    return false;
  }

  GLint ok = GL_FALSE;
  glGetProgramiv(linked, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    printLog("program failed to link", linked, true);
    glDeleteProgram(linked);
    return false;
  }
  // program is set only after a successful link, so IsReady never reports a failed build.
  program = linked;
  return true;
}

GLint FFGLShader::FindUniform(const char* name) const {
  if (program == 0 || name == nullptr) return -1;
  return glGetUniformLocation(program, name);
}

void FFGLShader::FreeGLResources() {
  if (program != 0) glDeleteProgram(program);
  program = 0;
}
