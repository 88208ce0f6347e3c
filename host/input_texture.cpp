#include "host/input_texture.h"

#include <algorithm>
#include <vector>

#include "ffgl/gl.h"

namespace knt {

void InputTexture::destroy() {
  texture.Release();
  pictureWidth = pictureHeight = 0;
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
  if (!texture.IsReady() || hw != texture.GetWidth() || hh != texture.GetHeight()) {
    destroy();
    // Transparent black everywhere first, so that padding beyond the picture is defined.
    const std::vector<uint8_t> zeros(size_t(hw) * hh * 4, 0);
    if (!texture.Allocate(hw, hh, GL_LINEAR, GL_LINEAR, zeros.data())) return false;
  }
  // Picture rows run from the top down; texture rows from the bottom up.
  glBindTexture(GL_TEXTURE_2D, texture.GetGLID());
  for (int y = 0; y < image.height; ++y)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, image.height - 1 - y, image.width, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, image.at(0, y));
  glBindTexture(GL_TEXTURE_2D, 0);
  pictureWidth = image.width;
  pictureHeight = image.height;
  return glGetError() == GL_NO_ERROR;
}

}  // namespace knt
