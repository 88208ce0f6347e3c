/*
 * Maps each Kind to its tag name and to the trait sets the prompt parser consults, and implements
 * Program's move assignment, the Tile grid-side rule and the scans over every op of a program.
 * Each trait is a 64-bit set built at compile time by kinds() and tested by inSet() with one shift
 * and one AND, so adding a kind to a trait means adding it to that set's list.
 */
#include "motion/program.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace knt {

namespace {

// Indexed by the Kind value, so the names must stay in the enumeration's order; a new kind appends
// its name here as it is appended to Kind.
const char* const KIND_NAMES[KIND_COUNT] = {
    "zoom",    "pan",      "scroll",  "rotate",   "spin",      "sway",    "shake",
    "drift",   "bounce",   "tilt",    "orbit",    "flip",      "cardspin", "parallax",
    "dolly",   "squash",   "breathe", "wave",     "ripple",    "swirl",   "bulge",
    "wobble",  "heat",     "kaleido", "mirror",   "tile",      "tunnel",  "rgb",
    "glitch",  "pixel",    "zoomblur", "blur",    "glow",      "vhs",     "scan",
    "flash",   "strobe",   "blackout", "invert",  "hue",       "gray",    "sat",
    "contrast", "bright",  "tint",    "snow",     "rain",      "sparkle", "leak",
    "sweep",   "vignette", "grain",   "letterbox", "fadein",   "fadeout", "stutter",
    "hold",    "trails",   "freeze",  "black",    "whip",      "ramp",
};

// A set of kinds as a 64-bit mask, so a trait test is one shift and one AND.
constexpr uint64_t kinds(std::initializer_list<Kind> list) {
  uint64_t bits = 0;
  // Listing a kind twice is harmless, since its bit is only ORed in again.
  for (Kind k : list) bits |= uint64_t(1) << static_cast<unsigned>(k);
  return bits;
}

// kinds() shifts 1 by a kind's value, which is only defined for values below 64.
static_assert(KIND_COUNT <= 64, "a kind set is one 64-bit word");

bool inSet(uint64_t set, Kind k) {
  const unsigned v = static_cast<unsigned>(k);
  // The range test comes first and short-circuits, so a stray value such as 200 never reaches a
  // shift of 64 or more and simply reads as not in the set.
  return v < KIND_COUNT && ((set >> v) & 1u) != 0;
}

constexpr uint64_t ACCEPTS_SIGN = kinds({Kind::Zoom, Kind::Dolly, Kind::Breathe, Kind::Bulge,
                                         Kind::Tunnel, Kind::Blur, Kind::Sat, Kind::Contrast,
                                         Kind::Bright, Kind::Ramp});
constexpr uint64_t ACCEPTS_DIR =
    kinds({Kind::Zoom, Kind::Pan, Kind::Scroll, Kind::Rotate, Kind::Spin, Kind::Sway,
           Kind::Shake, Kind::Drift, Kind::Bounce, Kind::Tilt, Kind::Orbit, Kind::Flip,
           Kind::CardSpin, Kind::Parallax, Kind::Squash, Kind::Wave, Kind::Mirror, Kind::Tile,
           Kind::Rgb, Kind::Sweep, Kind::Whip});
constexpr uint64_t ACCEPTS_DEG = kinds({Kind::Rotate, Kind::Spin, Kind::Sway, Kind::Tilt,
                                        Kind::Orbit, Kind::Flip, Kind::CardSpin, Kind::Hue});
constexpr uint64_t ACCEPTS_COUNT =
    kinds({Kind::Wave, Kind::Ripple, Kind::Kaleido, Kind::Mirror, Kind::Tile, Kind::Pixel});
constexpr uint64_t ACCEPTS_ROT = kinds({Kind::Rotate, Kind::Spin, Kind::Sway, Kind::Orbit,
                                        Kind::CardSpin, Kind::Swirl, Kind::Kaleido, Kind::Hue});
constexpr uint64_t ACCEPTS_TURNS =
    kinds({Kind::Rotate, Kind::Spin, Kind::Tilt, Kind::Flip, Kind::CardSpin});
constexpr uint64_t TAKES_COLOR = kinds({Kind::Glow, Kind::Flash, Kind::Strobe, Kind::Tint,
                                        Kind::Snow, Kind::Sparkle, Kind::Leak, Kind::Sweep,
                                        Kind::Vignette});
constexpr uint64_t SINGLE_PER_STEP =
    kinds({Kind::Drift, Kind::Parallax, Kind::Kaleido, Kind::Mirror, Kind::Tile, Kind::Tunnel,
           Kind::Vhs, Kind::Scan, Kind::Invert, Kind::Gray, Kind::Snow, Kind::Rain,
           Kind::Sparkle, Kind::Leak, Kind::Vignette, Kind::Grain, Kind::Letterbox,
           Kind::Stutter, Kind::Hold, Kind::Trails, Kind::Freeze, Kind::Black, Kind::Ramp});

}  // namespace

const char* kindName(Kind k) {
  // The unsigned cast lets one comparison reject every value outside the enumeration; "?" is
  // returned for those.
  const unsigned v = static_cast<unsigned>(k);
  return v < KIND_COUNT ? KIND_NAMES[v] : "?";
}

const char* sectionName(SectionLabel label) {
  static const char* const NAMES[SECTION_LABEL_COUNT] = {"outside", "intro", "build",
                                                         "drop", "breakdown", "outro"};
  const unsigned v = static_cast<unsigned>(label);
  return v < SECTION_LABEL_COUNT ? NAMES[v] : "?";
}

bool acceptsSign(Kind k) { return inSet(ACCEPTS_SIGN, k); }
bool acceptsDir(Kind k) { return inSet(ACCEPTS_DIR, k); }
bool acceptsDeg(Kind k) { return inSet(ACCEPTS_DEG, k); }
bool acceptsCount(Kind k) { return inSet(ACCEPTS_COUNT, k); }
bool acceptsRot(Kind k) { return inSet(ACCEPTS_ROT, k); }
bool acceptsTurns(Kind k) { return inSet(ACCEPTS_TURNS, k); }
bool takesColor(Kind k) { return inSet(TAKES_COLOR, k); }
bool singlePerStep(Kind k) { return inSet(SINGLE_PER_STEP, k); }

// Swapping with empty temporaries frees this program's vector storage before the source's vectors
// are taken, and leaves the source's five vectors empty.
Program& Program::operator=(Program&& other) noexcept {
  if (this == &other) return *this;
  // Release our vectors first, then take the source's and leave the source's empty.
  std::vector<Step>().swap(steps);
  std::vector<std::string>().swap(unknown);
  std::vector<Kind>().swap(removed);
  std::vector<Correction>().swap(corrections);
  std::vector<Section>().swap(sections);
  steps.swap(other.steps);
  unknown.swap(other.unknown);
  removed.swap(other.removed);
  corrections.swap(other.corrections);
  sections.swap(other.sections);
  // Scalars are copied, not reset, so the moved-from program keeps its edge, loop, stutter,
  // intensity and matched-word values.
  edge = other.edge;
  loopBeats = other.loopBeats;
  stutter = other.stutter;
  intensity = other.intensity;
  matchedWords = other.matchedWords;
  return *this;
}

int tileGridSide(const Op& op) {
  // A count of 0 or less falls back to 2.
  const int n = op.count > 0 ? op.count : 2;
  if (n < 4) return n;
  // Rounding the square root avoids a slightly low result truncating. For example, 9 gives root 3
  // and a 3-cell side, while 8 gives root 3, 9 differs from 8, so 8 is returned as the side.
  const int root = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
  return root * root == n ? root : n;
}

// Scans every step, including any beyond MAX_STEPS, and returns at the first op whose kind passes
// the test; a program without steps gives false.
bool usesKind(const Program& program, bool (*test)(Kind)) {
  for (const Step& step : program.steps)
    for (const Op& op : step.ops)
      if (test(op.kind)) return true;
  return false;
}

// A program with no steps, or with steps that hold no ops, also counts as empty.
bool Program::empty() const {
  for (const Step& step : steps)
    for (const Op& op : step.ops)
      if (op.kind != Kind::Hold) return false;
  return true;
}

}  // namespace knt
