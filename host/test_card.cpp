#include "host/test_card.h"

#include <algorithm>
#include <cmath>

namespace knt {

namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb BACKGROUND = {24, 28, 40};
constexpr Rgb GRID = {96, 100, 110};
constexpr Rgb CIRCLE = {235, 235, 235};
// SMPTE-like bars from left to right.
constexpr Rgb BARS[8] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                         {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};
// Corner discs: top left red, top right green, bottom left blue, bottom right yellow.
constexpr Rgb CORNERS[4] = {{230, 40, 40}, {40, 210, 60}, {50, 80, 240}, {240, 210, 40}};

Rgb cardColour(int x, int y, int w, int h) {
  const double px = x + 0.5, py = y + 0.5;  // pixel centre, from the top left
  const double u = px / w, v = py / h;

  // One-pixel stripes across a strip along each border; a checker where two strips meet.
  const int strip = std::max(2, h / 24);
  const bool nearX = x < strip || x >= w - strip;
  const bool nearY = y < strip || y >= h - strip;
  if (nearX || nearY) {
    const int parity = nearX && nearY ? (x + y) & 1 : nearY ? x & 1 : y & 1;
    return parity ? Rgb{250, 250, 250} : Rgb{5, 5, 5};
  }

  // Corner discs.
  const double unit = std::min(w, h);
  const double cxs[2] = {0.14 * w, 0.86 * w}, cys[2] = {0.2 * h, 0.8 * h};
  for (int i = 0; i < 4; ++i) {
    const double dx = px - cxs[i & 1], dy = py - cys[i >> 1];
    if (dx * dx + dy * dy <= (0.08 * unit) * (0.08 * unit)) return CORNERS[i];
  }

  // Colour bars and a grey ramp in the middle of the picture.
  if (v >= 0.34 && v < 0.56 && u >= 0.125 && u < 0.875)
    return BARS[std::min(7, int((u - 0.125) / 0.75 * 8))];
  if (v >= 0.56 && v < 0.64 && u >= 0.125 && u < 0.875) {
    const uint8_t g = uint8_t(std::lround((u - 0.125) / 0.75 * 255));
    return {g, g, g};
  }

  // Two circles about the centre, lines about two pixels wide at any size.
  const double thick = std::max(1.0, h / 200.0);
  const double r = std::hypot(px - 0.5 * w, py - 0.5 * h);
  if (std::fabs(r - 0.45 * h) <= thick || std::fabs(r - 0.22 * h) <= thick) return CIRCLE;

  // Grid of square cells centred on the picture.
  const int cell = std::max(4, h / 8);
  const int gx = ((x - w / 2) % cell + cell) % cell, gy = ((y - h / 2) % cell + cell) % cell;
  if (gx == 0 || gy == 0) return GRID;
  return BACKGROUND;
}

}  // namespace

Image makeTestCard(int width, int height, int transparentBorder) {
  Image card(width, height);
  if (card.empty()) return card;
  // The card is drawn inside the transparent frame, so its border stripes stay visible.
  const int b = std::max(0, transparentBorder);
  if (b > (width - 1) / 2 || b > (height - 1) / 2) return card;  // nothing left inside
  const int innerW = width - 2 * b, innerH = height - 2 * b;
  for (int y = b; y < height - b; ++y) {
    for (int x = b; x < width - b; ++x) {
      uint8_t* p = card.at(x, y);
      const Rgb c = cardColour(x - b, y - b, innerW, innerH);
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = 255;
    }
  }
  return card;
}

}  // namespace knt
