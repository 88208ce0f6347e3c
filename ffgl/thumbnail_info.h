// Static registration of the plug-in's thumbnail, the picture a host shows in its browser.
// A plug-in defines at most one CFFGLThumbnailInfo object with static storage duration.
#pragma once

#include <cstddef>
#include <cstdint>

class CFFGLThumbnailInfo {
 public:
  // rgba: width x height pixels of 4 bytes (red, green, blue, alpha), rows top-down. The
  // bytes are not copied: they must outlive this object (a constant table does). A zero
  // size or null pixels registers no thumbnail.
  CFFGLThumbnailInfo(uint32_t width, uint32_t height, const uint8_t* rgba);
  ~CFFGLThumbnailInfo();

  CFFGLThumbnailInfo(const CFFGLThumbnailInfo&) = delete;
  CFFGLThumbnailInfo& operator=(const CFFGLThumbnailInfo&) = delete;

  uint32_t GetWidth() const { return width; }
  uint32_t GetHeight() const { return height; }

  // Writes width x height words 0xRRGGBBAA (red in the most significant byte) in native
  // byte order, rows top-down, into out, which must hold that many words.
  void WritePixels(uint32_t* out) const;

 private:
  uint32_t width;
  uint32_t height;
  const uint8_t* rgba;
};

// The module's thumbnail, or null when none is registered.
const CFFGLThumbnailInfo* GetRegisteredThumbnailInfo();
