// What a host sees of Kinetra before it creates an instance: identity, thumbnail, factory.
#include <array>
#include <cmath>
#include <cstdint>
#include <new>

#include "ffgl/plugin_info.h"
#include "ffgl/thumbnail_info.h"
#include "kinetra_version.h"
#include "plugin/Kinetra.h"

namespace knt {
namespace {

FFResult PluginFactory(CFFGLPlugin** outInstance) {
  if (!outInstance) return FF_FAIL;
  *outInstance = new (std::nothrow) Kinetra();
  return *outInstance ? FF_SUCCESS : FF_FAIL;
}

constexpr uint32_t THUMB_WIDTH = 160;
constexpr uint32_t THUMB_HEIGHT = 120;

// Colour bars with a fine grid: the picture the thumbnail sets in motion.
void card(double x, double y, double rgb[3]) {
  static const double BARS[6][3] = {{1.0, 0.25, 0.3}, {1.0, 0.7, 0.15}, {0.3, 0.95, 0.4},
                                    {0.2, 0.8, 1.0},  {0.35, 0.4, 1.0}, {0.9, 0.3, 1.0}};
  const double t = std::fmod(x * 2.2 + y * 0.9 + 10.0, 6.0);
  const int bar = static_cast<int>(t) % 6;
  const double grid = (std::fmod(std::fabs(x) * 14.0, 1.0) < 0.08 || std::fmod(std::fabs(y) * 14.0, 1.0) < 0.08) ? 0.55 : 1.0;
  for (int c = 0; c < 3; ++c) rgb[c] = BARS[bar][c] * grid;
}

// The thumbnail: the card zoomed on the beat (radial streaks towards the centre) with a
// pulse ring, as a frame of the default prompt looks mid-hit. Rows top-down, RGBA8.
std::array<uint8_t, THUMB_WIDTH * THUMB_HEIGHT * 4> makeThumbnail() {
  std::array<uint8_t, THUMB_WIDTH * THUMB_HEIGHT * 4> px{};
  for (uint32_t y = 0; y < THUMB_HEIGHT; ++y) {
    for (uint32_t x = 0; x < THUMB_WIDTH; ++x) {
      const double u = ((x + 0.5) / THUMB_WIDTH - 0.5) * (4.0 / 3.0);
      const double v = 0.5 - (y + 0.5) / THUMB_HEIGHT;
      double sum[3] = {0, 0, 0};
      const int taps = 10;
      for (int k = 0; k < taps; ++k) {
        const double s = 0.8 * (1.0 - 0.045 * k);  // a zoom blur: the same card at shrinking scales
        double rgb[3];
        card(u * s, v * s, rgb);
        for (int c = 0; c < 3; ++c) sum[c] += rgb[c] / taps;
      }
      const double r = std::sqrt(u * u + v * v);
      const double ring = std::exp(-std::pow((r - 0.36) / 0.02, 2.0));
      const double vignette = 1.0 - 0.55 * std::pow(std::min(1.0, r / 0.85), 2.0);
      uint8_t* out = &px[(y * THUMB_WIDTH + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const double value = (sum[c] * vignette) * (1.0 - ring) + ring;
        out[c] = static_cast<uint8_t>(std::lround(std::min(1.0, std::max(0.0, value)) * 255.0));
      }
      out[3] = 255;
    }
  }
  return px;
}

// Built before the records below, which point into it (same file, declaration order).
const std::array<uint8_t, THUMB_WIDTH * THUMB_HEIGHT * 4> KNT_THUMB_RGBA = makeThumbnail();

}  // namespace

// Hosts show the plug-in version (major.minor of Kinetra's version) and the About text, which
// carries the whole version, as `kinetra --version` prints it.
const CFFGLPluginInfo PluginInfo(
    PluginFactory, "KNTR", "Kinetra", 2, 1, KNT_VERSION_MAJOR, KNT_VERSION_MINOR, FF_EFFECT,
    "Type the motion you want (Vietnamese or English); the clip moves to Resolume's BPM.",
    "Kinetra " KNT_VERSION " by the Kinetra developers");

const CFFGLThumbnailInfo ThumbnailInfo(THUMB_WIDTH, THUMB_HEIGHT, KNT_THUMB_RGBA.data());

}  // namespace knt
