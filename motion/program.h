// The compiled motion program: what a prompt means, as plain values.
//
// A Program is an ordered list of Steps that play one after another and loop; each Step holds
// the Ops that run together during it. The prompt parser is the only producer; evaluation,
// edge coverage, the description and the plug-in only read programs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace knt {

// A finished program holds at most this many steps; evaluation never looks at more, so it keeps
// step lengths in a fixed buffer.
constexpr size_t MAX_STEPS = 16;

// Speed factors. A finished program keeps every op's rate in [MIN_RATE, MAX_RATE]: the parser
// clamps it there last, after every speed word and number has acted on it (speed words
// multiply, and "very" squares a slow word, so their product can leave the range).
// A speed typed as a number ("tốc độ 50%", "speed x3") sets the rate within the narrower
// [MIN_STATED_RATE, MAX_STATED_RATE] (x100 reads as 16); speed words may scale it further.
// Evaluation divides periods and durations by the rate and reads a rate below MIN_RATE, which
// only a hand-made op can have, as MIN_RATE (effectiveRate), so that no cycle is infinite.
// A rhythm mask's grid is scaled by the rate too, but never slower than MIN_MASK_GRID_RATE.
constexpr double MIN_RATE = 0.03;
constexpr double MAX_RATE = 32.0;
constexpr double MIN_STATED_RATE = 0.05;
constexpr double MAX_STATED_RATE = 16.0;
constexpr double MIN_MASK_GRID_RATE = 0.05;

// Operation kinds. The value is the index of the kind's tag name (kindName / the lexicon's "act:").
// Values are stored in programs and projects: a new kind is appended, never inserted.
//   Trails  the picture leaves fading copies of its last frames (video feedback)
//   Freeze  the picture itself holds (input and motion) over the op's span
//   Black   the picture is held exactly black over the op's span
//   Whip    a whip pan: one fast sweep across the frame, motion-blurred along its direction
//   Ramp    the step's motion speeds up (or, with a minus sense, slows down) over the step
enum class Kind : uint8_t {
  Zoom, Pan, Scroll, Rotate, Spin, Sway, Shake, Drift, Bounce, Tilt,
  Orbit, Flip, CardSpin, Parallax, Dolly, Squash, Breathe, Wave, Ripple, Swirl,
  Bulge, Wobble, Heat, Kaleido, Mirror, Tile, Tunnel, Rgb, Glitch, Pixel,
  ZoomBlur, Blur, Glow, Vhs, Scan, Flash, Strobe, Blackout, Invert, Hue,
  Gray, Sat, Contrast, Bright, Tint, Snow, Rain, Sparkle, Leak, Sweep,
  Vignette, Grain, Letterbox, FadeIn, FadeOut, Stutter, Hold,
  Trails, Freeze, Black, Whip, Ramp,
};
constexpr int KIND_COUNT = 62;

// Tag name of a kind ("zoom" ... "hold"); "?" for a value outside the enumeration.
const char* kindName(Kind k);

// Envelope, wave and easing curves. 0 means "the kind's own".
enum class Shape : uint8_t {
  None, Sine, Tri, Square, Saw, Punch, Smooth, Bounce, Elastic, Linear, EaseIn, EaseOut,
};

// How an op's strength moves over time. None lets evaluation decide (modeOf).
enum class Mode : uint8_t {
  None, Steady, Ramp, Lfo, Trigger, Alt, Stepped, Noise, Continuous,
};

// Units of numbers, shared by tokens, lexicon meanings and ops.
enum class Unit : uint8_t { None, Factor, Pct, Deg, Turns, Count, Beats, Seconds };

// Axis of a back-and-forth motion.
enum class Axis : uint8_t { None, Horizontal, Vertical, Quad };

// Edge modes: the values of Program::edge and of the plug-in's "Edges" parameter.
enum EdgeMode : int32_t {
  EdgeAuto = 0, EdgeFill = 1, EdgeMirror = 2, EdgeRepeat = 3, EdgeTransparent = 4,
};

// One operation. Trivially copyable, fixed size, no pointers. The defaults are those of an op
// freshly made from an action word before any modifier reaches it.
struct Op {
  Kind kind = Kind::Zoom;
  Mode mode = Mode::None;
  Shape shape = Shape::None;
  float amount = 1.0f;        // strength factor, 1 = the kind's standard; [0, 4]
  float value = 0.0f;         // explicit magnitude in valueUnit; [-100000, 100000]
  Unit valueUnit = Unit::None;  // None, Factor, Pct, Deg or Turns
  float periodBeats = 0.0f;   // cycle length in beats, 0 = the kind's own; [0, 512]
  float periodSeconds = 0.0f; // cycle length in seconds, used instead of periodBeats; [0, 600]
  float delayBeats = 0.0f;    // start offset in beats; [-64, 64]
  uint16_t mask = 0;          // rhythm over 16 sixteenths of a bar; bit 4(b-1) = beat b
  float rate = 1.0f;          // speed factor; [MIN_RATE, MAX_RATE]
  float dirX = 0.0f;          // -1 left, +1 right
  float dirY = 0.0f;          // +1 up, -1 down
  int8_t sign = 0;            // +1, -1 or 0 (unset); for rotations -1 = clockwise
  Axis axis = Axis::None;
  int32_t count = 0;          // segments, slices, cells, waves; 0 = the kind's own, else [1, 64]
  float color[3] = {1.0f, 1.0f, 1.0f};
  bool hasColor = false;
  float durBeats = 0.0f;      // duration at rate 1, beats; [0, 1024]
  float durSeconds = 0.0f;    // duration at rate 1, seconds; [0, 600]
  int8_t build = 0;           // +1 builds up over the step, -1 dies down
  bool sync = false;          // locked to the beat
  bool continuous = false;
  bool pingPong = false;
  bool random = false;
  bool hasCenter = false;
  float centerX = 0.0f;       // zoom focus, fraction of the frame from the centre; [-0.45, 0.45]
  float centerY = 0.0f;
  int16_t srcTok = -1;        // prompt token that produced the op; -1 when the parser added it
};
static_assert(std::is_trivially_copyable<Op>::value, "Op copies as raw bytes");

struct Step {
  float beats = 0.0f;    // explicit duration in beats, 0 = none; [0, 1024]
  float seconds = 0.0f;  // explicit duration in seconds, used when beats is 0; [0, 600]
  bool cut = false;      // entered with a hard cut instead of a blend
  std::vector<Op> ops;
};

// The sections of a song a prompt can name ("drop: zoom đập", "trôi nhẹ ở đoạn breakdown").
// Outside labels what stands outside every section clause: it plays in each section the prompt
// gives no clause of its own.
enum class SectionLabel : uint8_t { Outside, Intro, Build, Drop, Breakdown, Outro };
constexpr int SECTION_LABEL_COUNT = 6;

// Name of a label as songs and prompts spell it ("drop"); "outside" for Outside, "?" for a value
// outside the enumeration.
const char* sectionName(SectionLabel label);

// A part of a prompt with section clauses: its label, its own text (what a host sets as the
// prompt while that section plays) and the steps that text compiles to.
struct Section {
  SectionLabel label = SectionLabel::Outside;
  std::string text;
  std::vector<Step> steps;
};

// A word read as another: what was typed (as typed) and the vocabulary word it was read as.
struct Correction {
  std::string typed;
  std::string read;
};

struct Program {
  // At most MAX_STEPS, played in order and looped. With section clauses: the steps of the
  // first of `sections` that has any (what plays when no song says which section is on).
  std::vector<Step> steps;
  int32_t edge = -1;             // requested edge mode, -1 = none
  float loopBeats = 0.0f;        // loop length in beats, 0 = none, else [0.25, 1024]
  float stutter = 0.0f;          // time quantisation in steps per beat, 0 = off, else >= 1
  float intensity = 1.0f;        // program-wide strength multiplier
  std::vector<std::string> unknown;  // words not understood: at most 6, each at most 24 bytes
  std::vector<Kind> removed;     // kinds switched off by a negation, first mention order
  std::vector<Correction> corrections;  // typing slips read as vocabulary words: at most 6
  int32_t matchedWords = 0;      // prompt tokens covered by lexicon phrases
  // Empty unless the prompt has section clauses. Then: the part outside them first when it
  // holds motion, then each section label in the order the prompt first names it. The other
  // fields of the program are those of the part in `steps`, except that the unknown words,
  // corrections and matched words are those of the whole prompt.
  std::vector<Section> sections;

  Program() = default;
  Program(const Program&) = default;
  Program& operator=(const Program&) = default;
  Program(Program&&) noexcept = default;
  // Takes over the source's five vectors (leaving them empty) and copies every scalar field.
  Program& operator=(Program&& other) noexcept;

  // True when no op of any step has a kind other than Hold.
  bool empty() const;

  // Length of one pass of the program in beats at the given tempo.
  float cycleBeats(double bpm) const;
};

// Kind traits consulted by the prompt parser.
bool acceptsSign(Kind k);    // a sign word can reach it
bool acceptsDir(Kind k);     // a direction word can reach it
bool acceptsDeg(Kind k);     // takes degrees
bool acceptsCount(Kind k);   // takes a count
bool acceptsRot(Kind k);     // takes a clockwise / counter-clockwise word
bool acceptsTurns(Kind k);   // takes turns
bool takesColor(Kind k);     // takes a colour word
bool singlePerStep(Kind k);  // at most one op of the kind per step

// The speed factor evaluation divides periods and durations by: the op's rate, at least MIN_RATE.
inline double effectiveRate(const Op& op) {
  return std::max(static_cast<double>(op.rate), MIN_RATE);
}

// Cells per side of a Tile op's grid: its count (2 when unset), except that a square count of
// at least 4 means that many cells in all (9 is a 3 x 3 grid).
int tileGridSide(const Op& op);

// True for the kinds that need earlier output frames (the plug-in's frame history).
inline bool needsHistory(Kind k) { return k == Kind::Trails || k == Kind::Freeze; }
// True when some op of some step of `program` has a kind for which `test` is true.
bool usesKind(const Program& program, bool (*test)(Kind));
inline bool usesHistory(const Program& program) { return usesKind(program, needsHistory); }
inline bool usesTrails(const Program& program) {
  return usesKind(program, [](Kind k) { return k == Kind::Trails; });
}

// Rhythm mask bit of beat b (1..4) of a bar.
constexpr uint16_t beatBit(int beat) { return static_cast<uint16_t>(1u << (4 * (beat - 1))); }

}  // namespace knt
