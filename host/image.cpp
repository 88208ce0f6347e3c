#include "host/image.h"

#include <cstdio>
#include <limits>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace knt {

Image::Image(int w, int h) {
  if (w <= 0 || h <= 0) return;
  width = w;
  height = h;
  pixels.assign(size_t(w) * size_t(h) * 4, 0);
}

namespace {

// c / a in 0..255, rounded; the inverse of premultiplication as far as 8 bits allow.
inline uint8_t unpremultiply(uint8_t c, uint8_t a) {
  if (a == 0) return 0;
  unsigned v = (unsigned(c) * 255u + a / 2u) / a;
  return uint8_t(v > 255u ? 255u : v);
}

inline uint8_t premultiply(uint8_t c, uint8_t a) {
  return uint8_t((unsigned(c) * a + 127u) / 255u);
}

}  // namespace

bool encodePng(const Image& image, std::vector<uint8_t>& png) {
  png.clear();
  if (image.empty() || image.pixels.size() != size_t(image.width) * image.height * 4) return false;
  if (image.width > std::numeric_limits<int>::max() / 4) return false;
  std::vector<uint8_t> straight(image.pixels.size());
  for (size_t i = 0; i < straight.size(); i += 4) {
    const uint8_t a = image.pixels[i + 3];
    for (int c = 0; c < 3; ++c) straight[i + c] = unpremultiply(image.pixels[i + c], a);
    straight[i + 3] = a;
  }
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  return stbi_write_png_to_func(append, &png, image.width, image.height, 4, straight.data(), image.width * 4) != 0 &&
         !png.empty();
}

bool savePng(const std::string& path, const Image& image) {
  std::vector<uint8_t> png;
  if (!encodePng(image, png)) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  const bool flushed = std::fflush(file) == 0;
  return std::fclose(file) == 0 && written && flushed;
}

bool loadImage(const std::string& path, Image& image) {
  image = Image();
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) return false;
  image = Image(w, h);
  if (image.empty()) {
    stbi_image_free(data);
    return false;
  }
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    const uint8_t a = data[i + 3];
    for (int c = 0; c < 3; ++c) image.pixels[i + c] = premultiply(data[i + c], a);
    image.pixels[i + 3] = a;
  }
  stbi_image_free(data);
  return true;
}

}  // namespace knt
