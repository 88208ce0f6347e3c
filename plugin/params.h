// The host parameters of the effect, stated once. Each row of PARAMS gives a parameter's
// name, FFGL type, default, the range the host's control shows, the values the object
// accepts, how a value is stored, its option elements, what it does and the option of the
// kinetra tool that sets it. The Kinetra object
// declares, stores and reads its parameters from this table; the clock takes its defaults
// from it; the kinetra tool builds its render options, their checks and their help from it,
// and prints it for docs/parameters.md (`make docs`).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "describe/describe.h"
#include "ffgl/ffgl_abi.h"

namespace knt {

// Host parameters, by index: the order of PARAMS and of the host's table.
enum Param : uint32_t {
  PARAM_PROMPT = 0,
  PARAM_AI_READ,
  PARAM_PRESET,
  PARAM_INTENSITY,
  PARAM_SPEED,
  PARAM_SYNC,
  PARAM_MANUAL_BPM,
  PARAM_BEAT_OFFSET,
  PARAM_SMOOTH,
  PARAM_EDGES,
  PARAM_MIX,
  PARAM_RESTART,
  PARAM_FREEZE,
  PARAM_QUALITY,
  PARAM_LANGUAGE,
  PARAM_COUNT,
};

// The prompt a new instance starts with (the "Prompt" default).
inline constexpr const char* DEFAULT_PROMPT = "zoom nhẹ theo nhịp, trôi nhẹ";

// How the object stores a value the host sets (a value that is not finite is refused first).
enum class Stored : uint8_t {
  Text,     // a text: set as text, never as a number
  Clamped,  // clamped to the accepted range
  Rounded,  // rounded to the nearest whole number, halves away from zero, then clamped to the
            // elements (an option: element i has the value i)
  Switch,   // 1 above 0.5, else 0
  Raw,      // kept as sent: a button, whose rising edge through 0.5 is what acts
  OneShot,  // acted upon, then back to the default: a selector that always shows its default
};

struct Range {
  float lo, hi;
};

constexpr int MAX_ELEMENTS = 5;

// The kinetra tool's command-line option for a parameter: its name after "--" (nullptr for
// none), the letter its value goes by in the help, a note for the help, and for an option or
// an on/off parameter the word for each value (none given: the element names in lower case).
struct ToolOption {
  const char* name;
  const char* placeholder;
  const char* note;
  const char* words[MAX_ELEMENTS];
};

struct ParamDef {
  const char* name;
  uint32_t type;  // FF_TYPE_*
  Stored stored;
  float defaultValue;       // every type but text
  const char* defaultText;  // text parameters
  // Standard parameters only. `shown` is the range of the host's control; `accepted` is what
  // the object keeps of a value set beyond it (see PARAMS).
  Range shown, accepted;
  const char* elements[MAX_ELEMENTS];  // option elements in value order; "Preset" adds the presets
  const char* meaning;                 // what the parameter does, in a line
  ToolOption option;
};

// Most standard parameters accept exactly the range their control shows. "Manual BPM" and
// "Beat Offset" accept more than they show: the control covers where a VJ works with a slider
// (40..240 bpm, one beat either way), while values typed in, automated, sent by a controller
// or stored in a project may lie beyond it. A tempo from 20 bpm (half time under slow music)
// to 400 bpm (double time over fast music) and an offset of up to a bar (four beats) either
// way still play as meant, so they are kept; only values beyond those bounds are clamped.
inline constexpr ParamDef PARAMS[PARAM_COUNT] = {
    // name, type, stored, default, default text, shown, accepted, elements, meaning,
    // tool option (name, placeholder, note, words)
    {"Prompt", FF_TYPE_TEXT, Stored::Text, 0, DEFAULT_PROMPT, {}, {}, {},
     "What the clip should do, in Vietnamese or English; kept up to 4000 bytes", {}},
    {"AI Read", FF_TYPE_TEXT, Stored::Text, 0, "", {}, {}, {},
     "What Kinetra understood of the prompt, in the \"AI Read Language\"; written by Kinetra", {}},
    {"Preset", FF_TYPE_OPTION, Stored::OneShot, 0, nullptr, {}, {}, {"- use Prompt -"},
     "Picking a preset writes its prompt into \"Prompt\"; the selector returns to \"- use Prompt -\"",
     {"preset", "N", "", {}}},
    {"Intensity %", FF_TYPE_STANDARD, Stored::Clamped, 100, nullptr, {0, 200}, {0, 200}, {},
     "Strength of every motion: 100 as written, 0 none, 200 twice as strong", {"intensity", "P", "percent", {}}},
    {"Speed", FF_TYPE_OPTION, Stored::Rounded, 2, nullptr, {}, {}, {"x1/4", "x1/2", "x1", "x2", "x4"},
     "Musical time runs at this multiple of the tempo", {"speed", "S", "", {}}},
    {"Sync", FF_TYPE_OPTION, Stored::Rounded, 0, nullptr, {}, {}, {"Resolume BPM", "Manual BPM"},
     "Follow the host's tempo and bar, or play at \"Manual BPM\"", {"sync", "M", "tempo source", {"host", "manual"}}},
    {"Manual BPM", FF_TYPE_STANDARD, Stored::Clamped, 120, nullptr, {40, 240}, {20, 400}, {},
     "The tempo when \"Sync\" is \"Manual BPM\" or the host sends none",
     {"manual-bpm", "B", "tempo with --sync manual", {}}},
    {"Beat Offset", FF_TYPE_STANDARD, Stored::Clamped, 0, nullptr, {-1, 1}, {-4, 4}, {},
     "Shifts the motion along the beat by this many beats", {"beat-offset", "B", "beats", {}}},
    {"Smooth", FF_TYPE_STANDARD, Stored::Clamped, 0.25f, nullptr, {0, 1}, {0, 1}, {},
     "Length of the cross-fade to a new prompt: 0.04 s at 0, 1.24 s at 1", {"smooth", "S", "", {}}},
    {"Edges", FF_TYPE_OPTION, Stored::Rounded, 0, nullptr, {}, {},
     {"Auto", "Fill", "Mirror", "Repeat", "Transparent"},
     "What shows beyond the picture's border; \"Auto\" follows the prompt and the input's border",
     {"edges", "E", "", {}}},
    {"Mix", FF_TYPE_STANDARD, Stored::Clamped, 1, nullptr, {0, 1}, {0, 1}, {},
     "Blend of the effect with the untouched input: 1 all effect, 0 the input alone", {"mix", "M", "", {}}},
    {"Restart", FF_TYPE_EVENT, Stored::Raw, 0, nullptr, {}, {}, {},
     "Starts the motion again from the nearest whole beat", {}},
    {"Freeze", FF_TYPE_BOOLEAN, Stored::Switch, 0, nullptr, {}, {}, {},
     "Holds the motion; released, it goes on from the present beat", {"freeze", "F", "", {"off", "on"}}},
    {"Quality", FF_TYPE_OPTION, Stored::Rounded, 0, nullptr, {}, {}, {"Auto", "Best", "Fast"},
     "Zoom-blur taps and the fast path: \"Auto\" by the output size, \"Best\" most taps, \"Fast\" "
     "fewest taps and the fast path",
     {"quality", "Q", "", {}}},
    {"AI Read Language", FF_TYPE_OPTION, Stored::Rounded, 0, nullptr, {}, {},
     {"Tieng Viet", "English", "Tieng Viet (khong dau)"},
     "Language of \"AI Read\": Vietnamese, English, or Vietnamese without diacritics",
     {"lang", "L", "", {"vi", "en", "plain"}}},
};

// The language of each "AI Read Language" element, in the order of the elements (and of the
// words of its option).
inline constexpr Lang AI_READ_LANGUAGES[] = {Lang::Vietnamese, Lang::English, Lang::VietnamesePlain};

// The number of option elements a row lists.
constexpr uint32_t elementCount(const ParamDef& p) {
  uint32_t n = 0;
  while (n < MAX_ELEMENTS && p.elements[n]) ++n;
  return n;
}

static_assert(sizeof AI_READ_LANGUAGES / sizeof AI_READ_LANGUAGES[0] == elementCount(PARAMS[PARAM_LANGUAGE]),
              "one language for each \"AI Read Language\" element");

// The language of a stored "AI Read Language" value.
constexpr Lang aiReadLanguage(float value) {
  return AI_READ_LANGUAGES[value >= 1 && value < elementCount(PARAMS[PARAM_LANGUAGE]) ? size_t(value) : 0];
}

// The "AI Read Language" value of a language.
constexpr float aiReadLanguageValue(Lang lang) {
  for (uint32_t i = 0; i < elementCount(PARAMS[PARAM_LANGUAGE]); ++i)
    if (AI_READ_LANGUAGES[i] == lang) return float(i);
  return 0;
}

// The values a row keeps: its accepted range, or for a rounded option its elements.
constexpr Range acceptedRange(const ParamDef& p) {
  return p.stored == Stored::Rounded ? Range{0, static_cast<float>(elementCount(p) - 1)} : p.accepted;
}

// Whether a number from 0 to 1 sent for the row can only mean a position along its control, as
// a host that ignores ranges sends every number: so for a standard parameter that keeps no value
// at or below 1 ("Manual BPM"). Where a kept value could lie in 0..1 ("Intensity %", "Beat
// Offset") the two readings cannot be told apart, and the number is taken as it stands.
constexpr bool readsControlPosition(const ParamDef& p) {
  return p.type == FF_TYPE_STANDARD && p.accepted.lo > 1.0f;
}

// What the object keeps of a finite `value` set for the row (a text row keeps nothing). Every
// clamp is min(high, max(low, value)); std::round rounds halves away from zero.
inline float storedValue(const ParamDef& p, float value) {
  if (readsControlPosition(p) && value >= 0.0f && value <= 1.0f) value = p.shown.lo + value * (p.shown.hi - p.shown.lo);
  const Range r = acceptedRange(p);
  switch (p.stored) {
    case Stored::Clamped: return std::min(r.hi, std::max(r.lo, value));
    case Stored::Rounded: return std::min(r.hi, std::max(r.lo, std::round(value)));
    case Stored::Switch: return value > 0.5f ? 1.0f : 0.0f;
    case Stored::Raw: return value;
    case Stored::OneShot: return p.defaultValue;
    case Stored::Text: break;
  }
  return 0.0f;
}

}  // namespace knt
