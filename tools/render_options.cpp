/*
 * Turns the arguments of `kinetra render` into a checked RenderOptions, and provides the size,
 * output-kind and parameter-option helpers that help text and other tools use. parseRenderOptions
 * builds one CommandLine and passes it, along with the same RenderOptions, through readers in a
 * fixed order: prompt, files, song, clip, plug-in settings, programs. The order matters. readCodec
 * needs outKind from --out, readClip needs audioPath from readSong to pick RestOfSong and to
 * reject --loop, and checkCodecSize needs the chosen codec. Each reader throws UsageError at the
 * first bad value, so no later option is read.
 */
#include "tools/render_options.h"

#include <algorithm>
#include <cctype>

#include "lang/presets.h"
#include "media/pending_file.h"
#include "tools/cli.h"

namespace knt {

namespace {

// Bounds for each side of --size, also used to clamp the sizes that checkCodecSize suggests.
constexpr int MIN_SIDE = 16, MAX_SIDE = 8192;

// Whether an option sets parameter `p` for the render: every parameter with an option but
// "Preset", which replaces the prompt, and "AI Read Language", which chooses the language of
// the "AI Read" line printed at the end.
bool setsParameter(Param p) { return PARAMS[p].option.name && p != PARAM_PRESET && p != PARAM_LANGUAGE; }

// Case-sensitive, so callers lower-case the text first; the size test keeps the unsigned
// subtraction from wrapping.
bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Every option that takes a value, for CommandLine. It includes every option in the parameter
// table, even the two that setsParameter leaves out.
std::vector<std::string> valuedOptions() {
  std::vector<std::string> names = {"out",  "sheet",  "input",  "size",  "fps",   "bars",  "seconds",
                                    "bpm",  "module", "ffmpeg", "codec", "audio", "start", "downbeat"};
  for (const ParamDef& p : PARAMS)
    if (p.option.name) names.push_back(p.option.name);
  return names;
}

// The position of the word `text` stands for: the word itself, or for words that are speed
// factors ("x1/2") the same factor written another way ("1/2", "0.5", "2x"); -1 for none.
int wordIndex(const std::vector<std::string>& words, const std::string& text) {
  // An exact match on the lower-cased text comes first, so a word that is also a factor is found
  // by its position.
  const auto it = std::find(words.begin(), words.end(), lowerCase(text));
  if (it != words.end()) return int(it - words.begin());
  double wanted, factor;
  // Otherwise the text must read as a factor. It is compared for exact equality with each "x"
  // word's factor, so "0.5" finds "x1/2" only if both parse to the same double.
  if (!parseMultiplier(text, wanted)) return -1;
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i][0] == 'x' && parseMultiplier(words[i], factor) && factor == wanted) return int(i);
  return -1;
}

// The value an option's text stands for: a number within the accepted range (a percentage for
// a parameter counted in percent), or a word's position. Throws UsageError for anything
// else.
float optionValue(const CommandLine& cl, Param p) {
  const std::vector<std::string> words = optionWords(p);
  const char* option = PARAMS[p].option.name;
  const std::string text = cl.text(option, "");
  // A parameter without words takes a number, checked against its accepted range by CommandLine.
  if (words.empty()) {
    const Range r = acceptedRange(PARAMS[p]);
    const bool percent = endsWith(PARAMS[p].name, "%");
    return static_cast<float>(percent ? cl.percent(option, 0, r.lo, r.hi) : cl.number(option, 0, r.lo, r.hi));
  }
  const int index = wordIndex(words, text);
  if (index < 0) throw UsageError(std::string("--") + option + " must be " + wordList(words) + ", not \"" + text + "\"");
  // A word parameter's value is the word's position, which is the float a host would send.
  return static_cast<float>(index);
}

}  // namespace

namespace {

// Names are matched after lower-casing the text, so "4K" and "Square" are accepted.
const struct {
  const char* name;
  int width, height;
} NAMED_SIZES[] = {{"720p", 1280, 720},     {"1080p", 1920, 1080},   {"4k", 3840, 2160},
                   {"square", 1080, 1080}, {"vertical", 1080, 1920}};

}  // namespace

std::vector<std::string> sizeNames() {
  std::vector<std::string> names;
  for (const auto& n : NAMED_SIZES) names.push_back(n.name);
  return names;
}

bool parseSize(const std::string& text, int& width, int& height) {
  for (const auto& n : NAMED_SIZES)
    if (lowerCase(text) == n.name) {
      width = n.width;
      height = n.height;
      return true;
    }
  // Only a lower-case 'x' separates the sides, so "1920X1080" is rejected. At most five digits a
  // side keeps stoi from overflowing. For example, "1920x1080" has x at 4 and four digits after
  // it.
  const size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 || text.size() - x - 1 > 5) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != x && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  const int w = std::stoi(text.substr(0, x)), h = std::stoi(text.substr(x + 1));
  // Width and height are written only on success, so a failed parse leaves the caller's defaults
  // intact.
  if (w < MIN_SIDE || w > MAX_SIDE || h < MIN_SIDE || h > MAX_SIDE) return false;
  width = w;
  height = h;
  return true;
}

OutputKind outputKindFor(const std::string& path) {
  if (path.empty()) throw UsageError("--out needs a file name");
  // The directory test comes before the extensions, so an existing directory named "a.mp4" gets
  // frames. A trailing "/" selects frames even if the directory does not exist yet.
  if (path.back() == '/' || isDirectory(path)) return OutputKind::Frames;
  const std::string lower = lowerCase(path);
  if (endsWith(lower, ".mp4")) return OutputKind::Mp4;
  if (endsWith(lower, ".mov")) return OutputKind::Mov;
  if (endsWith(lower, ".webm")) return OutputKind::Webm;
  if (endsWith(lower, ".gif")) return OutputKind::Gif;
  if (endsWith(lower, ".png")) return OutputKind::Sheet;
  throw UsageError(
      "--out must end in .mp4, .mov, .webm, .gif or .png, or name a directory for PNG frames (end it with /), not " +
      quotedName(path));
}

// Defaults first, then each setting in order; if a parameter appears twice, its last setting wins.
ParameterValues parameterValues(const std::vector<PluginSetting>& settings) {
  ParameterValues values;
  for (uint32_t i = 0; i < PARAM_COUNT; ++i) values[i] = PARAMS[i].defaultValue;
  for (const PluginSetting& s : settings) values[s.param] = s.value;
  return values;
}

std::string optionFor(Param p) {
  // The prompt has no option of its own; parameters without an option name yield an empty string.
  if (p == PARAM_PROMPT) return "the prompt words";
  return PARAMS[p].option.name ? std::string("--") + PARAMS[p].option.name : "";
}

std::vector<std::pair<std::string, std::vector<std::string>>> parameterOptionWords() {
  std::vector<std::pair<std::string, std::vector<std::string>>> options;
  // Only parameters that take words are listed; numeric options are left out.
  for (uint32_t i = 0; i < PARAM_COUNT; ++i)
    if (setsParameter(Param(i)) && !optionWords(Param(i)).empty())
      options.push_back({PARAMS[i].option.name, optionWords(Param(i))});
  return options;
}

std::string parameterOptionsHelp() {
  std::string help;
  for (uint32_t i = 0; i < PARAM_COUNT; ++i) {
    if (!setsParameter(Param(i))) continue;
    const ParamDef& def = PARAMS[i];
    const std::vector<std::string> words = optionWords(Param(i));
    const Range r = acceptedRange(def);
    std::string line = std::string("  --") + def.option.name + " " + def.option.placeholder;
    // Pads the option and placeholder to column 20, or by two spaces if they are already longer.
    // For example, an 11-character "  --speed S" is padded to 20 characters.
    line.resize(std::max<size_t>(line.size() + 2, 20), ' ');
    if (*def.option.note) line += std::string(def.option.note) + ", ";
    line += words.empty() ? numberText(r.lo) + ".." + numberText(r.hi) : wordList(words);
    // A word parameter's default is shown as the word at the default value's position.
    line += " [" + (words.empty() ? numberText(def.defaultValue) : words[static_cast<size_t>(def.defaultValue)]) + "]";
    help += line + "\n";
  }
  return help;
}

namespace {

// The prompt words, or --preset N in their place.
void readPrompt(const CommandLine& cl, RenderOptions& o) {
  // --preset is accepted from 1 to the number of presets. Prompt words are still read alongside
  // it, and only their absence without a preset is an error.
  if (cl.has("preset")) o.preset = static_cast<int>(cl.integer("preset", 0, 1, static_cast<long>(presets().size())));
  if (!cl.words().empty())
    o.prompt = cl.prompt();
  else if (o.preset == 0)
    throw UsageError("missing prompt (or --preset N)");
}

// The codec of a video output: --codec among those its file holds, else the file's own.
void readCodec(const CommandLine& cl, RenderOptions& o) {
  // Each video extension gets its own default codec. A .mov follows alpha only when --codec does
  // not pick one.
  switch (o.outKind) {
    case OutputKind::Mp4: o.codec = Codec::H264; break;
    case OutputKind::Webm: o.codec = Codec::Vp9; break;
    case OutputKind::Gif: o.codec = Codec::Gif; break;
    case OutputKind::Mov:
      o.codec = Codec::Hap;
      o.codecFollowsAlpha = !cl.has("codec");
      break;
    default: break;
  }
  if (!cl.has("codec")) return;
  // The default codec's extension decides which --codec words are allowed for this output.
  const std::string word = cl.text("codec", ""), extension = codecInfo(o.codec).extension;
  // Sheets and frame directories are checked only after the default codec is set, because o.codec
  // stays at its initial value for them.
  const bool video = o.outKind != OutputKind::Sheet && o.outKind != OutputKind::Frames;
  if (!video) throw UsageError("--codec needs a video output (.mov, .mp4, .webm or .gif)");
  if (!codecNamed(lowerCase(word), extension, o.codec))
    throw UsageError("--codec for a " + extension + " file must be " + codecOptions(extension) + ", not \"" + word +
                     "\"");
}

// --out (with --codec), --sheet and --input.
void readFiles(const CommandLine& cl, RenderOptions& o) {
  o.outPath = cl.text("out", o.outPath);
  o.outKind = outputKindFor(o.outPath);
  readCodec(cl, o);
  if (cl.has("sheet")) {
    o.sheetPath = cl.text("sheet", "");
    if (!endsWith(lowerCase(o.sheetPath), ".png") || isDirectory(o.sheetPath))
      throw UsageError("--sheet must name a .png file, not " + quotedName(o.sheetPath));
    // The paths are compared as text, so two spellings of the same file pass this check.
    if (o.sheetPath == o.outPath) throw UsageError("--sheet and --out name the same file");
  }
  if (cl.has("input")) {
    o.inputPath = cl.text("input", "");
    if (o.inputPath.empty()) throw UsageError("--input needs a file name");
  }
}

// --audio, and --start and --downbeat, which place the clip in the song.
void readSong(const CommandLine& cl, RenderOptions& o) {
  if (cl.has("audio")) {
    o.audioPath = cl.text("audio", "");
    if (o.audioPath.empty()) throw UsageError("--audio needs a file name");
  }
  // --start and --downbeat are meaningful only against a song, so either one without --audio is
  // rejected.
  for (const char* option : {"start", "downbeat"})
    if (cl.has(option) && o.audioPath.empty()) throw UsageError(std::string("--") + option + " needs --audio");
  // The negated test also rejects a NaN, which would pass "o.audioStart < 0".
  o.audioStart = cl.number("start", 0);
  if (!(o.audioStart >= 0)) throw UsageError("--start must be 0 or more seconds, not " + cl.text("start", ""));
  // Without --downbeat the value stays 0; given, it must be 1 or more.
  if (cl.has("downbeat")) o.downbeat = cl.integer("downbeat", 1, 1, 1000000);
}

// "an even width", "a width and height that are multiples of 4".
std::string sizeRule(const CodecInfo& codec) {
  // A step of 2 reads as "even"; otherwise the multiple is named, in the singular or plural to
  // match the sides.
  auto rule = [](const std::string& sides, int step, bool both) {
    if (step == 2) return "an even " + sides;
    return "a " + sides + (both ? " that are multiples of " : " that is a multiple of ") + std::to_string(step);
  };
  if (codec.widthStep == codec.heightStep) return rule("width and height", codec.widthStep, true);
  std::string text;
  if (codec.widthStep > 1) text = rule("width", codec.widthStep, false);
  if (codec.heightStep > 1) text += (text.empty() ? "" : " and ") + rule("height", codec.heightStep, false);
  return text;
}

// Throws UsageError when the codec cannot hold frames of the size, naming the nearest sizes
// that it can.
void checkCodecSize(const RenderOptions& o) {
  const CodecInfo& codec = codecInfo(o.codec);
  // For example, with steps of 4, 1000x722 fails on the height. It suggests 1000x720 (rounded
  // down) or 1000x724 (rounded up).
  if (o.width % codec.widthStep == 0 && o.height % codec.heightStep == 0) return;
  auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
  // Rounding down never goes below MIN_SIDE, and rounding up never goes above MAX_SIDE.
  auto down = [](int v, int step) { return std::max(MIN_SIDE, v / step * step); };
  auto up = [](int v, int step) { return std::min(MAX_SIDE, (v + step - 1) / step * step); };
  throw UsageError(std::string(codec.name) + " needs " + sizeRule(codec) + ", not " + size(o.width, o.height) + " (" +
                   size(down(o.width, codec.widthStep), down(o.height, codec.heightStep)) + " or " +
                   size(up(o.width, codec.widthStep), up(o.height, codec.heightStep)) + " would do)");
}

// --size, --fps, --bpm, and the length: --bars or --seconds, or with a song the rest of it.
void readClip(const CommandLine& cl, RenderOptions& o) {
  if (cl.has("size") && !parseSize(cl.text("size", ""), o.width, o.height))
    throw UsageError("--size must be WxH with each side from " + std::to_string(MIN_SIDE) + " to " +
                     std::to_string(MAX_SIDE) + ", 720p, 1080p, 4k, square or vertical, not \"" +
                     cl.text("size", "") + "\"");
  const bool video = o.outKind != OutputKind::Sheet && o.outKind != OutputKind::Frames;
  // This runs whenever the output is video, with or without --size, so the default 1280x720 is
  // checked against the chosen codec too.
  if (video) checkCodecSize(o);
  o.fps = static_cast<int>(cl.integer("fps", o.fps, 1, 240));
  // This is recorded separately because o.bpm holds a default even when --bpm is absent.
  o.bpmGiven = cl.has("bpm");
  o.bpm = cl.number("bpm", o.bpm, 20, 999);
  if (cl.has("bars") && cl.has("seconds")) throw UsageError("give --bars or --seconds, not both");
  // With a song and neither length option, the clip runs to the song's end. With a song and
  // --bars, it falls through to the Bars branch.
  if (!o.audioPath.empty() && !cl.has("bars") && !cl.has("seconds")) {
    o.length = RenderOptions::Length::RestOfSong;
  } else if (cl.has("seconds")) {
    o.length = RenderOptions::Length::Seconds;
    o.seconds = cl.number("seconds", 0);
    // The negated test also rejects NaN; the upper limit is MAX_CLIP_SECONDS.
    if (!(o.seconds > 0) || o.seconds > MAX_CLIP_SECONDS)
      throw UsageError("--seconds must be above 0 and at most " + numberText(MAX_CLIP_SECONDS) + ", not " +
                       cl.text("seconds", ""));
  } else {
    // With --bars absent, the default of 4 is kept and passes the check.
    o.bars = cl.number("bars", o.bars);
    if (!(o.bars > 0) || o.bars > 1000)
      throw UsageError("--bars must be above 0 and at most 1000, not " + cl.text("bars", ""));
  }
  o.loop = cl.flag("loop");
  // --loop is rejected together with a song, and checked only after audioPath is known.
  if (o.loop && !o.audioPath.empty())
    throw UsageError("--loop cannot follow a song: the song sets the tempo and the length");
}

// The options that set plug-in parameters (in the order of the host's table), and --lang.
void readPluginSettings(const CommandLine& cl, RenderOptions& o) {
  // Walking by table index keeps settings in the order of the parameter table, whatever order they
  // appear on the command line.
  for (uint32_t i = 0; i < PARAM_COUNT; ++i)
    if (setsParameter(Param(i)) && cl.has(PARAMS[i].option.name))
      o.settings.push_back({Param(i), optionValue(cl, Param(i))});
  if (cl.has("lang")) o.language = parseLang(cl.text("lang", ""));
}

// --module and --ffmpeg.
void readPrograms(const CommandLine& cl, RenderOptions& o) {
  if (cl.has("module")) {
    o.modulePath = cl.text("module", "");
    if (o.modulePath.empty()) throw UsageError("--module needs a file name");
  }
  if (cl.has("ffmpeg")) {
    o.ffmpeg = cl.text("ffmpeg", "");
    if (o.ffmpeg.empty()) throw UsageError("--ffmpeg needs a program name");
  }
}

}  // namespace

RenderOptions parseRenderOptions(const std::vector<std::string>& args) {
  // "loop" is the only flag; every other option name takes a value.
  const CommandLine cl(args, valuedOptions(), {"loop"});
  RenderOptions o;
  readPrompt(cl, o);
  readFiles(cl, o);
  readSong(cl, o);
  readClip(cl, o);
  readPluginSettings(cl, o);
  readPrograms(cl, o);
  return o;
}

}  // namespace knt
