#include "media/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace knt {

namespace {

struct Tap {
  int index;
  float weight;
};

// For each of `count` output pixels, the source pixels and weights that make it, reading the
// source span [start, start + length) of a line of `size` pixels.
std::vector<std::vector<Tap>> weights(int count, double start, double length, int size) {
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(count));
  const double step = length / count;
  for (int i = 0; i < count; ++i) {
    std::vector<Tap>& t = taps[size_t(i)];
    const double a = start + i * step, b = a + step;
    if (step >= 1.0) {  // shrinking: the share of each source pixel inside [a, b)
      const int first = std::max(0, int(std::floor(a))), last = std::min(size - 1, int(std::ceil(b)) - 1);
      double total = 0;
      for (int k = first; k <= last; ++k) {
        const double w = std::min(b, k + 1.0) - std::max(a, double(k));
        if (w > 0) {
          t.push_back({k, float(w)});
          total += w;
        }
      }
      for (Tap& tap : t) tap.weight = float(tap.weight / total);
    } else {  // enlarging: linear between the two nearest source pixel centres
      const double centre = std::min(std::max((a + b) * 0.5 - 0.5, 0.0), size - 1.0);
      const int k = std::min(int(centre), size - 1);
      const float f = float(centre - k);
      t.push_back({k, 1.0f - f});
      if (f > 0 && k + 1 < size) t.push_back({k + 1, f});
    }
  }
  return taps;
}

Image resizeSpan(const Image& source, double x, double y, double w, double h, int width, int height) {
  if (source.empty() || width <= 0 || height <= 0) return Image();
  const auto columns = weights(width, x, w, source.width);
  const auto rows = weights(height, y, h, source.height);
  // Horizontal pass into floats, then vertical.
  std::vector<float> line(size_t(width) * source.height * 4, 0.0f);
  for (int sy = 0; sy < source.height; ++sy)
    for (int ox = 0; ox < width; ++ox) {
      float* out = &line[(size_t(sy) * width + ox) * 4];
      for (const Tap& t : columns[size_t(ox)]) {
        const uint8_t* p = source.at(t.index, sy);
        for (int c = 0; c < 4; ++c) out[c] += p[c] * t.weight;
      }
    }
  Image result(width, height);
  for (int oy = 0; oy < height; ++oy)
    for (int ox = 0; ox < width; ++ox) {
      float sum[4] = {0, 0, 0, 0};
      for (const Tap& t : rows[size_t(oy)]) {
        const float* p = &line[(size_t(t.index) * width + ox) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += p[c] * t.weight;
      }
      uint8_t* out = result.at(ox, oy);
      for (int c = 0; c < 4; ++c) out[c] = uint8_t(std::lround(std::min(255.0f, std::max(0.0f, sum[c]))));
    }
  return result;
}

}  // namespace

Image resize(const Image& source, int width, int height) {
  if (source.width == width && source.height == height) return source;
  return resizeSpan(source, 0, 0, source.width, source.height, width, height);
}

Image fillTo(const Image& source, int width, int height) {
  if (source.width == width && source.height == height) return source;
  if (source.empty() || width <= 0 || height <= 0) return Image();
  const double wanted = double(width) / height, have = double(source.width) / source.height;
  double w = source.width, h = source.height;
  if (have > wanted)
    w = h * wanted;  // too wide: crop the sides
  else
    h = w / wanted;  // too tall: crop top and bottom
  return resizeSpan(source, (source.width - w) * 0.5, (source.height - h) * 0.5, w, h, width, height);
}

}  // namespace knt
