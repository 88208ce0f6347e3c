// The headless host's GL side: the context, input textures and the output's read-back.
#include <gtest/gtest.h>

#include "host/test_card.h"
#include "shader_harness.h"

namespace knt {
namespace {

// Every test gets the one shared harness; a failed ASSERT in SetUp ends the test, so h is not null
// in the bodies.
class HostGl : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    h = sharedHarness(error);
    ASSERT_NE(h, nullptr) << "no OpenGL 4.1 core context: " << error;
  }
  ShaderHarness* h = nullptr;
};

TEST_F(HostGl, ContextIsCoreProfileOfAtLeastVersion41) {
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // Packs the version as major*10+minor, so 4.1 gives 41 and 4.6 gives 46; this holds while minor
  // stays below 10.
  EXPECT_GE(major * 10 + minor, 41);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
}

TEST_F(HostGl, ReadBackReturnsTheTopRowFirst) {
  RenderTarget target;
  ASSERT_TRUE(target.create(8, 6));
  target.clear(0, 0, 1, 1);
  // GL's window y runs upwards: paint the two bottom rows red.
  target.bind();
  glEnable(GL_SCISSOR_TEST);
  // With y counted upwards, this covers x 0 to 7 and y 0 to 1: the bottom two of six rows.
  glScissor(0, 0, 8, 2);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // The context is shared by every test, so the clear colour and the framebuffer binding go back
  // to their defaults.
  glClearColor(0, 0, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  Image out;
  ASSERT_TRUE(target.readBack(out));
  ASSERT_EQ(out.width, 8);
  ASSERT_EQ(out.height, 6);
  // Row 0 of out must be the top: rows 0 to 3 stay blue, and rows 4 and 5 hold the red.
  EXPECT_EQ(out.at(3, 0)[2], 255);  // top: blue
  EXPECT_EQ(out.at(3, 3)[2], 255);
  EXPECT_EQ(out.at(3, 4)[0], 255);  // bottom two rows: red
  EXPECT_EQ(out.at(3, 5)[0], 255);
  EXPECT_EQ(out.at(3, 5)[2], 0);
}

TEST_F(HostGl, UploadedPictureComesBackThroughThePassThrough) {
  const Image card = makeTestCard(64, 48, 3);  // transparent frame included
  struct Case {
    int hardwareWidth, hardwareHeight;  // allocated size; the picture uses its bottom left
  } cases[] = {{0, 0}, {128, 64}};
  InputTexture texture;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hardware " << c.hardwareWidth << "x" << c.hardwareHeight);
    ASSERT_TRUE(texture.upload(card, c.hardwareWidth, c.hardwareHeight));
    EXPECT_EQ(texture.width(), 64);
    EXPECT_EQ(texture.hardwareWidth(), c.hardwareWidth ? c.hardwareWidth : 64);
    const Image out = h->pass(texture, 64, 48);
    ASSERT_EQ(out.pixels.size(), card.pixels.size());
    EXPECT_TRUE(out.pixels == card.pixels);
    EXPECT_EQ(h->takeError(), GLenum(GL_NO_ERROR));
  }
}

TEST_F(HostGl, BadSizesAreRefused) {
  InputTexture texture;
  EXPECT_FALSE(texture.upload(Image()));
  EXPECT_EQ(texture.name(), 0u);
  RenderTarget target;
  EXPECT_FALSE(target.create(0, 10));
  EXPECT_FALSE(target.create(10, -1));
  EXPECT_FALSE(target.create(1 << 30, 1));
  Image out;
  // readBack fails because none of the create calls above succeeded.
  EXPECT_FALSE(target.readBack(out));
  // Each refusal must leave no GL error behind.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace knt
