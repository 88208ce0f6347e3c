// An input frame as a host hands it to an effect: an RGBA8 GL texture holding a premultiplied
// picture, with GL's bottom-left origin (the picture's top row at the top of the texture).
#pragma once

#include <cstdint>
#include <vector>

#include "ffgl/texture.h"
#include "host/image.h"

namespace knt {

class InputTexture {
 public:
  InputTexture() = default;
  InputTexture(const InputTexture&) = delete;
  InputTexture& operator=(const InputTexture&) = delete;

  // Uploads `image` with a GL context current. The texture is allocated at the hardware size
  // (at least the picture's; 0 means the picture's own) and only reallocated when that
  // changes; the picture fills its bottom-left corner, the rest is transparent black.
  // Linear filtering, clamped to the edge. A picture equal to the one the texture holds is not
  // sent again; a new one goes up in one call. False for an empty image or when GL fails.
  bool upload(const Image& image, int hardwareWidth = 0, int hardwareHeight = 0);
  // Deletes the texture (the context it was made in must be current).
  void destroy();

  uint32_t name() const { return texture.GetGLID(); }  // 0 when there is none
  int width() const { return pictureWidth; }
  int height() const { return pictureHeight; }
  int hardwareWidth() const { return texture.GetWidth(); }
  int hardwareHeight() const { return texture.GetHeight(); }

 private:
  // Whether `rows` holds `image` turned upside down.
  bool holds(const Image& image) const;

  FFGLTexture texture;
  int pictureWidth = 0, pictureHeight = 0;
  std::vector<uint8_t> rows;  // the picture in the texture, bottom row first as GL takes it
};

}  // namespace knt
