// The layer's GL helpers in a real OpenGL 4.1 core context (EGL without a window): the
// current-context query, FFGLShader, FFGLScreenQuad, ScopedShaderBinding, FFGLTexture and
// FFGLFramebuffer.
#include "ffgl/framebuffer.h"
#include "ffgl/gl.h"
#include "ffgl/gl_context.h"
#include "ffgl/scoped_shader_binding.h"
#include "ffgl/screen_quad.h"
#include "ffgl/shader.h"
#include "ffgl/texture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const char* const VERTEX = R"(#version 410 core
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;
void main() { uv = vUV; gl_Position = vPosition; }
)";

// Writes the texture coordinate as colour, scaled by a uniform.
const char* const FRAGMENT = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;
uniform float Gain;
void main() { fragColor = vec4(uv * Gain, 0.0, 1.0); }
)";

const char* const BROKEN_FRAGMENT = R"(#version 410 core
out vec4 fragColor;
void main() { fragColor = undefinedThing; }
)";

// Compiles, but a stage without main cannot be linked.
const char* const UNLINKABLE_FRAGMENT = R"(#version 410 core
out vec4 fragColor;
void notMain() { fragColor = vec4(1.0); }
)";

// A headless GL 4.1 core context on the EGL device of the machine (llvmpipe without a GPU).
class GLContext {
 public:
  GLContext() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr)
      display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return;
    if (!eglBindAPI(EGL_OPENGL_API)) return;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttributes, &config, 1, &count);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                               contextAttributes);
    if (context != EGL_NO_CONTEXT) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
  }
  ~GLContext() {
    if (display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    // No eglTerminate: the display is one per process, and terminating it unloads the driver,
    // whose own process-wide allocations then show up as leaks under LeakSanitizer.
  }
  bool ok() const { return context != EGL_NO_CONTEXT && eglGetCurrentContext() == context; }

  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

class GLHelpers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gl.ok()) << "no OpenGL 4.1 core context through EGL"; }
  GLContext gl;
};

GLint integer(GLenum name) {
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

TEST_F(GLHelpers, CurrentContextIsTheEGLContext) {
  EXPECT_EQ(ffglCurrentContext(), static_cast<void*>(gl.context));
  eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  EXPECT_EQ(ffglCurrentContext(), nullptr);
  eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, gl.context);
  EXPECT_EQ(ffglCurrentContext(), static_cast<void*>(gl.context));
}

TEST_F(GLHelpers, ShaderBuildsFindsUniformsAndFrees) {
  FFGLShader shader;
  EXPECT_FALSE(shader.IsReady());
  EXPECT_EQ(shader.FindUniform("Gain"), -1);
  ASSERT_TRUE(shader.Compile(VERTEX, FRAGMENT));
  const GLuint program = shader.GetGLID();
  ASSERT_NE(program, 0u);
  EXPECT_TRUE(glIsProgram(program));
  EXPECT_GE(shader.FindUniform("Gain"), 0);
  EXPECT_EQ(shader.FindUniform("Missing"), -1);
  EXPECT_EQ(glGetAttribLocation(program, "vPosition"), 0);
  EXPECT_EQ(glGetAttribLocation(program, "vUV"), 1);

  shader.FreeGLResources();
  EXPECT_EQ(shader.GetGLID(), 0u);
  EXPECT_FALSE(glIsProgram(program));
}

TEST_F(GLHelpers, FailedShaderHoldsNothing) {
  // Compiler and linker logs go to stderr; the caller only sees false.
  for (const char* fragment : {BROKEN_FRAGMENT, UNLINKABLE_FRAGMENT, static_cast<const char*>(nullptr)}) {
    FFGLShader shader;
    ASSERT_TRUE(shader.Compile(VERTEX, FRAGMENT));
    const GLuint previous = shader.GetGLID();
    EXPECT_FALSE(shader.Compile(VERTEX, fragment));
    EXPECT_FALSE(shader.IsReady());
    EXPECT_EQ(shader.GetGLID(), 0u);
    EXPECT_FALSE(glIsProgram(previous));  // the program it held is gone too
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLHelpers, QuadCoversTheViewportWithUVFromBottomLeftAndLeavesNothingBound) {
  const int size = 8;
  FFGLTexture texture;
  FFGLFramebuffer framebuffer;
  ASSERT_TRUE(texture.Allocate(size, size, GL_NEAREST, GL_NEAREST));
  ASSERT_TRUE(framebuffer.Attach(texture));
  framebuffer.Bind();
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  FFGLShader shader;
  ASSERT_TRUE(shader.Compile(VERTEX, FRAGMENT));
  FFGLScreenQuad quad;
  ASSERT_TRUE(quad.Initialise());
  EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
  EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
  {
    ScopedShaderBinding binding(shader);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), GLint(shader.GetGLID()));
    glUniform1f(shader.FindUniform("Gain"), 1.0f);
    quad.Draw();
  }
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
  EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
  EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);

  std::vector<uint8_t> pixels(size * size * 4);
  glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Every pixel was drawn (no clear colour left), and the colour is the uv of its centre:
  // row 0 of the read-back is the bottom row.
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const uint8_t* p = &pixels[size_t(y * size + x) * 4];
      const int expectedRed = int((x + 0.5) / size * 255 + 0.5);
      const int expectedGreen = int((y + 0.5) / size * 255 + 0.5);
      EXPECT_NEAR(p[0], expectedRed, 2) << x << "," << y;
      EXPECT_NEAR(p[1], expectedGreen, 2) << x << "," << y;
      EXPECT_EQ(p[2], 0) << x << "," << y;
    }
  }

  quad.Release();
  EXPECT_FALSE(quad.IsReady());
  quad.Draw();  // a released quad draws nothing and raises no GL error
  shader.FreeGLResources();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

GLint levelWidth(GLuint texture, GLint level) {
  GLint width = -1;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
  glBindTexture(GL_TEXTURE_2D, 0);
  return width;
}

TEST_F(GLHelpers, TextureAndFramebufferOwnTheirObjectsAndLeaveTheBindingsAsFound) {
  // Someone else's target is bound, with a viewport of its own.
  FFGLTexture outerTexture;
  FFGLFramebuffer outer;
  ASSERT_TRUE(outerTexture.Allocate(4, 4, GL_LINEAR, GL_LINEAR));
  ASSERT_TRUE(outer.Attach(outerTexture));
  outer.Bind();
  glViewport(1, 2, 3, 4);
  const FFGLFramebufferBindings before = FFGLFramebufferBindings::Current();
  EXPECT_EQ(before.drawFramebuffer, GLint(outer.GetGLID()));

  GLuint textureName = 0, framebufferName = 0;
  {
    FFGLTexture texture;
    ASSERT_TRUE(texture.Allocate(16, 8, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR));
    textureName = texture.GetGLID();
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(levelWidth(textureName, 4), 1);  // the whole mipmap chain: 16, 8, 4, 2, 1

    FFGLFramebuffer framebuffer;
    ASSERT_TRUE(framebuffer.Attach(texture));
    framebufferName = framebuffer.GetGLID();
    const FFGLFramebufferBindings after = FFGLFramebufferBindings::Current();
    EXPECT_EQ(after.drawFramebuffer, before.drawFramebuffer);
    EXPECT_EQ(after.readFramebuffer, before.readFramebuffer);
    EXPECT_EQ(std::vector<GLint>(after.viewport, after.viewport + 4), std::vector<GLint>({1, 2, 3, 4}));

    framebuffer.Bind();
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), GLint(framebufferName));
    EXPECT_EQ(integer(GL_READ_FRAMEBUFFER_BINDING), GLint(framebufferName));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), std::vector<GLint>({0, 0, 16, 8}));
    before.Restore();
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), GLint(outer.GetGLID()));

    // A texture without mipmaps is complete with its single level.
    FFGLTexture single;
    ASSERT_TRUE(single.Allocate(4, 4, GL_NEAREST, GL_NEAREST));
    glBindTexture(GL_TEXTURE_2D, single.GetGLID());
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(single.GetGLID()));
    GLint maxLevel = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(maxLevel, 0);
  }
  // Gone with their owners.
  EXPECT_FALSE(glIsTexture(textureName));
  EXPECT_FALSE(glIsFramebuffer(framebufferName));

  // A framebuffer without a texture to draw into is incomplete: nothing is held.
  FFGLTexture none;
  FFGLFramebuffer incomplete;
  EXPECT_FALSE(incomplete.Attach(none));
  EXPECT_FALSE(incomplete.IsReady());
  EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), GLint(outer.GetGLID()));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
