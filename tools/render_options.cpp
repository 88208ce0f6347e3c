#include "tools/render_options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "lang/presets.h"
#include "tools/cli.h"

namespace knt {

namespace {

constexpr int MIN_SIDE = 16, MAX_SIDE = 8192;
// The host's bar counter follows the bar phase only when a frame comes at least every half
// bar; three frames a bar keeps every step clearly below that.
constexpr double MIN_FRAMES_PER_BAR = 3.0;

// An option whose value is one of a few names; the value sent is the name's position.
struct Choice {
  const char* option;     // without "--"
  const char* parameter;  // the plug-in's parameter name
  std::vector<const char*> names;
};

const std::vector<Choice>& choices() {
  static const std::vector<Choice> CHOICES = {
      {"speed", "Speed", {"x1/4", "x1/2", "x1", "x2", "x4"}},
      {"sync", "Sync", {"host", "manual"}},
      {"edges", "Edges", {"auto", "fill", "mirror", "repeat", "transparent"}},
      {"freeze", "Freeze", {"off", "on"}},
      {"quality", "Quality", {"auto", "best", "fast"}},
  };
  return CHOICES;
}

// An option whose value is a number within a range, sent as it is.
struct Range {
  const char* option;
  const char* parameter;
  double lo, hi;
};

const Range RANGES[] = {
    {"intensity", "Intensity %", 0, 200},
    {"manual-bpm", "Manual BPM", 20, 400},
    {"beat-offset", "Beat Offset", -4, 4},
    {"smooth", "Smooth", 0, 1},
    {"mix", "Mix", 0, 1},
};

// The host table order, so settings reach the plug-in as a host would list them.
const char* const PARAMETER_ORDER[] = {"Intensity %", "Speed", "Sync", "Manual BPM", "Beat Offset",
                                       "Smooth",      "Edges", "Mix",  "Freeze",     "Quality"};

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> valuedOptions() {
  std::vector<std::string> names = {"out",     "sheet", "input",  "size",     "fps",    "bars",
                                    "seconds", "bpm",   "preset", "language", "module", "ffmpeg"};
  for (const Choice& c : choices()) names.push_back(c.option);
  for (const Range& r : RANGES) names.push_back(r.option);
  return names;
}

}  // namespace

bool parseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 || text.size() - x - 1 > 5) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != x && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  const int w = std::stoi(text.substr(0, x)), h = std::stoi(text.substr(x + 1));
  if (w < MIN_SIDE || w > MAX_SIDE || h < MIN_SIDE || h > MAX_SIDE) return false;
  width = w;
  height = h;
  return true;
}

OutputKind outputKindFor(const std::string& path) {
  if (path.empty()) throw UsageError("--out needs a file name");
  if (path.back() == '/' || isDirectory(path)) return OutputKind::Frames;
  const std::string lower = lowerCase(path);
  if (endsWith(lower, ".mp4")) return OutputKind::Mp4;
  if (endsWith(lower, ".gif")) return OutputKind::Gif;
  if (endsWith(lower, ".png")) return OutputKind::Sheet;
  throw UsageError("--out must end in .mp4, .gif or .png, or name a directory for PNG frames (end it with /), not \"" +
                   path + "\"");
}

std::string lengthText(const RenderOptions& o) {
  if (o.lengthInBars) return numberText(o.bars) + (o.bars == 1 ? " bar" : " bars");
  return numberText(o.lengthSeconds) + " s";
}

int RenderOptions::frameCount() const { return std::max(1, static_cast<int>(std::lround(lengthSeconds * fps))); }

RenderOptions parseRenderOptions(const std::vector<std::string>& args) {
  const CommandLine cl(args, valuedOptions(), {});
  RenderOptions o;

  if (cl.has("preset")) o.preset = static_cast<int>(cl.integer("preset", 0, 1, static_cast<long>(presets().size())));
  if (!cl.words().empty())
    o.prompt = cl.prompt();
  else if (o.preset == 0)
    throw UsageError("missing prompt (or --preset N)");

  o.outPath = cl.text("out", o.outPath);
  o.outKind = outputKindFor(o.outPath);
  if (cl.has("sheet")) {
    o.sheetPath = cl.text("sheet", "");
    if (!endsWith(lowerCase(o.sheetPath), ".png") || isDirectory(o.sheetPath))
      throw UsageError("--sheet must name a .png file, not \"" + o.sheetPath + "\"");
    if (o.sheetPath == o.outPath) throw UsageError("--sheet and --out name the same file");
  }
  if (cl.has("input")) {
    o.inputPath = cl.text("input", "");
    if (o.inputPath.empty()) throw UsageError("--input needs a file name");
  }

  if (cl.has("size") && !parseSize(cl.text("size", ""), o.width, o.height))
    throw UsageError("--size must be WxH with each side from " + std::to_string(MIN_SIDE) + " to " +
                     std::to_string(MAX_SIDE) + ", not \"" + cl.text("size", "") + "\"");
  if (o.outKind == OutputKind::Mp4 && (o.width % 2 || o.height % 2))
    throw UsageError("an .mp4 needs an even width and height, not " + std::to_string(o.width) + "x" +
                     std::to_string(o.height));
  o.fps = static_cast<int>(cl.integer("fps", o.fps, 1, 240));
  o.bpm = cl.number("bpm", o.bpm, 20, 999);
  if (cl.has("bars") && cl.has("seconds")) throw UsageError("give --bars or --seconds, not both");
  if (cl.has("seconds")) {
    o.lengthInBars = false;
    o.lengthSeconds = cl.number("seconds", 0);
    if (!(o.lengthSeconds > 0) || o.lengthSeconds > 3600)
      throw UsageError("--seconds must be above 0 and at most 3600, not " + cl.text("seconds", ""));
  } else {
    o.bars = cl.number("bars", o.bars);
    if (!(o.bars > 0) || o.bars > 1000)
      throw UsageError("--bars must be above 0 and at most 1000, not " + cl.text("bars", ""));
    o.lengthSeconds = o.bars * 240.0 / o.bpm;  // four beats to a bar
  }

  for (const Range& r : RANGES)
    if (cl.has(r.option))
      o.settings.push_back({r.parameter, static_cast<float>(cl.number(r.option, 0, r.lo, r.hi))});
  for (const Choice& c : choices()) {
    if (!cl.has(c.option)) continue;
    const std::string value = lowerCase(cl.text(c.option, ""));
    auto it = std::find_if(c.names.begin(), c.names.end(), [&](const char* n) { return value == n; });
    if (it == c.names.end()) {
      std::string list;
      for (size_t i = 0; i < c.names.size(); ++i)
        list += std::string(i == 0 ? "" : i + 1 == c.names.size() ? " or " : ", ") + c.names[i];
      throw UsageError(std::string("--") + c.option + " must be " + list + ", not \"" + cl.text(c.option, "") + "\"");
    }
    o.settings.push_back({c.parameter, static_cast<float>(it - c.names.begin())});
  }
  std::stable_sort(o.settings.begin(), o.settings.end(), [](const PluginSetting& a, const PluginSetting& b) {
    auto rank = [](const std::string& name) {
      return std::find_if(std::begin(PARAMETER_ORDER), std::end(PARAMETER_ORDER),
                          [&](const char* n) { return name == n; }) -
             std::begin(PARAMETER_ORDER);
    };
    return rank(a.name) < rank(b.name);
  });

  if (cl.has("language")) {
    o.language = cl.text("language", "");
    if (o.language != "vi" && o.language != "en" && o.language != "plain")
      throw UsageError("--language must be vi, en or plain, not \"" + o.language + "\"");
  }

  // A host-synced clip needs frames often enough for the bar counter to follow the bar phase.
  const bool hostSync = std::none_of(o.settings.begin(), o.settings.end(),
                                     [](const PluginSetting& s) { return s.name == "Sync" && s.value == 1; });
  if (hostSync && o.fps * 240.0 / o.bpm < MIN_FRAMES_PER_BAR)
    throw UsageError("--fps " + std::to_string(o.fps) + " gives fewer than 3 frames a bar at " + numberText(o.bpm) +
                     " bpm; the host's bar counter needs more");

  if (cl.has("module")) {
    o.modulePath = cl.text("module", "");
    if (o.modulePath.empty()) throw UsageError("--module needs a file name");
  }
  if (cl.has("ffmpeg")) {
    o.ffmpeg = cl.text("ffmpeg", "");
    if (o.ffmpeg.empty()) throw UsageError("--ffmpeg needs a program name");
  }
  return o;
}

}  // namespace knt
