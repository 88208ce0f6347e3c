/*
 * Builds the parameter listing from the PARAMS table. For each parameter, small helpers turn its
 * type, default, control and storage rule into short texts, and parametersText joins them with
 * optionFor and the meaning. The result is either Markdown table rows or an aligned plain listing.
 */
#include "tools/parameters.h"

#include "lang/presets.h"
#include "plugin/params.h"
#include "tools/cli.h"
#include "tools/render_options.h"

namespace knt {

namespace {

// Both ends are inclusive and are written with numberText.
std::string range(Range r) { return numberText(r.lo) + " to " + numberText(r.hi); }

std::string typeText(const ParamDef& p) {
  switch (p.type) {
    case FF_TYPE_TEXT: return "text";
    case FF_TYPE_OPTION: return "option";
    case FF_TYPE_STANDARD: return "number";
    case FF_TYPE_EVENT: return "button";
    case FF_TYPE_BOOLEAN: return "on/off";
    default: return "?";
  }
}

std::string defaultText(const ParamDef& p) {
  switch (p.type) {
    // An empty default text reads as the word "empty", not as a pair of quotes.
    case FF_TYPE_TEXT: return *p.defaultText ? "\"" + std::string(p.defaultText) + "\"" : "empty";
    // An option's default value is an element index; the cast truncates it.
    case FF_TYPE_OPTION: return "\"" + std::string(p.elements[static_cast<int>(p.defaultValue)]) + "\"";
    case FF_TYPE_STANDARD: return numberText(p.defaultValue);
    // Booleans, events and any other type read as on above 0.5.
    default: return p.defaultValue > 0.5f ? "on" : "off";
  }
}

// What the host's control offers.
std::string controlText(Param index, const ParamDef& p) {
  // A number shows its `shown` range, which can differ from acceptedRange in storedText.
  if (p.type == FF_TYPE_STANDARD) return range(p.shown);
  if (p.type != FF_TYPE_OPTION) return "";
  std::string list;
  // Elements "a" and "b" give "a", "b", each quoted and separated by a comma and a space.
  for (uint32_t e = 0; e < elementCount(p); ++e) list += (e ? ", \"" : "\"") + std::string(p.elements[e]) + "\"";
  // The preset parameter's control also lists the presets after its own elements.
  if (index == PARAM_PRESET) list += ", then the " + std::to_string(presets().size()) + " presets";
  return list;
}

// What the plug-in stores of a number the host sends.
std::string storedText(const ParamDef& p) {
  switch (p.stored) {
    case Stored::Text: return "";
    case Stored::Clamped: return range(acceptedRange(p)) + ", clamped";
    case Stored::Rounded: return "rounded to an element";
    case Stored::Switch: return "on above 0.5";
    case Stored::Raw: return "as sent; a rise through 0.5 acts";
    case Stored::OneShot: return "acts, then shows its default again";
  }
  // Reached only for a value outside the enumerators handled above.
  return "";
}

}  // namespace

std::string parametersText(bool markdown) {
  std::string text =
      markdown ? "| # | parameter | type | default | control | stored | `kinetra render` | what it does |\n"
                 "|---|---|---|---|---|---|---|---|\n"
               : "";
  for (uint32_t i = 0; i < PARAM_COUNT; ++i) {
    const Param index = static_cast<Param>(i);
    const ParamDef& p = PARAMS[i];
    // The plain branch reads these by position, 0 to 5, so the order matters.
    const std::string facts[] = {typeText(p),    defaultText(p),  controlText(index, p),
                                 storedText(p),  optionFor(index), p.meaning};
    if (markdown) {
      text += "| " + std::to_string(i) + " | " + p.name;
      for (const std::string& f : facts) text += " | " + f;
      text += " |\n";
      continue;
    }
    std::string name = p.name;
    // Pads the name to 18 columns, with at least one space after it: a 20-character name becomes
    // 21.
    name.resize(std::max<size_t>(name.size() + 1, 18), ' ');
    // Indices below 10 get a leading space so that they line up with two-digit ones.
    text += (i < 10 ? " " : "") + std::to_string(i) + "  " + name + facts[0] + ", default " + facts[1];
    if (!facts[2].empty()) text += "; control " + facts[2];
    if (!facts[3].empty()) text += "; stored: " + facts[3];
    if (!facts[4].empty()) text += "; render: " + facts[4];
    text += "\n    " + facts[5] + "\n";
  }
  return text;
}

}  // namespace knt
