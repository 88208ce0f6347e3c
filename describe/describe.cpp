// "AI Read": the program as one line of words, in Vietnamese, English or plain Vietnamese.
#include "describe/describe.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "describe/describe_parts.h"
#include "describe/text_tables.h"
#include "motion/meter.h"
#include "motion/timeline.h"

namespace knt {
namespace {

const char* pick(bool vi, const char* viText, const char* enText) { return vi ? viText : enText; }

bool near(double a, double b) { return std::fabs(a - b) < 0.001; }

// Appends a word with a single space in front; empty words add nothing.
void addWord(std::string& text, const std::string& word) {
  if (word.empty()) return;
  text += ' ';
  text += word;
}

// Kind name; "?" for a byte outside the enumeration, so a damaged program never reads past
// the table.
const char* kindLabel(Kind k, bool vi) {
  const unsigned i = static_cast<unsigned>(k);
  if (i >= static_cast<unsigned>(KIND_COUNT)) return "?";
  return vi ? LABELS[i].vi : LABELS[i].en;
}

// printf fixed-point output with the decimal separator forced to '.', whatever locale the host
// process runs in.
std::string fixed(double x, int decimals) {
  char buf[512];  // wide enough for any double in %f
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  std::string out;
  bool inSeparator = false;
  for (const char* c = buf; *c; ++c) {
    if ((*c >= '0' && *c <= '9') || *c == '-') {
      out += *c;
      inSeparator = false;
    } else if (!inSeparator) {
      out += '.';
      inSeparator = true;
    }
  }
  return out;
}

// Rhythm words of a non-zero mask.
std::string maskText(uint16_t mask, bool vi) {
  switch (mask) {
    case 0x0001: return pick(vi, "nhịp 1 mỗi ô", "beat 1 of each bar");
    case 0x0505: return pick(vi, "kiểu nhịp tim", "heartbeat");
    case 0x1010: return pick(vi, "nhịp 2 & 4", "beats 2 & 4");
    case 0x1111: return pick(vi, "mỗi nhịp", "every beat");
    case 0x4444: return pick(vi, "nghịch phách", "off-beat");
    case 0x5555: return pick(vi, "nửa nhịp", "8ths");
    case 0xFFFF: return pick(vi, "1/4 nhịp", "16ths");
    default: break;
  }
  std::string beats;
  for (int b = 1; b <= 4; ++b) {
    if (!(mask & beatBit(b))) continue;
    if (!beats.empty()) beats += '&';
    beats += static_cast<char>('0' + b);
  }
  if (beats.empty()) return pick(vi, "nhịp tùy chỉnh", "custom pattern");
  return pick(vi, "nhịp ", "beats ") + beats;
}

// “word”, “word”, ...
std::string quoted(const std::string& word) { return "\u201C" + word + "\u201D"; }

std::string quotedWords(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted(words[i]);
  }
  return out;
}

// "read “shak” as “shake”, “rotat” as “rotate”".
std::string correctionsText(const std::vector<Correction>& corrections, bool vi) {
  std::string out = pick(vi, "đọc ", "read ");
  for (size_t i = 0; i < corrections.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted(corrections[i].typed) + pick(vi, " là ", " as ") + quoted(corrections[i].read);
  }
  return out;
}

bool allOpsAre(const Step& step, Kind k) {
  if (step.ops.empty()) return false;
  for (const Op& op : step.ops)
    if (op.kind != k) return false;
  return true;
}

// Length of a step as shown in a sequence: its own duration, else its longest op duration,
// else one bar.
std::string stepLengthText(const Step& step, bool vi) {
  if (step.beats > 0) return beatsText(step.beats, vi);
  if (step.seconds > 0) return num(step.seconds) + "s";
  float longest = 0;
  for (const Op& op : step.ops)
    if (op.durBeats > longest) longest = op.durBeats;
  return beatsText(longest > 0 ? longest : 4, vi);
}

// Cuts `text` to at most `limit` bytes, ending in "..." when cut, never inside a character.
std::string limitText(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  if (limit < 3) return std::string(limit, '.');
  size_t c = limit - 3;
  while (c > 0 && (static_cast<unsigned char>(text[c]) & 0xC0) == 0x80) --c;
  text.resize(c);
  text += "...";
  return text;
}

// The op's name: the kind's label, or the name of its opposite when a negative sign turns the
// kind into it (a negative bulge is a pinch).
std::string opName(const Op& op, bool vi) {
  if (op.sign < 0) {
    switch (op.kind) {
      case Kind::Bulge: return pick(vi, "Bóp", "Pinch");
      case Kind::Blur: return pick(vi, "Lấy nét", "Focus pull");
      case Kind::Sat: return pick(vi, "Nhạt màu", "Desaturate");
      case Kind::Bright: return pick(vi, "Tối", "Darken");
      case Kind::Ramp: return pick(vi, "Giảm tốc dần", "Speed ramp down");
      default: break;
    }
  }
  return kindLabel(op.kind, vi);
}

// "in" or "out", the factor or percentage, and the focus point of a zoom.
void addZoomWords(std::string& text, const Op& op, bool vi) {
  addWord(text, op.sign < 0 ? pick(vi, "ra", "out") : pick(vi, "vào", "in"));
  if (op.valueUnit == Unit::Factor && op.value > 0) addWord(text, "×" + num(op.value));
  else if (op.valueUnit == Unit::Pct && op.value > 0) addWord(text, num(op.value) + "%");
  if (!op.hasCenter) return;
  if (op.centerX == 0 && op.centerY == 0) {
    addWord(text, pick(vi, "(tâm)", "(centre)"));
    return;
  }
  Op centre = op;
  centre.dirX = op.centerX;
  centre.dirY = op.centerY;
  addWord(text, "(" + dirText(centre, vi) + ")");
}

// Sense and angle of a rotation; the turn count only `withTurns` (a cycle text folds it in). A
// rotation or spin that turns one way always names its sense; a sway, or a rotation that
// swings back and forth, has none to name.
void addTurnWords(std::string& text, const Op& op, bool vi, bool withTurns) {
  const bool oneWay = (op.kind == Kind::Rotate || op.kind == Kind::Spin) && !op.pingPong &&
                      op.mode != Mode::Alt;
  if (op.sign > 0) addWord(text, pick(vi, "ngược chiều kim", "CCW"));
  else if (oneWay) addWord(text, pick(vi, "theo chiều kim", "CW"));
  if (op.valueUnit == Unit::Deg) addWord(text, num(op.value) + "°");
  else if (op.valueUnit == Unit::Turns && withTurns)
    addWord(text, num(op.value) + pick(vi, " vòng", " turn"));
}

// The words that say how the kind moves: direction, amount, axis, count.
void addKindWords(std::string& text, const Op& op, bool vi, bool withTurns) {
  const bool vertical = op.axis == Axis::Vertical;
  switch (op.kind) {
    case Kind::Zoom:
      addZoomWords(text, op, vi);
      break;
    case Kind::Pan:
    case Kind::Scroll: {
      std::string dir = dirText(op, vi);
      if (dir.empty())
        dir = op.kind == Kind::Pan ? pick(vi, "sang phải", "right") : pick(vi, "sang trái", "left");
      addWord(text, dir);
      if (op.valueUnit == Unit::Pct && op.value > 0) addWord(text, num(op.value) + "%");
      break;
    }
    case Kind::Rotate:
    case Kind::Spin:
    case Kind::Sway:
      addTurnWords(text, op, vi, withTurns);
      break;
    case Kind::Tilt:
    case Kind::Flip:
    case Kind::CardSpin:
      if (vertical) addWord(text, pick(vi, "dọc", "vertical"));
      if (op.valueUnit == Unit::Deg) addWord(text, num(op.value) + "°");
      break;
    case Kind::Wave:
      if (vertical) addWord(text, pick(vi, "dọc", "vertical"));
      break;
    case Kind::Kaleido:
      addWord(text, std::to_string(op.count > 1 ? op.count : 6) + pick(vi, " cánh", " slices"));
      break;
    case Kind::Mirror:
      if (op.axis == Axis::Quad) addWord(text, pick(vi, "4 chiều", "quad"));
      else if (vertical) addWord(text, pick(vi, "dọc", "vertical"));
      else addWord(text, pick(vi, "ngang", "horizontal"));
      break;
    case Kind::Tile: {
      const std::string side = std::to_string(tileGridSide(op));
      addWord(text, side + "×" + side);
      break;
    }
    case Kind::Hue:
      if (op.valueUnit == Unit::Deg) addWord(text, num(op.value) + "°");
      break;
    case Kind::Whip: {
      const std::string dir = dirText(op, vi);
      addWord(text, dir.empty() ? pick(vi, "sang phải", "right") : dir);
      break;
    }
    default:
      break;
  }
}

// Ops that hit on beat triggers: synced ones, and the kinds that always do.
bool pulseLike(const Op& op) {
  const Kind k = op.kind;
  return op.sync || k == Kind::Bounce || k == Kind::Squash || k == Kind::Flash ||
         k == Kind::Blackout;
}

// True when the op's rhythm is told as a cycle ("1 cycle / 1 bar"), which already counts the
// op's turns: a periodic op without mask or seconds period that runs continuously or as a wave.
bool toldAsCycle(const Op& op) {
  if (op.mask != 0 || op.periodSeconds > 0 || op.kind == Kind::Strobe || !(op.periodBeats > 0))
    return false;
  const Mode mode = modeOf(op);
  return mode == Mode::Continuous || mode == Mode::Lfo;
}

// How often the op repeats, or how long it lasts: its mask, its period in seconds, its cycle,
// its beat, else its period or its duration.
std::string repeatText(const Op& op, bool vi, bool multi) {
  const Kind k = op.kind;
  const double rate = op.rate > 0 ? op.rate : 1.0;
  if (op.mask != 0) return maskText(op.mask, vi);
  if (op.periodSeconds > 0) return pick(vi, "mỗi ", "every ") + num(op.periodSeconds) + "s";
  if (toldAsCycle(op)) {
    double p = op.periodBeats / rate;
    if (op.valueUnit == Unit::Turns && op.value > 0) p /= op.value;
    const bool turning = k == Kind::Scroll || k == Kind::Rotate || k == Kind::Spin ||
                         k == Kind::CardSpin || k == Kind::Hue;
    return (turning ? pick(vi, "1 vòng / ", "1 cycle / ") : pick(vi, "chu kỳ ", "cycle ")) +
           beatsText(p, vi);
  }
  if (k == Kind::Strobe || pulseLike(op)) {
    const double base = op.periodBeats > 0 ? op.periodBeats : (k == Kind::Strobe ? 0.5 : 1.0);
    const double p = base / rate;
    std::string text = near(p, 1) ? pick(vi, "theo nhịp", "on every beat")
                                  : pick(vi, "mỗi ", "every ") + beatsText(p, vi);
    // A pulse of several bars that starts on a later beat of them ("on the last beat of every
    // 4th bar") says which.
    if (k != Kind::Strobe && rate == 1.0 && p > BEATS_PER_BAR && op.delayBeats > 0 && op.delayBeats < p &&
        near(op.delayBeats, std::round(op.delayBeats))) {
      const int beat = static_cast<int>(std::round(op.delayBeats));
      text += pick(vi, ", phách ", ", on beat ") + std::to_string(beat % BEATS_PER_BAR + 1);
      if (beat >= BEATS_PER_BAR)
        text += pick(vi, " của ô nhịp ", " of bar ") + std::to_string(beat / BEATS_PER_BAR + 1);
    }
    return text;
  }
  if (multi || op.durBeats <= 0) {
    if (op.periodBeats <= 0) return std::string();
    return pick(vi, "chu kỳ ", "every ") + beatsText(op.periodBeats / effectiveRate(op), vi);
  }
  return pick(vi, "trong ", "over ") + beatsText(op.durBeats / effectiveRate(op), vi);
}

// " · " and the rhythm words, when there are any: how often, then "back & forth".
void addRhythm(std::string& text, const Op& op, bool vi, bool multi) {
  std::string rhythm = repeatText(op, vi, multi);
  if (!pulseLike(op) && op.pingPong) {
    if (!rhythm.empty()) rhythm += ", ";
    rhythm += pick(vi, "qua lại", "back & forth");
  }
  if (!rhythm.empty()) text += " · " + rhythm;
}

// " (" strength, speed, envelope and randomness words ")", when there are any.
void addQualifiers(std::string& text, const Op& op, bool vi) {
  const char* words[4];
  int n = 0;
  if (op.amount < 0.4f) words[n++] = pick(vi, "rất nhẹ", "very subtle");
  else if (op.amount < 0.8f) words[n++] = pick(vi, "nhẹ", "subtle");
  else if (op.amount > 2.0f) words[n++] = pick(vi, "cực mạnh", "extreme");
  else if (op.amount > 1.25f) words[n++] = pick(vi, "mạnh", "strong");
  if (op.rate < 0.4f) words[n++] = pick(vi, "rất chậm", "very slow");
  else if (op.rate < 0.8f) words[n++] = pick(vi, "chậm", "slow");
  else if (op.rate > 3.0f) words[n++] = pick(vi, "rất nhanh", "very fast");
  else if (op.rate > 1.3f) words[n++] = pick(vi, "nhanh", "fast");
  if (op.build > 0) words[n++] = pick(vi, "tăng dần", "building");
  else if (op.build < 0) words[n++] = pick(vi, "giảm dần", "dying down");
  if (op.random) words[n++] = pick(vi, "ngẫu nhiên", "random");
  for (int i = 0; i < n; ++i) {
    text += i == 0 ? " (" : ", ";
    text += words[i];
  }
  if (n > 0) text += ')';
}

// The steps of a program or of one of its sections: the ops of a single step alone; two or more
// steps numbered, with their lengths, joined by arrows.
std::string stepsText(const std::vector<Step>& steps, bool vi) {
  std::string text;
  const size_t stepCount = steps.size();
  const bool multi = stepCount >= 2;
  for (size_t i = 0; i < stepCount; ++i) {
    const Step& step = steps[i];
    if (multi) {
      if (i > 0) text += " → ";
      text += "[" + std::to_string(i + 1) + "] ";
      const bool once = (i == 0 && allOpsAre(step, Kind::FadeIn)) ||
                        (i == stepCount - 1 && allOpsAre(step, Kind::FadeOut));
      if (once) text += pick(vi, "(1 lần) ", "(once) ");
      text += stepLengthText(step, vi) + ": ";
    }
    if (step.ops.empty()) text += pick(vi, "Đứng yên", "Hold");
    for (size_t j = 0; j < step.ops.size(); ++j) {
      if (j > 0) text += " + ";
      text += opText(step.ops[j], vi, multi);
    }
  }
  return text;
}

// Each section with its title ("Drop: ..."), joined by " | ".
std::string sectionsText(const std::vector<Section>& sections, bool vi) {
  std::string text;
  for (const Section& section : sections) {
    if (!text.empty()) text += " | ";
    const unsigned label = static_cast<unsigned>(section.label);
    if (label < SECTION_LABEL_COUNT) text += (vi ? SECTION_TITLES[label].vi : SECTION_TITLES[label].en);
    text += ": ";
    text += section.steps.empty() ? pick(vi, "không có chuyển động", "no motion") : stepsText(section.steps, vi);
  }
  return text;
}

}  // namespace

std::string num(double x) {
  if (!std::isfinite(x)) return "?";
  const double whole = std::round(x);
  if (near(x, whole)) return fixed(whole + 0.0, 0);  // + 0.0 turns -0 into 0
  const double twice = std::round(2 * x);
  if (near(2 * x, twice)) return fixed(x, 1);
  return fixed(x, 2);
}

std::string beatsText(double b, bool vi) {
  if (near(b, 0.25)) return pick(vi, "1/4 nhịp", "1/16");
  if (near(b, 0.5)) return pick(vi, "nửa nhịp", "half beat");
  if (near(b, 1)) return pick(vi, "1 nhịp", "1 beat");
  const double bars = b / BEATS_PER_BAR;
  if (b >= BEATS_PER_BAR && near(bars, std::round(bars)))
    return num(bars) + (vi ? " ô nhịp" : bars > 1.01 ? " bars" : " bar");
  return num(b) + pick(vi, " nhịp", " beats");
}

std::string dirText(const Op& op, bool vi) {
  std::string text;
  if (op.dirY > 0) text = pick(vi, "lên", "up");
  else if (op.dirY < 0) text = pick(vi, "xuống", "down");
  if (op.dirX < 0) text += text.empty() ? pick(vi, "sang trái", "left") : pick(vi, "-trái", "-left");
  else if (op.dirX > 0) text += text.empty() ? pick(vi, "sang phải", "right") : pick(vi, "-phải", "-right");
  return text;
}

std::string colorName(const float rgb[3], bool vi) {
  int best = 0;
  float bestDistance = 0;
  for (int i = 0; i < PALETTE_COUNT; ++i) {
    float d = 0;
    for (int c = 0; c < 3; ++c) {
      const float diff = rgb[c] - P[i].rgb[c];
      d += diff * diff;
    }
    if (i == 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return vi ? P[best].vi : P[best].en;
}

std::string stripAccents(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    bool replaced = false;
    for (int r = 0; r < ACCENT_ROWS; ++r) {
      const size_t n = std::strlen(FROM[r]);
      if (text.compare(i, n, FROM[r]) == 0) {
        out += TO[r];
        i += n;
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    if (c >= 0xC0) out += '?';  // the character's lead byte; its continuation bytes vanish
    ++i;
  }
  return out;
}

std::string opText(const Op& op, bool vi, bool multi) {
  std::string text = opName(op, vi);
  addKindWords(text, op, vi, !toldAsCycle(op));
  if (op.hasColor) addWord(text, colorName(op.color, vi));
  addRhythm(text, op, vi, multi);
  addQualifiers(text, op, vi);
  return text;
}

std::string describe(const Program& program, Lang lang, size_t limit) {
  const bool vi = lang != Lang::English;
  std::string text;
  if (program.steps.empty() || program.empty()) {
    if (program.unknown.empty()) {
      text = pick(vi, "Chưa có chuyển động — gõ mô tả, ví dụ: zoom đập theo nhịp, lắc lư nhẹ",
                  "No motion yet — type e.g. pulse zoom on beat, gentle sway");
    } else {
      text = pick(vi, "Chưa hiểu: ", "Not understood: ") + quotedWords(program.unknown) +
             pick(vi, " — thử: zoom theo nhịp, lắc lư, xoay chậm…",
                  " — try: zoom on beat, sway, slow spin…");
    }
  } else {
    text = program.sections.empty() ? stepsText(program.steps, vi) : sectionsText(program.sections, vi);
    if (program.stutter > 0) text += pick(vi, " | giật cục", " | stutter");
    if (!program.removed.empty()) {
      text += pick(vi, " | bỏ: ", " | removed: ");
      for (size_t i = 0; i < program.removed.size(); ++i) {
        if (i > 0) text += ", ";
        text += kindLabel(program.removed[i], vi);
      }
    }
    // Only the five known edge modes have a name; anything else is not a request.
    if (program.edge >= 0 && program.edge < EDGE_NAME_COUNT)
      text += vi ? std::string(" | viền: ") + EV[program.edge]
                 : std::string(" | edges: ") + EE[program.edge];
    if (!program.unknown.empty())
      text += pick(vi, " | chưa hiểu: ", " | not understood: ") + quotedWords(program.unknown);
  }
  // A slip is said wherever it was read, also when nothing moves ("don't pulsat").
  if (!program.corrections.empty()) text += " | " + correctionsText(program.corrections, vi);

  if (lang == Lang::VietnamesePlain) text = stripAccents(text);
  return limitText(std::move(text), limit);
}

}  // namespace knt
