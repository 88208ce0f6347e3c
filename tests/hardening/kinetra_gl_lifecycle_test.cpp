// The Kinetra object's GL side called out of order, as only a careless caller of the object
// (never plugMain, which always runs InitGL first) could: frames before InitGL and after
// DeInitGL are refused without drawing, DeInitGL twice is harmless, and a second InitGL after
// a DeInitGL draws again. No shader set outlives the object's GL side.
#include <gtest/gtest.h>

#include <string>

#include "ffgl/gl.h"
#include "host/gl_context.h"
#include "host/input_texture.h"
#include "host/render_target.h"
#include "host/test_card.h"
#include "plugin/Kinetra.h"
#include "plugin/shader_registry.h"

namespace knt {
namespace {

constexpr int W = 48, H = 27;

TEST(KinetraGlLifecycle, FramesOutsideInitGLAreRefused) {
  GlContext gl;
  std::string error;
  ASSERT_TRUE(gl.create(error)) << "no OpenGL 4.1 core context: " << error;
  {
    InputTexture input;
    ASSERT_TRUE(input.upload(makeTestCard(W, H)));
    RenderTarget output;
    ASSERT_TRUE(output.create(W, H));
    output.bind();
    FFGLTextureStruct texture{uint32_t(W), uint32_t(H), uint32_t(input.hardwareWidth()),
                              uint32_t(input.hardwareHeight()), input.name()};
    FFGLTextureStruct* textures[1] = {&texture};
    ProcessOpenGLStruct frame{1, textures, 0};
    const FFGLViewportStruct viewport{0, 0, W, H};

    Kinetra k;
    EXPECT_EQ(k.ProcessOpenGL(&frame), FF_FAIL);  // before InitGL
    EXPECT_EQ(k.framesDrawn(), 0u);

    ASSERT_EQ(k.InitGL(&viewport), FF_SUCCESS);
    EXPECT_EQ(k.ProcessOpenGL(&frame), FF_SUCCESS);
    EXPECT_EQ(k.ProcessOpenGL(nullptr), FF_FAIL);
    ProcessOpenGLStruct noInput{0, nullptr, 0};
    EXPECT_EQ(k.ProcessOpenGL(&noInput), FF_FAIL);
    EXPECT_EQ(k.DeInitGL(), FF_SUCCESS);
    EXPECT_EQ(k.ProcessOpenGL(&frame), FF_FAIL);  // after DeInitGL
    EXPECT_EQ(k.DeInitGL(), FF_SUCCESS);          // twice
    EXPECT_TRUE(sharedShaderSetRefs().empty());

    // A prompt set while GL is down cuts in at once.
    k.SetTextParameter(PARAM_PROMPT, "xoay chậm");
    EXPECT_EQ(k.blendProgress(), 1.0f);

    ASSERT_EQ(k.InitGL(&viewport), FF_SUCCESS);  // back again
    EXPECT_EQ(k.ProcessOpenGL(&frame), FF_SUCCESS);
    EXPECT_EQ(k.framesDrawn(), 2u);
    EXPECT_EQ(k.DeInitGL(), FF_SUCCESS);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  EXPECT_TRUE(sharedShaderSetRefs().empty());
}

}  // namespace
}  // namespace knt
