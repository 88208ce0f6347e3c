/*
 * Chooses which frames of a clip go on a contact sheet, labels them, and composites their
 * thumbnails and labels into one image. beatGridFrames or evenFrames give an ascending list of
 * SheetFrames, and markFrames can then append section names to the labels. ContactSheet takes that
 * list, add() is called per decoded frame and keeps a resized thumbnail only for wanted indices,
 * and compose() lays out the cells in rows of up to four and draws each label with the built-in
 * bitmap font through drawText. wants() and add() binary-search the picks, so the list must be
 * ascending by index.
 */
#include "media/contact_sheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "media/resample.h"
#include "motion/meter.h"

namespace knt {

namespace {

// compose() uses min(count, COLUMNS) columns, so fewer than four picks give one narrower row.
constexpr int COLUMNS = 4;
// Thumbnails are scaled down to this width but never up: a 200-pixel-wide clip keeps 200.
constexpr int MAX_THUMB_WIDTH = 320;
constexpr int GAP = 8;            // between thumbnails and around the sheet
constexpr int LABEL_PADDING = 4;  // above and below a label
// A glyph is 5 pixels wide and advances 6, leaving one blank column between characters (all times
// the scale).
constexpr int GLYPH_W = 5, GLYPH_H = 7, GLYPH_ADVANCE = 6;
const uint8_t BACKGROUND[3] = {24, 24, 28};
const uint8_t LABEL_COLOUR[3] = {225, 225, 225};

// 5 x 7 glyphs, one row per byte from the top, the leftmost pixel in bit 4.
struct Glyph {
  char c;
  uint8_t rows[GLYPH_H];
};

// Searched linearly by glyphFor; only upper-case letters are stored because lookups are
// upper-cased first.
const Glyph FONT[] = {
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
    {':', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {'+', {0b00000, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000}},
    {'/', {0b00001, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b10000}},
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b11011, 0b10001}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
};

// The cast to unsigned char keeps bytes of 0x80 and above valid for toupper. Returns nullptr for
// characters not in FONT, space included, which drawText then skips.
const Glyph* glyphFor(char c) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Glyph& g : FONT)
    if (g.c == upper) return &g;
  return nullptr;
}

}  // namespace

// The last character's trailing blank column is not counted: "2.3" at scale 2 is (3 * 6 - 1) * 2 =
// 34. Empty text gives 0 rather than -scale.
int textWidth(const std::string& text, int scale) {
  if (text.empty()) return 0;
  return (int(text.size()) * GLYPH_ADVANCE - (GLYPH_ADVANCE - GLYPH_W)) * scale;
}

// Writes the colour with alpha 255 straight into the pixels, with no blending, and clips each
// pixel against the image separately, so text running off an edge is drawn in part.
void drawText(Image& image, int x, int y, const std::string& text, int scale, const uint8_t rgb[3]) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = glyphFor(text[i]);
    // The position still advances for a missing glyph because `left` is computed from i, so the
    // character leaves a gap.
    if (!g) continue;
    const int left = x + int(i) * GLYPH_ADVANCE * scale;
    for (int row = 0; row < GLYPH_H; ++row)
      for (int col = 0; col < GLYPH_W; ++col) {
        // Column 0 tests bit 4 (0x10), matching the leftmost-pixel layout of FONT.
        if (!(g->rows[row] & (0x10 >> col))) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) {
            const int px = left + col * scale + dx, py = y + row * scale + dy;
            if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
            uint8_t* p = image.at(px, py);
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p[3] = 255;
          }
      }
  }
}

std::string barBeatLabel(double beat) {
  // Rounds to the nearest half beat first: 5.74 becomes 11 halves, that is, 5.5.
  const double halves = std::round(beat * 2);
  const long long whole = static_cast<long long>(std::floor(halves / 2));
  // C++ division truncates toward zero, so a negative beat is shifted to floor instead. With four
  // beats to a bar, whole -1 gives (-1 - 3) / 4 = -1, and the label is "0.4".
  const long long bar = (whole >= 0 ? whole : whole - (BEATS_PER_BAR - 1)) / BEATS_PER_BAR;
  // A "+" is added when the half-beat count is odd. With four beats to a bar, beat 5.5 gives whole
  // 5, bar 1, and the label "2.2+".
  return std::to_string(bar + 1) + "." + std::to_string(whole - bar * BEATS_PER_BAR + 1) +
         (halves - 2.0 * whole > 0.5 ? "+" : "");
}

std::vector<SheetFrame> beatGridFrames(const std::vector<double>& frameBeats, int most) {
  std::vector<SheetFrame> picks;
  // With fewer than two beats there is no frame spacing to size the grid from.
  if (frameBeats.size() < 2 || most <= 0) return picks;
  double widest = 0;  // the most beats between two frames
  for (size_t n = 1; n < frameBeats.size(); ++n) widest = std::max(widest, frameBeats[n] - frameBeats[n - 1]);
  // Also catches NaN: zero or negative spacing everywhere means the beats never advance.
  if (!(widest > 0)) return picks;
  // The clip covers its last frame's beat and the frame's length after it.
  const double first = frameBeats.front(), end = frameBeats.back() + widest;
  double step = 0.5;
  while (step < widest || (end - first) / step > most + 1e-9) step *= 2;
  // Starts at the first multiple of step at or after the first frame's beat; the 1e-9 tolerances
  // absorb rounding in the beat values.
  for (double beat = std::ceil(first / step - 1e-9) * step; beat < end - 1e-9 && int(picks.size()) < most;
       beat += step) {
    // Requires frameBeats to be non-decreasing. The -1e-9 lets a frame whose beat lands on the
    // point through rounding still count as at it.
    const auto atOrAfter = std::lower_bound(frameBeats.begin(), frameBeats.end(), beat - 1e-9);
    // A grid point after the last frame's beat, yet before `end`, has no frame, and neither does
    // any later point.
    if (atOrAfter == frameBeats.end()) break;
    const int frame = int(atOrAfter - frameBeats.begin());
    // Skips a frame already picked, so picks stay strictly ascending, as ContactSheet's binary
    // search needs.
    if (picks.empty() || frame > picks.back().index) picks.push_back({frame, barBeatLabel(beat)});
  }
  return picks;
}

void markFrames(std::vector<SheetFrame>& frames, const std::vector<double>& frameSeconds,
                const std::vector<SheetMark>& marks) {
  // A frame shows the moment within half a frame of its time.
  const double halfFrame = frameSeconds.size() > 1 ? (frameSeconds[1] - frameSeconds[0]) / 2 : 0;
  std::vector<const SheetMark*> onFrame(frames.size(), nullptr);
  for (const SheetMark& mark : marks)
    for (size_t k = 0; k < frames.size(); ++k) {
      const size_t n = size_t(frames[k].index);
      // Frames are scanned in order, so each mark lands on the first listed frame whose window
      // ends after it. At 30 fps a mark at 0.02 s skips frame 0 (0 + 0.0167) and lands on frame 1.
      // A mark after every listed frame labels none, and indices beyond frameSeconds are skipped.
      if (n < frameSeconds.size() && frameSeconds[n] + halfFrame > mark.seconds) {
        onFrame[k] = &mark;  // a later mark on the same frame replaces an earlier one
        break;
      }
    }
  for (size_t k = 0; k < frames.size(); ++k) {
    if (!onFrame[k]) continue;
    std::string name = onFrame[k]->name;
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Appended after a space, so an empty label gains a leading space.
    frames[k].label += " " + name;
  }
}

std::vector<SheetFrame> evenFrames(int clipFrames, int count, const std::string& label) {
  std::vector<SheetFrame> picks;
  const int n = std::max(0, std::min(count, clipFrames));
  // Floor of i * clipFrames / n, computed in 64 bits to avoid overflow: 10 frames and count 4 give
  // 0, 2, 5, 7. A count of zero or less gives none.
  for (int i = 0; i < n; ++i) picks.push_back({int(int64_t(i) * clipFrames / n), label});
  return picks;
}

ContactSheet::ContactSheet(std::vector<SheetFrame> frames, int frameWidth, int frameHeight)
    : picks(std::move(frames)) {
  // One empty slot per pick; a slot stays empty until add() fills it.
  thumbnails.resize(picks.size());
  thumbWidth = std::max(1, std::min(frameWidth, MAX_THUMB_WIDTH));
  // Keeps the aspect ratio: 1920 x 1080 gives 320 x 180. The max(1, ...) guards a zero frame width
  // and a zero result.
  thumbHeight = std::max(1, int(std::lround(double(thumbWidth) * frameHeight / std::max(1, frameWidth))));
  // Labels are doubled once thumbnails are at least 200 pixels wide.
  fontScale = thumbWidth >= 200 ? 2 : 1;
}

namespace {

// Compares an element with a bare index, the form std::lower_bound needs for an int key.
bool before(const SheetFrame& f, int index) { return f.index < index; }

}  // namespace

bool ContactSheet::wants(int index) const {
  const auto it = std::lower_bound(picks.begin(), picks.end(), index, before);
  return it != picks.end() && it->index == index;
}

// Adding the same index twice replaces the earlier thumbnail.
void ContactSheet::add(int index, const Image& frame) {
  const auto it = std::lower_bound(picks.begin(), picks.end(), index, before);
  if (it == picks.end() || it->index != index) return;
  thumbnails[size_t(it - picks.begin())] = resize(frame, thumbWidth, thumbHeight);
}

Image ContactSheet::compose() const {
  const int count = int(picks.size());
  if (count == 0) return Image();
  // Rows round up: 10 picks give 4 columns and 3 rows.
  const int columns = std::min(count, COLUMNS), rows = (count + columns - 1) / columns;
  const int labelHeight = GLYPH_H * fontScale + 2 * LABEL_PADDING;
  const int cellW = thumbWidth, cellH = thumbHeight + labelHeight;
  // Gaps sit between cells and around the sheet: 4 columns of 320 give 8 + 4 * 328 = 1320 pixels.
  Image sheet(GAP + columns * (cellW + GAP), GAP + rows * (cellH + GAP));
  for (size_t i = 0; i < sheet.pixels.size(); i += 4) {
    sheet.pixels[i] = BACKGROUND[0];
    sheet.pixels[i + 1] = BACKGROUND[1];
    sheet.pixels[i + 2] = BACKGROUND[2];
    sheet.pixels[i + 3] = 255;
  }
  for (int k = 0; k < count; ++k) {
    const int left = GAP + (k % columns) * (cellW + GAP), top = GAP + (k / columns) * (cellH + GAP);
    const Image& thumb = thumbnails[size_t(k)];
    // A pick never added leaves its cell as background, but its label is still drawn.
    if (!thumb.empty()) {
      // Premultiplied "over": the frame's colour plus the background where it is transparent.
      for (int y = 0; y < thumbHeight; ++y)
        for (int x = 0; x < thumbWidth; ++x) {
          const uint8_t* s = thumb.at(x, y);
          uint8_t* d = sheet.at(left + x, top + y);
          // Rounded d = s + d * (255 - alpha) / 255, capped at 255. The sheet's alpha stays 255,
          // so the result is opaque.
          for (int c = 0; c < 3; ++c) d[c] = uint8_t(std::min(255, s[c] + (d[c] * (255 - s[3]) + 127) / 255));
        }
    }
    drawText(sheet, left, top + thumbHeight + LABEL_PADDING, picks[size_t(k)].label, fontScale, LABEL_COLOUR);
  }
  return sheet;
}

}  // namespace knt
