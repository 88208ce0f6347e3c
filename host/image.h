// A picture in memory, the unit the headless host hands in and reads back: RGBA8 with
// premultiplied alpha, rows from the top of the picture down (as in PNG files and video).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace knt {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes, R G B A

  Image() = default;
  // A transparent black picture; a size below 1 on either side gives an empty picture.
  Image(int w, int h) {
    if (w <= 0 || h <= 0) return;
    width = w;
    height = h;
    pixels.assign(size_t(w) * size_t(h) * 4, 0);
  }

  bool empty() const { return width <= 0 || height <= 0; }
  // The four bytes of pixel (x, y), y counted from the top. No bounds check.
  uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  const uint8_t* at(int x, int y) const {
    return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
  }
};

// `image` as the bytes of a PNG file, converted to straight alpha as PNG stores it. False
// when the picture is empty or cannot be encoded.
bool encodePng(const Image& image, std::vector<uint8_t>& png);

// Writes `image` as a PNG file at `path`. False when the picture is empty or any write,
// flush or close of the file fails (a failed file may be left partly written).
bool savePng(const std::string& path, const Image& image);

// Reads a PNG, JPEG or other picture stb_image knows into `image` (premultiplied RGBA8).
// False, with `image` left empty, when the file is missing or cannot be decoded.
bool loadImage(const std::string& path, Image& image);

}  // namespace knt
