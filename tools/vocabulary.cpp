/*
 * Builds the prompt vocabulary from the lexicon tables and prints it by group. specSummary turns
 * each row's Spec into a few words, and linesOf decides how rows become lines. Macro and everyday
 * rows get one line each, actions are merged by kind and meaning, and the other groups merge
 * consecutive rows that share a meaning. vocabularyText walks GROUPS in order and prints each
 * group as plain text or as a Markdown table. RAW[i] is paired with lex.entries[i], and the
 * EXTENSION rows sit after lex.listedCount in the same entries.
 */
#include "tools/vocabulary.h"

#include <cstdio>
#include <map>

#include "lang/lexicon.h"
#include "lang/lexicon_tables.h"

namespace knt {

namespace {

// The phrase as a user would type it: accented where the row has marks, number patterns
// without their "#".
std::string display(const char* phrase, const char* accented) {
  std::string text = accented ? accented : phrase;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '#' && (i == 0 || text[i - 1] == ' '))) out += text[i];
  return out;
}

std::string num(double v) {
  char buf[32];
  // %g prints the shortest form with up to six significant digits: 1.7 gives "1.7" and 2.0 gives
  // "2".
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// These tables are indexed by the enum's integer value, so their order must follow the enum's
// declaration order.
const char* SHAPE_NAMES[] = {"", "sine", "triangle", "square", "saw", "punch", "smooth",
                             "bounce", "elastic", "linear", "ease in", "ease out"};
const char* MODE_NAMES[] = {"", "steady", "ramp", "wave", "pulse", "alternate", "stepped",
                            "noise", "continuous"};
const char* UNIT_NAMES[] = {"", "factor", "percent", "degrees", "turns", "count", "beats", "seconds"};
const char* EDGE_NAMES[] = {"auto", "fill", "mirror", "repeat", "transparent"};
const char* PREP_NAMES[] = {"", "every", "for", "after"};

std::string direction(const Spec& s) {
  std::string d;
  if (s.dirY > 0) d = "up";
  if (s.dirY < 0) d = "down";
  // Joins the vertical and horizontal parts, so dirY > 0 and dirX < 0 give "up-left", dirX alone
  // gives "right", and no direction gives "".
  if (s.dirX != 0) d += std::string(d.empty() ? "" : "-") + (s.dirX < 0 ? "left" : "right");
  return d;
}

struct Group {
  const char* name;
  const char* title;
};

const Group GROUPS[] = {
    {"actions", "Actions, by operation"},
    {"modifiers", "Modifiers"},
    {"numbers", "Numbers and units"},
    {"structure", "Structure words"},
    {"fillers", "Fillers (recognised and ignored)"},
    {"macros", "Macros (a phrase that stands for a prompt fragment)"},
    {"everyday", "Everyday VJ wording (beat numbers, plurals, spellings, slang, song words)"},
};

// Only lexicon categories are mapped here, so macros and everyday are never returned; linesOf
// fills those groups from their own tables. Any category not listed falls into structure.
const char* groupOf(const Spec& s) {
  switch (s.cat) {
    case Cat::Act: return "actions";
    case Cat::Mod: return "modifiers";
    case Cat::Num:
    case Cat::UnitWord:
    case Cat::Speed: return "numbers";
    case Cat::Stop: return "fillers";
    default: return "structure";
  }
}

std::string joined(const std::vector<std::string>& words, const char* sep) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : sep) + w;
  return out;
}

// What a phrase meaning does, in a few words ("strength 1.7", "every 2 beats", "left").
std::string specSummary(const Spec& s) {
  std::vector<std::string> parts;
  switch (s.cat) {
    case Cat::Sep: parts.push_back("next step"); break;
    case Cat::Cut: parts.push_back("hard cut into the next step"); break;
    case Cat::Neg: parts.push_back("switches the next action off"); break;
    case Cat::All: parts.push_back("applies the clause to everything"); break;
    case Cat::Loop: parts.push_back("loop length follows"); break;
    case Cat::Speed: parts.push_back("speed value follows"); break;
    case Cat::BeatIdx: parts.push_back("beat numbers follow"); break;
    case Cat::Prep: parts.push_back(std::string(PREP_NAMES[static_cast<int>(s.prep)]) + " (a time follows)"); break;
    // An edge value outside 0..4 is printed as "auto" instead of reading past the table.
    case Cat::Edge: parts.push_back(std::string("edges: ") + EDGE_NAMES[s.edge >= 0 && s.edge <= 4 ? s.edge : 0]); break;
    case Cat::Num: parts.push_back("number " + num(s.num)); break;
    case Cat::UnitWord: break;
    default: break;
  }
  if (s.unit != Unit::None) {
    std::string u = std::string("unit ") + UNIT_NAMES[static_cast<int>(s.unit)];
    if (s.unitScale != 1.0) u += " x" + num(s.unitScale);
    parts.push_back(u);
  }
  if (s.str != 0) parts.push_back("strength " + num(s.str));
  if (s.rel != 0) parts.push_back("strength x" + num(s.rel));
  if (s.boost) parts.push_back("intensifies the next word");
  if (s.rate != 0) parts.push_back("speed " + num(s.rate));
  if (s.relRate != 0) parts.push_back("speed x" + num(s.relRate));
  if (s.sync) parts.push_back("on the beat");
  if (s.per != 0) parts.push_back("every " + num(s.per) + " beats");
  if (s.mask != 0) {
    char buf[24];
    // Four upper-case hex digits, zero-padded: a mask of 257 prints "rhythm 0x0101".
    std::snprintf(buf, sizeof buf, "rhythm 0x%04X", s.mask);
    parts.push_back(buf);
  }
  if (s.shape != Shape::None) parts.push_back(std::string("curve ") + SHAPE_NAMES[static_cast<int>(s.shape)]);
  if (s.mode != Mode::None) parts.push_back(std::string("mode ") + MODE_NAMES[static_cast<int>(s.mode)]);
  if (s.build > 0) parts.push_back("builds up");
  if (s.build < 0) parts.push_back("dies down");
  if (s.random) parts.push_back("random");
  if (s.cont) parts.push_back("continuous");
  if (s.pingPong) parts.push_back("back and forth");
  if (s.hasDir) parts.push_back(std::string(s.corner ? "corner " : "") + direction(s));
  if (s.center) parts.push_back("centre");
  if (s.rot != 0) parts.push_back(s.rot < 0 ? "clockwise" : "counter-clockwise");
  if (s.sign != 0) parts.push_back(s.sign < 0 ? "sense -" : "sense +");
  if (s.axis == Axis::Horizontal) parts.push_back("horizontal");
  if (s.axis == Axis::Vertical) parts.push_back("vertical");
  if (s.axis == Axis::Quad) parts.push_back("four-way");
  if (s.hasColor) parts.push_back("colour (" + num(s.color[0]) + ", " + num(s.color[1]) + ", " + num(s.color[2]) + ")");
  // The parts come in the fixed order above, and the result is "" when the spec sets none of them,
  // for example a UnitWord with no unit.
  return joined(parts, ", ");
}

// Rows of one group: (heading, phrase list, meaning) in table order.
struct Line {
  std::string heading;
  std::vector<std::string> phrases;
  std::string meaning;
};

std::vector<Line> linesOf(const std::string& group) {
  std::vector<Line> lines;
  if (group == "macros") {
    for (size_t i = 0; i < MACRO_COUNT; ++i)
      lines.push_back({"", {display(MACROS[i].phrase, MACROS[i].accented)}, MACROS[i].expansion});
    return lines;
  }
  const Lexicon& lex = lexicon();
  if (group == "everyday") {
    // One line per row, in row order; an action says which one.
    for (size_t i = 0; i < EXTENSION_COUNT; ++i) {
      // The i-th EXTENSION row's spec sits at listedCount + i, because the extension rows follow
      // the listed ones in lex.entries.
      const Spec& s = lex.entries[lex.listedCount + i].spec;
      std::string meaning = specSummary(s);
      if (s.cat == Cat::Act)
        meaning = std::string(kindName(s.kind)) + (meaning.empty() ? "" : ", " + meaning);
      else if (s.cat == Cat::Stop)
        meaning = "filler";
      lines.push_back({"", {display(EXTENSION[i].phrase, EXTENSION[i].accented)}, meaning});
    }
    return lines;
  }
  if (group == "actions") {
    // One line per kind, in kind order; the meaning lists what the phrase adds to the action.
    std::map<int, std::map<std::string, std::vector<std::string>>> byKind;
    for (size_t i = 0; i < RAW_COUNT; ++i) {
      const Spec& s = lex.entries[i].spec;
      if (s.cat != Cat::Act) continue;
      byKind[static_cast<int>(s.kind)][specSummary(s)].push_back(display(RAW[i].phrase, RAW[i].accented));
    }
    for (const auto& kind : byKind)
      for (const auto& meaning : kind.second)
        lines.push_back({kindName(static_cast<Kind>(kind.first)), meaning.second, meaning.first});
    return lines;
  }
  // Other groups: consecutive rows with the same meaning share a line. Internal words that
  // only macro expansions use ("xx...") are left out.
  for (size_t i = 0; i < RAW_COUNT; ++i) {
    const Spec& s = lex.entries[i].spec;
    // Rows outside the group are skipped, and so are rows whose phrase begins with "xx", whatever
    // their category.
    if (group != groupOf(s) || std::string(RAW[i].phrase).compare(0, 2, "xx") == 0) continue;
    const std::string meaning = specSummary(s);
    const std::string phrase = display(RAW[i].phrase, RAW[i].accented);
    // Only adjacent rows merge: rows A, B, A where both A rows share a meaning still produce three
    // lines.
    if (!lines.empty() && lines.back().meaning == meaning)
      lines.back().phrases.push_back(phrase);
    else
      lines.push_back({"", {phrase}, meaning});
  }
  return lines;
}


std::string markdownCell(std::string text) {
  std::string out;
  // A '|' is escaped so that it cannot split the table cell; other Markdown characters pass
  // through unchanged.
  for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

}  // namespace

const std::vector<std::string>& vocabularyGroups() {
  // The vector is built once, on the first call, and every call returns that same vector in GROUPS
  // order.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Group& g : GROUPS) v.push_back(g.name);
    return v;
  }();
  return names;
}

bool vocabularyText(const std::string& group, bool markdown, std::string& out) {
  bool found = false;
  for (const Group& g : GROUPS) {
    // An empty group name matches every group. An unknown name matches none, so found stays false
    // and out is left untouched.
    if (!group.empty() && group != g.name) continue;
    found = true;
    const std::vector<Line> lines = linesOf(g.name);
    // Only the actions lines carry a heading (the kind name), which becomes an extra first column.
    const bool withHeading = std::string(g.name) == "actions";
    if (markdown) {
      out += std::string("### ") + g.title + "\n\n";
      out += withHeading ? "| operation | phrases | adds |\n|---|---|---|\n" : "| phrases | meaning |\n|---|---|\n";
      for (const Line& l : lines) {
        out += "| ";
        if (withHeading) out += "`" + l.heading + "` | ";
        out += markdownCell(joined(l.phrases, ", ")) + " | " + markdownCell(l.meaning) + " |\n";
      }
      out += "\n";
    } else {
      out += std::string("== ") + g.title + " ==\n";
      for (const Line& l : lines) {
        out += "  ";
        if (withHeading) out += l.heading + ": ";
        out += joined(l.phrases, ", ");
        // A line with an empty meaning prints its phrases without the arrow.
        if (!l.meaning.empty()) out += "  ->  " + l.meaning;
        out += "\n";
      }
      out += "\n";
    }
  }
  return found;
}

}  // namespace knt
