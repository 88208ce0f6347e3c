/*
 * Keeps the registered thumbnail in one atomic pointer: a constructor given usable pixels sets it,
 * and the destructor clears it only if it still points to that object.
 */
#include "ffgl/thumbnail_info.h"

#include <atomic>

namespace {
std::atomic<const CFFGLThumbnailInfo*> g_thumbnailInfo{nullptr};
}  // namespace

CFFGLThumbnailInfo::CFFGLThumbnailInfo(uint32_t width, uint32_t height, const uint8_t* rgba)
    : width(width), height(height), rgba(rgba) {
  if (width != 0 && height != 0 && rgba != nullptr) g_thumbnailInfo.store(this);
}

CFFGLThumbnailInfo::~CFFGLThumbnailInfo() {
  const CFFGLThumbnailInfo* self = this;
  g_thumbnailInfo.compare_exchange_strong(self, nullptr);
}

void CFFGLThumbnailInfo::WritePixels(uint32_t* out) const {
  const size_t count = size_t(width) * height;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba + 4 * i;
    // Packs bytes R, G, B and A into one word with red highest, so bytes 0x11 0x22 0x33 0x44 give
    // 0x11223344.
    out[i] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
}

const CFFGLThumbnailInfo* GetRegisteredThumbnailInfo() { return g_thumbnailInfo.load(); }
