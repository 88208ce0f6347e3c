// What each kind does to the frame: one table per family of kinds, each row an op at a chosen
// time and the State fields it must produce. Every field a row does not name must stay neutral,
// so a rule writing the wrong field is caught too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "motion/operation.h"
#include "op_builder.h"

namespace knt {
namespace {

using test::OpB;
using test::inStep;
using test::oneStep;

// Pi in double precision, so expected angles are formed more exactly than the float State fields
// they are checked against.
constexpr double PI = 3.14159265358979323846;
// Radians per degree; rows write angles as 5 * DEG, 30 * DEG and so on.
constexpr double DEG = PI / 180;
// Index in STATE_FIELDS of the field at `offset` bytes into State.
int fieldAt(size_t offset) {
  // Linear scan of the field table by byte offset; if no entry matches, a non-fatal failure is
  // recorded and index 0 is returned so the remaining rows still run.
  for (int i = 0; i < STATE_FIELD_COUNT; ++i)
    if (STATE_FIELDS[i].offset == offset) return i;
  ADD_FAILURE() << "no State field at byte " << offset;
  return 0;
}

// Index in STATE_FIELDS of a field by its name there ("tintColor[1]").
int fieldNamed(const std::string& name) {
  // Matches by the table's own spelling, which is how array elements such as tintColor[1] are
  // reached, since a pointer to a float member cannot name one element of an array member; a miss
  // records a failure and falls back to index 0 as fieldAt does.
  for (int i = 0; i < STATE_FIELD_COUNT; ++i)
    if (name == STATE_FIELDS[i].name) return i;
  ADD_FAILURE() << "no State field " << name;
  return 0;
}

// Byte offset of a float member of State, so a member pointer can be matched against the offsets
// stored in STATE_FIELDS.
size_t offsetOf(float State::*m) {
  // One default State, built once, serves every call; only addresses inside it are used, never its
  // values.
  static const State s;
  // Subtracting char pointers gives the distance in bytes from the start of the object to the
  // member.
  return static_cast<size_t>(reinterpret_cast<const char*>(&(s.*m)) - reinterpret_cast<const char*>(&s));
}

// One field the row names, by member or, for colour components, by name.
struct Expect {
  // Position of the field in STATE_FIELDS, resolved once when the row is built.
  int index;
  // Expected value, kept in double and narrowed to float only when it is written into the expected
  // State.
  double value;
  // The member form goes from member pointer to byte offset to table index, so both constructors
  // end in the same index space.
  Expect(float State::*m, double v) : index(fieldAt(offsetOf(m))), value(v) {}
  Expect(const char* name, double v) : index(fieldNamed(name)), value(v) {}
};

// One row: its name labels failures through SCOPED_TRACE, and an empty expect list means the op
// must leave every field at its default.
struct Case {
  const char* name;
  Op op;
  Ctx ctx;
  std::vector<Expect> expect;
};

// Takes the Ctx by value and returns the changed copy, so a row can adjust the result of oneStep
// or inStep inline; the overlay rows use it because their offsets and seeds follow the seconds
// clock.
Ctx withSeconds(Ctx c, double seconds) {
  c.seconds = seconds;
  return c;
}

// Same pattern for intensity; rows at intensity 0 show which ops still act, such as continuous
// tilt, and which vanish, such as black.
Ctx withIntensity(Ctx c, float intensity) {
  c.intensity = intensity;
  return c;
}

// Runs each row against fresh default States, so rows cannot affect one another.
void checkCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State want;
    // The expected State starts at defaults and receives only the named fields.
    for (const Expect& e : c.expect) stateField(want, e.index) = static_cast<float>(e.value);
    State got;
    // The op is applied once to a default State; anything it writes beyond the named fields shows
    // up as a mismatch below.
    applyOp(c.op, c.ctx, got);
    // Every table field is compared, not only the named ones; the absolute tolerance 2e-6 allows a
    // few float steps for values of a few units, where float spacing is about 2.4e-7.
    for (int i = 0; i < STATE_FIELD_COUNT; ++i)
      EXPECT_NEAR(stateField(got, i), stateField(want, i), 2e-6) << STATE_FIELDS[i].name;
  }
}

// Zoom is a base-2 exponent, matching the exp2 in the shader camera of the cover test, so factor 2
// gives 1; clockwise rotation is negative, so a 90 degree rotate ends at -π/2.
TEST(Effects, CameraAndMotion) {
  // With a 1-beat interval the decay runs over 0.55 beats (the 2-beat flash row below uses 1.1),
  // and 8.585 is 0.55 beats after the 8.035 peak, so the factor is exp(-3.2 * 0.55 / 0.55).
  const double punchTail = std::exp(-3.2);  // punch 0.55 beats after its peak (interval 1)
  // Elastic 0.3 beats after a hit with a 1-beat interval: it rings out over 0.9 beats.
  const double elasticDip = (2.0 / 3) * std::cos(3.5 * PI / 3) * std::exp(-4.0 / 3);
  // Noise seeds the rows expect: the kind's numeric value times 131 plus 7, with +1, +2 and +3 for
  // further channels; shake is sampled at 1.3 * 3.2 and drift at 0.5, both through fbm.
  const uint32_t shakeSeed = uint32_t(Kind::Shake) * 131 + 7, driftSeed = uint32_t(Kind::Drift) * 131 + 7;
  // Ramp rows grow linearly with step progress (zoom 0.38 at 4 of 4 beats, 0.19 at 2 of 4); a
  // diagonal pan direction is normalised, so (1, 1) gives 0.12 / sqrt 2 on each axis; an axis or
  // direction option moves the value to another field, as tilt forward writes tiltX instead of
  // tiltY.
  checkCases({
      {"zoom ramp, full progress", OpB(Kind::Zoom), inStep(4, 4), {{&State::zoom, 0.38}}},
      {"zoom factor 2", OpB(Kind::Zoom).value(2, Unit::Factor), inStep(4, 4), {{&State::zoom, 1.0}}},
      {"zoom ramp, half way", OpB(Kind::Zoom), inStep(2, 4), {{&State::zoom, 0.19}}},
      {"zoom centre before it moves", OpB(Kind::Zoom).center(0.2f, -0.1f), inStep(0, 4),
       {{&State::focusX, 0.2}, {&State::focusY, -0.1}, {&State::focusWeight, 1}}},
      {"zoom on the beat, peak", OpB(Kind::Zoom).sync(), oneStep(8.035), {{&State::zoom, 0.14}}},
      {"zoom on the beat, decayed", OpB(Kind::Zoom).sync(), oneStep(8.585), {{&State::zoom, 0.14 * punchTail}}},
      {"zoom out ping-pong, mid cycle", OpB(Kind::Zoom).pingPong().sign(-1), oneStep(4), {{&State::zoom, -0.3}}},
      {"pan 50 percent", OpB(Kind::Pan).value(50, Unit::Pct), inStep(4, 4), {{&State::panX, 0.5}}},
      {"pan up", OpB(Kind::Pan).dir(0, 1), inStep(4, 4), {{&State::panY, 0.12}}},
      {"pan diagonal is normalised", OpB(Kind::Pan).dir(1, 1), inStep(4, 4),
       {{&State::panX, 0.12 / std::sqrt(2.0)}, {&State::panY, 0.12 / std::sqrt(2.0)}}},
      {"pan centred in a one-step loop", OpB(Kind::Pan), oneStep(0), {{&State::panX, -0.06}}},
      {"pan on the beat, mid swing", OpB(Kind::Pan).sync(), oneStep(0.15), {{&State::panX, 0.03 * 0.75}}},
      {"rotate 90 degrees turns clockwise", OpB(Kind::Rotate).value(90, Unit::Deg), inStep(4, 4),
       {{&State::rotation, -PI / 2}}},
      {"spin 2 turns: a turn per 16 beats", OpB(Kind::Spin).value(2, Unit::Turns), inStep(4, 16),
       {{&State::rotation, -PI / 2}}},
      {"spin counter-clockwise", OpB(Kind::Spin).sign(1), oneStep(8), {{&State::rotation, PI / 2}}},
      {"rotate 30 degrees per beat", OpB(Kind::Rotate).sync().value(30, Unit::Deg), oneStep(2.5),
       {{&State::rotation, -PI / 2}}},
      {"sway quarter cycle", OpB(Kind::Sway), oneStep(2), {{&State::rotation, 5 * DEG}}},
      {"sway on the beat, odd trigger", OpB(Kind::Sway).sync(), oneStep(1.15), {{&State::rotation, -0.75 * 5 * DEG}}},
      {"shake", OpB(Kind::Shake), oneStep(1.3),
       {{&State::panX, 0.012 * fbm(1.3 * 3.2, shakeSeed)},
        {&State::panY, 0.012 * fbm(1.3 * 3.2, shakeSeed + 1)},
        {&State::rotation, 0.008 * fbm(1.3 * 3.2, shakeSeed + 2)}}},
      {"shake sideways only", OpB(Kind::Shake).axis(Axis::Horizontal), oneStep(1.3),
       {{&State::panX, 0.012 * fbm(1.3 * 3.2, shakeSeed)}, {&State::rotation, 0.008 * fbm(1.3 * 3.2, shakeSeed + 2)}}},
      {"drift rising", OpB(Kind::Drift).dir(0, 1), oneStep(3),
       {{&State::panX, 0.028 * fbm(0.5, driftSeed)},
        {&State::panY, 0.022 * fbm(0.5, driftSeed + 1) + 0.02 * std::sin(2 * PI * 3 / 16)},
        {&State::rotation, 0.02 * fbm(0.5, driftSeed + 2)},
        {&State::zoom, 0.05 * (0.5 + 0.5 * fbm(0.5, driftSeed + 3))}}},
      {"bounce", OpB(Kind::Bounce), oneStep(0.5), {{&State::panY, -0.04}}},
      {"bounce downwards", OpB(Kind::Bounce).dir(0, -1), oneStep(0.5), {{&State::panY, 0.04}}},
      {"tilt 30 degrees", OpB(Kind::Tilt).value(30, Unit::Deg), inStep(4, 4), {{&State::tiltY, 30 * DEG}}},
      {"tilt forward turns about x", OpB(Kind::Tilt).dir(0, 1).value(30, Unit::Deg), inStep(4, 4),
       {{&State::tiltX, 30 * DEG}}},
      {"tilt on the beat", OpB(Kind::Tilt).sync(), oneStep(0.035), {{&State::tiltY, 10 * DEG}}},
      {"tilt continuous", OpB(Kind::Tilt).continuous(), oneStep(4), {{&State::tiltY, PI / 2}}},
      {"tilt continuous at intensity 0", OpB(Kind::Tilt).continuous(), withIntensity(oneStep(4), 0),
       {{&State::tiltY, PI / 2}}},
      {"orbit quarter cycle", OpB(Kind::Orbit), oneStep(4), {{&State::tiltY, 12 * DEG}, {&State::tiltX, 0}}},
      {"flip: half a turn per trigger", OpB(Kind::Flip), oneStep(2), {{&State::tiltY, PI}}},
      {"flip mid transition", OpB(Kind::Flip), oneStep(4.7), {{&State::tiltY, 1.875 * PI}}},
      {"flip continuous, vertical", OpB(Kind::Flip).continuous().axis(Axis::Vertical), inStep(1, 4),
       {{&State::tiltX, PI / 2}}},
      {"flip continuous below the gate", OpB(Kind::Flip).continuous().amount(0.01f), inStep(1, 4), {}},
      {"card spin", OpB(Kind::CardSpin), oneStep(4), {{&State::tiltY, PI / 2}}},
      {"parallax", OpB(Kind::Parallax).amount(0.5f), oneStep(4),
       {{&State::parallax, 0.5}, {&State::parallaxX, 0.0175}}},
      {"parallax on the beat, left and up", OpB(Kind::Parallax).sync().dir(-1, 1), oneStep(0.035),
       {{&State::parallax, 1}, {&State::parallaxX, -0.05}, {&State::parallaxY, 0.05}}},
      {"dolly", OpB(Kind::Dolly), inStep(4, 4), {{&State::zoom, 0.32}, {&State::dolly, -0.5}, {&State::parallax, 1}}},
      {"squash at the hit", OpB(Kind::Squash), oneStep(0), {{&State::stretchX, 0.11}, {&State::stretchY, -0.16}}},
      {"squash ringing back", OpB(Kind::Squash), oneStep(0.3), {{&State::stretchX, 0.11 * elasticDip}, {&State::stretchY, -0.16 * elasticDip}}},
      {"breathe out", OpB(Kind::Breathe).sign(-1), oneStep(4), {{&State::zoom, -0.075}}},
  });
}

// Counts map per kind in these rows: ripple count 3 sets frequency 20, kaleido 40 is held to 24
// segments, and tile 4, 9 and 16 become 2, 3 and 4 per side while 10 becomes 8 and 3 and 1 pass
// unchanged; beat-synced mirror and tile set their field on an even trigger and leave the State
// neutral on an odd one.
TEST(Effects, DistortionAndLayout) {
  checkCases({
      {"wave", OpB(Kind::Wave), oneStep(1), {{&State::waveAmpX, 0.012}, {&State::wavePhase, PI / 2}}},
      {"wave vertical, 5 waves", OpB(Kind::Wave).axis(Axis::Vertical).count(5), oneStep(1),
       {{&State::waveAmpY, 0.012}, {&State::waveFreq, 5}, {&State::wavePhase, PI / 2}}},
      {"wave on the beat", OpB(Kind::Wave).sync(), oneStep(0.585),
       {{&State::waveAmpX, 0.012 * std::exp(-3.2)}, {&State::wavePhase, 2 * PI * 0.585 / 4}}},
      {"ripple", OpB(Kind::Ripple), oneStep(0.5), {{&State::rippleAmp, 0.006}, {&State::ripplePhase, PI / 2}}},
      {"ripple, 3 rings", OpB(Kind::Ripple).count(3), oneStep(0.5),
       {{&State::rippleAmp, 0.006}, {&State::rippleFreq, 20}, {&State::ripplePhase, PI / 2}}},
      {"ripple ring from the beat", OpB(Kind::Ripple).sync(), oneStep(0.25),
       {{&State::rippleAmp, 0.014 * 0.75}, {&State::rippleRing, 0.3}}},
      {"swirl", OpB(Kind::Swirl), oneStep(2), {{&State::swirl, 1.2}}},
      {"swirl steady clockwise", OpB(Kind::Swirl).continuous().sign(-1), oneStep(2), {{&State::swirl, -1}}},
      {"swirl on the beat", OpB(Kind::Swirl).sync(), oneStep(0.035), {{&State::swirl, 1}}},
      {"bulge", OpB(Kind::Bulge), oneStep(1), {{&State::bulge, 0.45}}},
      {"pinch pulsing", OpB(Kind::Bulge).pingPong().sign(-1), oneStep(4), {{&State::bulge, -0.45}}},
      {"wobble", OpB(Kind::Wobble), oneStep(2), {{&State::wobbleAmp, 0.016}, {&State::wobblePhase, PI / 2}}},
      {"heat", OpB(Kind::Heat), oneStep(0.25), {{&State::heatAmp, 0.0035}, {&State::heatPhase, PI / 2}}},
      {"kaleido", OpB(Kind::Kaleido), oneStep(8), {{&State::kaleido, 1}, {&State::kaleidoRotation, PI / 2}}},
      {"kaleido count 1", OpB(Kind::Kaleido).count(1).sign(-1), oneStep(8),
       {{&State::kaleido, 1}, {&State::kaleidoRotation, -PI / 2}}},
      {"kaleido count 8", OpB(Kind::Kaleido).count(8), oneStep(0),
       {{&State::kaleido, 1}, {&State::kaleidoSegments, 8}}},
      {"kaleido count 40", OpB(Kind::Kaleido).count(40), oneStep(0),
       {{&State::kaleido, 1}, {&State::kaleidoSegments, 24}}},
      {"kaleido stepping a segment per beat", OpB(Kind::Kaleido).sync(), oneStep(0.5),
       {{&State::kaleido, 1}, {&State::kaleidoRotation, PI / 3}}},
      {"kaleido below the gate", OpB(Kind::Kaleido).amount(0.01f), oneStep(8), {}},
      {"mirror", OpB(Kind::Mirror), oneStep(1), {{&State::mirror, 1}}},
      {"mirror top-bottom", OpB(Kind::Mirror).axis(Axis::Vertical), oneStep(1), {{&State::mirror, 1}, {&State::mirrorMode, 1}}},
      {"mirror four-way", OpB(Kind::Mirror).axis(Axis::Quad), oneStep(1), {{&State::mirror, 1}, {&State::mirrorMode, 2}}},
      {"mirror on the beat, even trigger", OpB(Kind::Mirror).sync(), oneStep(2.5), {{&State::mirror, 1}}},
      {"mirror on the beat, odd trigger", OpB(Kind::Mirror).sync(), oneStep(3.5), {}},
      {"tile", OpB(Kind::Tile), oneStep(1), {{&State::tile, 1}}},
      {"tile 9 is 3 x 3", OpB(Kind::Tile).count(9), oneStep(1), {{&State::tile, 1}, {&State::tileCount, 3}}},
      {"tile 16 is 4 x 4", OpB(Kind::Tile).count(16), oneStep(1), {{&State::tile, 1}, {&State::tileCount, 4}}},
      {"tile 4 is 2 x 2", OpB(Kind::Tile).count(4), oneStep(1), {{&State::tile, 1}, {&State::tileCount, 2}}},
      {"tile 10 clamps to 8", OpB(Kind::Tile).count(10), oneStep(1), {{&State::tile, 1}, {&State::tileCount, 8}}},
      {"tile 3", OpB(Kind::Tile).count(3), oneStep(1), {{&State::tile, 1}, {&State::tileCount, 3}}},
      {"tile 1", OpB(Kind::Tile).count(1), oneStep(1), {{&State::tile, 1}, {&State::tileCount, 1}}},
      {"tile on the beat, odd trigger", OpB(Kind::Tile).sync(), oneStep(1.5), {}},
      {"tunnel", OpB(Kind::Tunnel), oneStep(1), {{&State::tunnel, 1}, {&State::tunnelPhase, 0.25}}},
      {"tunnel backwards", OpB(Kind::Tunnel).sign(-1), oneStep(1), {{&State::tunnel, 1}, {&State::tunnelPhase, -0.25}}},
      {"scroll", OpB(Kind::Scroll), oneStep(8), {{&State::scrollX, 0.5}, {&State::scrollOn, 1}}},
      {"scroll up", OpB(Kind::Scroll).dir(0, 1), oneStep(8), {{&State::scrollY, -0.5}, {&State::scrollOn, 1}}},
      {"scroll a quarter frame per beat", OpB(Kind::Scroll).sync(), oneStep(2.5),
       {{&State::scrollX, 0.75}, {&State::scrollOn, 1}}},
  });
}

TEST(Effects, Image) {
  // Seed in the same form as the noise seeds of the camera rows, so the slot search below draws
  // the same hash values the rows expect the op to use.
  const uint32_t glitchSeed = uint32_t(Kind::Glitch) * 131 + 7;
  // First sixteenth slots whose hash lets a glitch burst through, and one that does not.
  int64_t fires = -1, quiet = -1;
  // Walks sixteenth slots from 0 until one slot with a hash below 0.28 and one at or above it have
  // both been found; slot k starts at k / 4 beats, so the rows probe (k + 0.12) / 4, a little way
  // inside the slot.
  for (int64_t k = 0; fires < 0 || quiet < 0; ++k) {
    if (hash01(glitchSeed, k) < 0.28f) {
      if (fires < 0) fires = k;
    } else if (quiet < 0) {
      quiet = k;
    }
  }
  // A coloured glow; its row expects the colour in tintColor, so glow and tint write the same
  // colour fields.
  const Op red = OpB(Kind::Glow).color(1, 0.2f, 0.1f);
  // Rows show the caps: vhs amount 3 holds strength 2, invert and gray amount 2 hold 1, and the
  // strobe's blackout follows its amount up to 1; a clearing blur (sign -1) goes 0.8, 0.4, then
  // neutral across its step, and the expected glitch seed is the slot index modulo 997.
  checkCases({
      {"rgb", OpB(Kind::Rgb), oneStep(4), {{&State::rgbSplit, 0.0055}, {&State::rgbAngle, PI / 8}}},
      {"rgb on the beat", OpB(Kind::Rgb).sync(), oneStep(0.035),
       {{&State::rgbSplit, 0.016}, {&State::rgbAngle, PI / 2 * 0.035 / 16}}},
      {"rgb steady vertical", OpB(Kind::Rgb).mode(Mode::Steady).axis(Axis::Vertical), oneStep(4),
       {{&State::rgbSplit, 0.006}, {&State::rgbAngle, PI / 2}}},
      {"glitch on the beat", OpB(Kind::Glitch).sync(), oneStep(125.035), {{&State::glitch, 1}, {&State::glitchSeed, 3}}},
      {"glitch burst", OpB(Kind::Glitch), oneStep((fires + 0.12) / 4.0),
       {{&State::glitch, 1}, {&State::glitchSeed, double(fires % 997)}}},
      {"glitch quiet slot", OpB(Kind::Glitch), oneStep((quiet + 0.12) / 4.0), {{&State::glitchSeed, double(quiet % 997)}}},
      {"pixel", OpB(Kind::Pixel), oneStep(1), {{&State::pixelate, 0.55}}},
      {"pixel pulsing", OpB(Kind::Pixel).pingPong(), oneStep(4), {{&State::pixelate, 0.6}}},
      {"pixel on the beat", OpB(Kind::Pixel).sync(), oneStep(0.035), {{&State::pixelate, 0.85}}},
      {"zoom blur", OpB(Kind::ZoomBlur), oneStep(1), {{&State::zoomBlur, 0.06}}},
      {"zoom blur on the beat", OpB(Kind::ZoomBlur).sync(), oneStep(0.035), {{&State::zoomBlur, 0.22}}},
      {"blur", OpB(Kind::Blur), oneStep(1), {{&State::blur, 0.45}}},
      {"blur clearing, start", OpB(Kind::Blur).sign(-1), inStep(0, 4), {{&State::blur, 0.8}}},
      {"blur clearing, half way", OpB(Kind::Blur).sign(-1), inStep(2, 4), {{&State::blur, 0.4}}},
      {"blur clearing, done", OpB(Kind::Blur).sign(-1), inStep(4, 4), {}},
      {"glow in red", red, oneStep(1),
       {{&State::glow, 0.5}, {"tintColor[0]", 1}, {"tintColor[1]", 0.2}, {"tintColor[2]", 0.1}}},
      {"glow on the beat", OpB(Kind::Glow).sync(), oneStep(0.035), {{&State::glow, 0.9}}},
      {"vhs, strength capped at 2", OpB(Kind::Vhs).amount(3), withSeconds(oneStep(1), 100),
       {{&State::vhs, 2}, {&State::vhsSeed, 9}, {&State::scanlines, 0.9}}},
      {"scanlines", OpB(Kind::Scan), oneStep(1), {{&State::scanlines, 0.6}}},
      {"flash", OpB(Kind::Flash).color(0, 0, 1), oneStep(0.035),
       {{&State::flash, 0.6}, {"flashColor[0]", 0}, {"flashColor[1]", 0}}},
      {"strobe in colour, first half", OpB(Kind::Strobe).color(1, 0, 0), oneStep(0.1),
       {{&State::flash, 1}, {"flashColor[1]", 0}, {"flashColor[2]", 0}}},
      {"strobe in colour, second half", OpB(Kind::Strobe).color(1, 0, 0), oneStep(0.3),
       {{"flashColor[1]", 0}, {"flashColor[2]", 0}}},
      {"strobe, first half", OpB(Kind::Strobe).amount(2), oneStep(0.1), {}},
      {"strobe, second half", OpB(Kind::Strobe).amount(2), oneStep(0.3), {{&State::blackout, 1}}},
      {"strobe half strength", OpB(Kind::Strobe).amount(0.5f), oneStep(0.8), {{&State::blackout, 0.5}}},
      {"blackout", OpB(Kind::Blackout), oneStep(0.035), {{&State::blackout, 0.85}}},
      {"flash on beats 2 and 4, at beat 2", OpB(Kind::Flash).mask(0x1010), oneStep(9.035), {{&State::flash, 0.6}}},
      // Half a beat into the bar the last hit was beat 4 of the previous bar, 1.535 beats ago;
      // with 2 beats between hits the punch decays over 1.1 beats.
      {"flash on beats 2 and 4, between hits", OpB(Kind::Flash).mask(0x1010), oneStep(8.535),
       {{&State::flash, 0.6 * std::exp(-3.2 * 1.5 / 1.1)}}},
      {"invert capped at 1", OpB(Kind::Invert).amount(2), oneStep(1), {{&State::invert, 1}}},
      {"invert on the beat, first half", OpB(Kind::Invert).sync(), oneStep(0.25), {{&State::invert, 1}}},
      {"invert on the beat, second half", OpB(Kind::Invert).sync(), oneStep(0.75), {}},
      {"hue stepping a sixth per beat", OpB(Kind::Hue).sync(), oneStep(1.5), {{&State::hue, 2 * PI / 3}}},
      {"hue stepping 45 degrees", OpB(Kind::Hue).sync().value(45, Unit::Deg), oneStep(1.5), {{&State::hue, PI / 2}}},
      {"hue shifted 90 degrees", OpB(Kind::Hue).value(90, Unit::Deg), oneStep(1.5), {{&State::hue, PI / 2}}},
      {"hue cycling", OpB(Kind::Hue), oneStep(4), {{&State::hue, PI / 2}}},
      {"gray capped at 1", OpB(Kind::Gray).amount(2), oneStep(1), {{&State::gray, 1}}},
      {"saturation down", OpB(Kind::Sat).sign(-1), oneStep(1), {{&State::saturation, -0.6}}},
      {"contrast", OpB(Kind::Contrast), oneStep(1), {{&State::contrast, 0.35}}},
      {"brighter", OpB(Kind::Bright), oneStep(1), {{&State::brightness, 0.15}}},
      {"darker", OpB(Kind::Bright).sign(-1), oneStep(1), {{&State::brightness, -0.25}}},
      {"brightness pulsing", OpB(Kind::Bright).pingPong(), oneStep(2), {{&State::brightness, 0.25}}},
      {"tint", OpB(Kind::Tint).color(0, 1, 0), oneStep(1), {{&State::tint, 0.4}, {"tintColor[0]", 0}, {"tintColor[2]", 0}}},
  });
}

// Snow, rain, sparkle and grain offsets follow the seconds clock, so their rows set it with
// withSeconds; the sweep-every-beat row writes out the smootherstep 6t^5 - 15t^4 + 10t^3 at t =
// 0.25, stretched from 0..1 onto -0.9..0.9 by 1.8 s - 0.9.
TEST(Effects, Overlays) {
  checkCases({
      {"snow", OpB(Kind::Snow), withSeconds(oneStep(1), 10),
       {{&State::snow, 1}, {&State::snowOffset, 3.5}, {&State::swayPhase, PI}}},
      {"rain, offset wraps at 64", OpB(Kind::Rain), withSeconds(oneStep(1), 100),
       {{&State::rain, 1}, {&State::rainOffset, 28}}},
      {"sparkles in gold", OpB(Kind::Sparkle).color(1, 0.8f, 0.2f), withSeconds(oneStep(1), 1),
       {{&State::sparkle, 1}, {&State::sparklePhase, 1.4 * PI}, {"tintColor[1]", 0.8}, {"tintColor[2]", 0.2}}},
      {"leak", OpB(Kind::Leak), oneStep(4), {{&State::leak, 0.55}, {&State::leakPhase, PI / 2}}},
      {"sweep mid pass", OpB(Kind::Sweep), oneStep(0.75), {{&State::sweep, 0.7}, {&State::sweepPos, 0}}},
      {"sweep after its pass", OpB(Kind::Sweep), oneStep(2), {{&State::sweepPos, 0.9}}},
      {"sweep every beat", OpB(Kind::Sweep).sync(), oneStep(0.25),
       {{&State::sweep, 0.7}, {&State::sweepPos, 1.8 * (0.25 * 0.25 * 0.25 * (0.25 * (6 * 0.25 - 15) + 10)) - 0.9}}},
      {"vignette", OpB(Kind::Vignette), oneStep(1), {{&State::vignette, 0.6}}},
      {"grain", OpB(Kind::Grain), withSeconds(oneStep(1), 10), {{&State::grain, 0.5}, {&State::grainSeed, 240}}},
      {"letterbox", OpB(Kind::Letterbox).amount(0.3f), oneStep(1), {{&State::letterbox, 0.3}}},
  });
}

// The frame's own effects: trails, held pictures and whip pans. A held op holds over its step
// (or its stated duration), or on the beat for one beat from each trigger; a whip sweeps two
// frames in the half beat after its trigger.
TEST(Effects, FrameKinds) {
  // Evaluates to 0.46875; the diagonal row scales it by sqrt(0.5) per axis, the same factor as its
  // normalised direction, with the streak taking the direction's sign and the scroll the opposite
  // sign.
  const double streak = 60.0 * 0.25 * 0.25 / 0.5 / 16.0;  // at the middle of the sweep
  // Hold windows end exclusively: a 2-beat black holds at 1.99 but not at 2.0, and a period-8
  // freeze triggered at beat 8 is over at 9.0; beatBit(4) holds through the fourth beat of each
  // bar, 3..4 and 7..8, and freeze counts its triggers, 1 in the first bar and 2 in the next.
  checkCases({
      {"trails steady", OpB(Kind::Trails), oneStep(3), {{&State::trails, 1}}},
      {"strong trails", OpB(Kind::Trails).amount(2), oneStep(3), {{&State::trails, 2}}},
      {"trails on the beat, at the punch's top", OpB(Kind::Trails).sync(), oneStep(0.035), {{&State::trails, 1}}},
      {"black over its step", OpB(Kind::Black), inStep(3.99, 4), {{&State::black, 1}}},
      {"black for 2 beats, inside", OpB(Kind::Black).durBeats(2), inStep(1.99, 4), {{&State::black, 1}}},
      {"black for 2 beats, after", OpB(Kind::Black).durBeats(2), inStep(2.0, 4), {}},
      {"black without strength", OpB(Kind::Black), withIntensity(inStep(1, 4), 0), {}},
      {"black on beat 4", OpB(Kind::Black).mask(beatBit(4)), oneStep(7.5), {{&State::black, 1}}},
      {"black on beat 4, beat 3", OpB(Kind::Black).mask(beatBit(4)), oneStep(6.99), {}},
      {"freeze over its step", OpB(Kind::Freeze), inStep(0, 4), {{&State::freeze, 1}}},
      {"freeze on beat 4, first bar", OpB(Kind::Freeze).mask(beatBit(4)), oneStep(3.5), {{&State::freeze, 1}}},
      {"freeze on beat 4, next bar", OpB(Kind::Freeze).mask(beatBit(4)), oneStep(7.5), {{&State::freeze, 2}}},
      {"freeze every 2 bars holds 1 beat", OpB(Kind::Freeze).period(8), oneStep(9.0), {}},
      {"whip right, mid-sweep", OpB(Kind::Whip).sync(), oneStep(4.25),
       {{&State::scrollX, -1}, {&State::scrollOn, 1}, {&State::whipX, streak}}},
      {"whip up-left", OpB(Kind::Whip).sync().dir(-1, 1), oneStep(4.25),
       {{&State::scrollX, std::sqrt(0.5)},
        {&State::scrollY, -std::sqrt(0.5)},
        {&State::scrollOn, 1},
        {&State::whipX, -streak * std::sqrt(0.5)},
        {&State::whipY, streak * std::sqrt(0.5)}}},
      {"whip, sweep over", OpB(Kind::Whip).sync(), oneStep(4.5), {}},
      {"whip without sync: once a bar", OpB(Kind::Whip), oneStep(2.25), {}},
  });
}

// One State receives every op in turn, so each check sees what the earlier ops left behind.
TEST(Effects, RepeatedOpsAddOrKeepTheLarger) {
  State s;
  const Ctx ctx = oneStep(0.035);
  applyOp(OpB(Kind::Glitch).sync(), ctx, s);
  // The first glitch contributes 1 at its peak and this half-strength one 0.5, summed to 1.5.
  applyOp(OpB(Kind::Glitch).sync().amount(0.5f), ctx, s);
  EXPECT_NEAR(s.glitch, 1.5, 1e-6);
  applyOp(OpB(Kind::Letterbox).amount(0.7f), ctx, s);
  // Letterbox keeps the larger value, so 0.3 after 0.7 leaves 0.7.
  applyOp(OpB(Kind::Letterbox).amount(0.3f), ctx, s);
  EXPECT_NEAR(s.letterbox, 0.7, 1e-6);
  // Amount 2 wins the maximum and is then capped to exactly 1.
  applyOp(OpB(Kind::Letterbox).amount(2), ctx, s);
  EXPECT_EQ(s.letterbox, 1.0f);
  // Set fields: the later op wins.
  applyOp(OpB(Kind::Wave).count(4), ctx, s);
  applyOp(OpB(Kind::Wave).count(7), ctx, s);
  EXPECT_EQ(s.waveFreq, 7.0f);
  // The wave amplitudes still add, 0.012 + 0.012, even though the frequency was replaced.
  EXPECT_NEAR(s.waveAmpX, 0.024, 1e-6);
}

TEST(Effects, RampsHandTheirEndOnToLaterSteps) {
  // A quarter turn clockwise in the first of three 4-beat steps: the later steps start from it.
  const Program p = test::programOf({{OpB(Kind::Rotate).value(90, Unit::Deg)}, {OpB(Kind::Hold)}, {OpB(Kind::Sway).amount(0)}});
  struct Row {
    double localBeats, rotation;
  } rows[] = {{2, -PI / 4}, {6, -PI / 2}, {10, -PI / 2}, {11.9, -PI / 2}};
  for (const Row& r : rows) {
    TimeCtx t;
    // The global and local beat clocks are set equal, so both count from the program's start at
    // beat 0.
    t.beats = t.localBeats = r.localBeats;
    // A fresh State per row, so each evaluation starts from defaults.
    State s;
    evaluate(p, t, s);
    EXPECT_NEAR(s.rotation, r.rotation, 1e-6) << r.localBeats;
  }
}

// The cover probes read every time-dependent factor at its extremes: high in probe 1, low in
// probe 2, with the clock at 0.
TEST(Effects, CoverProbes) {
  // One probe row: single picks a one-step loop at beat 0 rather than the start of a 16-beat step,
  // and field names the one State member whose high and low values are checked.
  struct Row {
    const char* name;
    Op op;
    bool single;
    float State::*field;
    double high, low;
  } rows[] = {
      {"zoom ramp", OpB(Kind::Zoom), false, &State::zoom, 0.38, 0},
      {"zoom ramp building up", OpB(Kind::Zoom).build(1), false, &State::zoom, 0.38, 0},
      {"zoom on the beat", OpB(Kind::Zoom).sync(), true, &State::zoom, 0.14, 0},
      {"zoom ping-pong", OpB(Kind::Zoom).pingPong(), true, &State::zoom, 0.3, 0},
      {"zoom noise", OpB(Kind::Zoom).random(), true, &State::zoom, 0.08, -0.08},
      {"pan ramp, centred loop", OpB(Kind::Pan), true, &State::panX, 0.06, -0.06},
      {"pan ramp in a step", OpB(Kind::Pan), false, &State::panX, 0.12, 0},
      {"pan alternating", OpB(Kind::Pan).sync(), true, &State::panX, 0.03, -0.03},
      {"rotate ramp 90, centred", OpB(Kind::Rotate).value(90, Unit::Deg), true, &State::rotation, -PI / 4, PI / 4},
      {"spin", OpB(Kind::Spin), true, &State::rotation, PI / 2, -PI / 2},
      {"rotate stepped", OpB(Kind::Rotate).sync().value(30, Unit::Deg), true, &State::rotation, PI / 2, -PI / 2},
      {"rotate ping-pong", OpB(Kind::Rotate).pingPong(), true, &State::rotation, -8 * DEG, 8 * DEG},
      {"sway", OpB(Kind::Sway), true, &State::rotation, 5 * DEG, -5 * DEG},
      {"shake", OpB(Kind::Shake), true, &State::panX, 0.012, -0.012},
      {"shake on the beat", OpB(Kind::Shake).sync(), true, &State::panX, 0.03, 0},
      {"drift zoom", OpB(Kind::Drift), true, &State::zoom, 0.05, 0},
      {"drift rising", OpB(Kind::Drift).dir(0, 1), true, &State::panY, 0.042, -0.042},
      {"bounce", OpB(Kind::Bounce), true, &State::panY, -0.04, 0},
      {"tilt wave", OpB(Kind::Tilt), true, &State::tiltY, 14 * DEG, -14 * DEG},
      {"tilt continuous", OpB(Kind::Tilt).continuous(), true, &State::tiltY, PI, -PI},
      {"orbit sine", OpB(Kind::Orbit), true, &State::tiltY, 12 * DEG, -12 * DEG},
      {"orbit cosine", OpB(Kind::Orbit), true, &State::tiltX, 0.6 * 12 * DEG, -0.6 * 12 * DEG},
      {"flip stepped", OpB(Kind::Flip), true, &State::tiltY, PI, -PI},
      {"flip continuous", OpB(Kind::Flip).continuous(), true, &State::tiltY, PI, -PI},
      {"flip continuous below the gate", OpB(Kind::Flip).continuous().amount(0.01f), true, &State::tiltY, 0, 0},
      {"card spin", OpB(Kind::CardSpin), true, &State::tiltY, PI, -PI},
      {"parallax x", OpB(Kind::Parallax), true, &State::parallaxX, 0.035, -0.035},
      {"parallax y", OpB(Kind::Parallax), true, &State::parallaxY, 0.018, -0.018},
      {"dolly", OpB(Kind::Dolly), false, &State::dolly, -0.5, 0},
      {"squash", OpB(Kind::Squash), true, &State::stretchY, -0.16, 0},
      {"breathe", OpB(Kind::Breathe), true, &State::zoom, 0.075, 0},
      {"wave", OpB(Kind::Wave), true, &State::waveAmpX, 0.012, 0.012},
      {"ripple ring", OpB(Kind::Ripple).sync(), true, &State::rippleAmp, 0.014, 0},
      {"blur clearing", OpB(Kind::Blur).sign(-1), false, &State::blur, 0.8, 0},
      {"rgb", OpB(Kind::Rgb), true, &State::rgbSplit, 0.0055, 0},
      {"strobe", OpB(Kind::Strobe), true, &State::blackout, 1, 0},
      {"strobe in colour", OpB(Kind::Strobe).color(1, 0, 0), true, &State::flash, 1, 0},
      {"sweep", OpB(Kind::Sweep), true, &State::sweep, 0.7, 0},
  };
  for (const Row& r : rows) {
    // Both probes sample beat 0 of the chosen context, so any difference between high and low
    // comes from coverMode alone.
    Ctx ctx = r.single ? oneStep(0) : inStep(0, 16);
    // Mode 1 asks for the high extreme.
    ctx.coverMode = 1;
    State high, low;
    applyOp(r.op, ctx, high);
    // Only coverMode changes before the second call, and the low State starts fresh.
    ctx.coverMode = 2;
    applyOp(r.op, ctx, low);
    // Wave reads 0.012 in both probes, so a value that does not vary with time is the same in
    // each; rows such as the centred rotate ramp (-π/4 high, π/4 low) show that high is the first
    // extreme, not the larger number.
    EXPECT_NEAR(high.*r.field, r.high, 1e-6) << r.name;
    EXPECT_NEAR(low.*r.field, r.low, 1e-6) << r.name;
  }
}

}  // namespace
}  // namespace knt
