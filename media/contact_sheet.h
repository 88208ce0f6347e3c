// A contact sheet: chosen frames of a clip on one picture, each labelled (with its place on
// the beat grid, say), so a clip's motion can be read at a glance. Labels use a tiny built-in
// bitmap font.
#pragma once

#include <string>
#include <vector>

#include "host/image.h"

namespace knt {

// A frame of the clip that goes on a sheet, and its label.
struct SheetFrame {
  int index;
  std::string label;
  bool operator==(const SheetFrame& o) const { return index == o.index && label == o.label; }
};

// The frames on the musical grid of a clip whose frame n plays beat frameBeats[n] (never
// falling): every half beat, beat, two beats, bar, two bars ..., the finest step that gives at
// most `most` frames and a frame of its own to every grid point, each the first frame at or
// after its point, so that every point shows the same phase of the motion (a point after the
// last frame has none). Each is labelled with its bar and beat, counted from 1: "2.3" for the third beat of
// the second bar, "2.3+" half a beat after it. Empty when the beats do not advance.
std::vector<SheetFrame> beatGridFrames(const std::vector<double>& frameBeats, int most = 16);
// `count` frames (all of them when the clip is shorter), the first at frame 0, the others
// evenly spaced, each labelled `label`.
std::vector<SheetFrame> evenFrames(int clipFrames, int count, const std::string& label);
// A moment of a clip with a name: where a section of its song starts.
struct SheetMark {
  double seconds;    // into the clip
  std::string name;  // "drop"
};
// Adds each mark's name, in capitals, to the label of the first of `frames` that shows it or a
// later moment (a frame shows the half frame either side of its time): "17.1 DROP", unless a
// later mark falls on the same frame. `frameSeconds` holds the time of every frame of the clip.
void markFrames(std::vector<SheetFrame>& frames, const std::vector<double>& frameSeconds,
                const std::vector<SheetMark>& marks);
// "2.3" or "2.3+": the label of `beat` on the grid (BEATS_PER_BAR beats to a bar).
std::string barBeatLabel(double beat);

class ContactSheet {
 public:
  // A sheet of `frames` (ascending) of a clip of frameWidth x frameHeight, in rows of four.
  // Thumbnails are at most 320 pixels wide.
  ContactSheet(std::vector<SheetFrame> frames, int frameWidth, int frameHeight);

  // The frames that go on the sheet, ascending.
  const std::vector<SheetFrame>& frames() const { return picks; }
  bool wants(int index) const;
  // Places frame `index` (premultiplied, of the clip's frame size); frames the sheet does not
  // want are ignored.
  void add(int index, const Image& frame);
  // The sheet: an opaque dark background, each thumbnail composited over it, its label below.
  Image compose() const;

 private:
  std::vector<SheetFrame> picks;
  std::vector<Image> thumbnails;
  int thumbWidth = 0, thumbHeight = 0, fontScale = 1;
};

// Draws `text` with its top-left corner at (x, y), each font pixel a scale x scale square of
// the opaque colour rgb. The font has digits, ". : - / +", space and the letters
// A B C D E F I K L M N O P R S T U W X (lower case is drawn as upper case); other characters
// leave a gap.
void drawText(Image& image, int x, int y, const std::string& text, int scale, const uint8_t rgb[3]);
// The width in pixels `text` takes at `scale`; the height is 7 * scale.
int textWidth(const std::string& text, int scale);

}  // namespace knt
