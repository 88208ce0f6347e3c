/*
 * Turns host pictures into the RGBA8 texture an effect reads. It keeps the last uploaded picture
 * in `rows`, bottom row first, so an identical picture is not sent again. upload reallocates the
 * texture only when the hardware size changes, checks `rows` through holds, and otherwise flips
 * the picture and sends it in one glTexSubImage2D call.
 */
#include "host/input_texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ffgl/gl.h"

namespace knt {

void InputTexture::destroy() {
  texture.Release();
  pictureWidth = pictureHeight = 0;
  rows.clear();
}

bool InputTexture::holds(const Image& image) const {
  if (image.width != pictureWidth || image.height != pictureHeight || rows.size() != image.pixels.size()) return false;
  const size_t stride = size_t(image.width) * 4;
  for (int y = 0; y < image.height; ++y)
    if (std::memcmp(image.at(0, y), &rows[size_t(image.height - 1 - y) * stride], stride) != 0) return false;
  return true;
}

bool InputTexture::upload(const Image& image, int hardwareWidth, int hardwareHeight) {
  if (image.empty() || image.pixels.size() != size_t(image.width) * image.height * 4) return false;
  // A 640x360 picture with a 1024x512 hardware size gives a 1024x512 texture with the picture in
  // its bottom-left corner.
  const int hw = std::max(image.width, hardwareWidth);
  const int hh = std::max(image.height, hardwareHeight);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (hw > maxSize || hh > maxSize) return false;

  // No unpack buffer and default row length, so GL reads `rows` from client memory as tightly
  // packed rows of width*4 bytes.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (!texture.IsReady() || hw != texture.GetWidth() || hh != texture.GetHeight()) {
    // destroy also empties `rows`, so holds fails and the fresh texture always receives the
    // picture.
    destroy();
    // Transparent black everywhere first, so that padding beyond the picture is defined.
    const std::vector<uint8_t> zeros(size_t(hw) * hh * 4, 0);
    if (!texture.Allocate(hw, hh, GL_LINEAR, GL_LINEAR, zeros.data())) return false;
  }
  if (holds(image)) return true;
  // Picture rows run from the top down; texture rows from the bottom up.
  const size_t stride = size_t(image.width) * 4;
  rows.resize(image.pixels.size());
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&rows[size_t(image.height - 1 - y) * stride], image.at(0, y), stride);
  glBindTexture(GL_TEXTURE_2D, texture.GetGLID());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  pictureWidth = image.width;
  pictureHeight = image.height;
  return glGetError() == GL_NO_ERROR;
}

}  // namespace knt
