#include "host/input_texture.h"

#include <algorithm>
#include <vector>

#include "ffgl/gl.h"

namespace knt {

InputTexture::~InputTexture() { destroy(); }

void InputTexture::destroy() {
  if (texture) {
    GLuint t = texture;
    glDeleteTextures(1, &t);
  }
  texture = 0;
  pictureWidth = pictureHeight = allocWidth = allocHeight = 0;
}

bool InputTexture::upload(const Image& image, int hardwareWidth, int hardwareHeight) {
  if (image.empty() || image.pixels.size() != size_t(image.width) * image.height * 4) return false;
  const int hw = std::max(image.width, hardwareWidth);
  const int hh = std::max(image.height, hardwareHeight);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (hw > maxSize || hh > maxSize) return false;

  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (!texture || hw != allocWidth || hh != allocHeight) {
    destroy();
    GLuint t = 0;
    glGenTextures(1, &t);
    if (!t) return false;
    texture = t;
    glBindTexture(GL_TEXTURE_2D, t);
    // Transparent black everywhere first, so that padding beyond the picture is defined.
    const std::vector<uint8_t> zeros(size_t(hw) * hh * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, hw, hh, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    allocWidth = hw;
    allocHeight = hh;
  } else {
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  // Picture rows run from the top down; texture rows from the bottom up.
  for (int y = 0; y < image.height; ++y)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, image.height - 1 - y, image.width, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, image.at(0, y));
  glBindTexture(GL_TEXTURE_2D, 0);
  pictureWidth = image.width;
  pictureHeight = image.height;
  return glGetError() == GL_NO_ERROR;
}

}  // namespace knt
