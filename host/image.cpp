#include "host/image.h"

#include <cstdio>
#include <limits>

#include <zlib.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace knt {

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

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// One chunk: length, type, data and the CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  putU32(out, uint32_t(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  putU32(out, uint32_t(crc32(0, out.data() + start, uInt(size + 4))));
}

// The scanlines of `image` in straight alpha, each behind its filter byte: the Up filter (the
// difference to the row above), which costs one subtraction a byte and suits rendered frames.
std::vector<uint8_t> filteredRows(const Image& image) {
  const size_t stride = size_t(image.width) * 4;
  std::vector<uint8_t> rows((stride + 1) * size_t(image.height));
  std::vector<uint8_t> above(stride, 0), straight(stride);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* in = image.at(0, y);
    for (size_t i = 0; i < stride; i += 4) {
      const uint8_t a = in[i + 3];
      for (int c = 0; c < 3; ++c) straight[i + c] = unpremultiply(in[i + c], a);
      straight[i + 3] = a;
    }
    uint8_t* out = &rows[(stride + 1) * size_t(y)];
    out[0] = 2;  // Up
    for (size_t i = 0; i < stride; ++i) out[1 + i] = uint8_t(straight[i] - above[i]);
    above.swap(straight);
  }
  return rows;
}

}  // namespace

bool encodePng(const Image& image, std::vector<uint8_t>& png) {
  png.clear();
  if (image.empty() || image.pixels.size() != size_t(image.width) * image.height * 4) return false;
  const std::vector<uint8_t> rows = filteredRows(image);
  if (rows.size() > std::numeric_limits<uInt>::max()) return false;

  // The fastest zlib level: frames are written as fast as they render, and the pixels are
  // the same at every level.
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return false;
  std::vector<uint8_t> compressed(deflateBound(&stream, uLong(rows.size())));
  stream.next_in = const_cast<Bytef*>(rows.data());
  stream.avail_in = uInt(rows.size());
  stream.next_out = compressed.data();
  stream.avail_out = uInt(compressed.size());
  const bool deflated = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  compressed.resize(stream.total_out);
  deflateEnd(&stream);
  if (!deflated) return false;

  static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png.assign(SIGNATURE, SIGNATURE + 8);
  std::vector<uint8_t> header;
  putU32(header, uint32_t(image.width));
  putU32(header, uint32_t(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  putChunk(png, "IHDR", header.data(), header.size());
  putChunk(png, "IDAT", compressed.data(), compressed.size());
  putChunk(png, "IEND", nullptr, 0);
  return true;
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
