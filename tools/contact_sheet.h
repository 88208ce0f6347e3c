// A contact sheet: evenly spaced frames of a clip on one picture, each labelled (with its
// beat position, say), so a clip's motion can be read at a glance. Labels use a tiny
// built-in bitmap font.
#pragma once

#include <string>
#include <vector>

#include "host/image.h"

namespace knt {

class ContactSheet {
 public:
  // A sheet for a clip of `clipFrames` frames of frameWidth x frameHeight: `count` frames
  // (all of them when the clip is shorter), the first at frame 0, the others evenly spaced,
  // in rows of four. Thumbnails are at most 320 pixels wide.
  ContactSheet(int clipFrames, int frameWidth, int frameHeight, int count = 12);

  // The frame indexes that go on the sheet, ascending.
  const std::vector<int>& frames() const { return picks; }
  bool wants(int index) const;
  // Places frame `index` (premultiplied, of the clip's frame size) with its label; frames the
  // sheet does not want are ignored.
  void add(int index, const Image& frame, const std::string& label);
  // The sheet: an opaque dark background, each thumbnail composited over it, its label below.
  Image compose() const;

 private:
  std::vector<int> picks;
  std::vector<Image> thumbnails;
  std::vector<std::string> labels;
  int thumbWidth = 0, thumbHeight = 0, fontScale = 1;
};

// Draws `text` with its top-left corner at (x, y), each font pixel a scale x scale square of
// the opaque colour rgb. The font has digits, ". : - / +", space and the letters
// A B C D E F M N O P R S T X (lower case is drawn as upper case); other characters leave a gap.
void drawText(Image& image, int x, int y, const std::string& text, int scale, const uint8_t rgb[3]);
// The width in pixels `text` takes at `scale`; the height is 7 * scale.
int textWidth(const std::string& text, int scale);

}  // namespace knt
