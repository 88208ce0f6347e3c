#include "tools/render_options.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "lang/parser.h"
#include "lang/presets.h"
#include "motion/timeline.h"
#include "plugin/beat_clock.h"
#include "tools/cli.h"
#include "tools/loop_length.h"
#include "tools/media_path.h"

namespace knt {

namespace {

constexpr int MIN_SIDE = 16, MAX_SIDE = 8192;
// The host's bar counter follows the bar phase only when a frame comes at least every half
// bar; three frames a bar keeps every step clearly below that.
constexpr double MIN_FRAMES_PER_BAR = 3.0;

// The options that set plug-in parameters, in the order of the host's table. What each
// parameter accepts and its default come from the parameter table; the tool adds the option's
// name, the letter its value goes by in the help, a note for the help and, for a boolean or an
// option parameter, the word for each value (none given: the element names in lower case).
struct ParameterOption {
  Param param;
  const char* option;  // without "--"
  const char* placeholder;
  const char* note;
  std::vector<const char*> words;
};

const std::vector<ParameterOption>& parameterOptions() {
  static const std::vector<ParameterOption> OPTIONS = {
      {PARAM_INTENSITY, "intensity", "P", "percent", {}},
      {PARAM_SPEED, "speed", "S", "", {}},
      {PARAM_SYNC, "sync", "M", "tempo source", {"host", "manual"}},
      {PARAM_MANUAL_BPM, "manual-bpm", "B", "tempo with --sync manual", {}},
      {PARAM_BEAT_OFFSET, "beat-offset", "B", "beats", {}},
      {PARAM_SMOOTH, "smooth", "S", "", {}},
      {PARAM_EDGES, "edges", "E", "", {}},
      {PARAM_MIX, "mix", "M", "", {}},
      {PARAM_FREEZE, "freeze", "F", "", {"off", "on"}},
      {PARAM_QUALITY, "quality", "Q", "", {}},
  };
  return OPTIONS;
}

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
  std::vector<std::string> names = {"out",     "sheet", "input", "size",   "fps",    "bars",   "seconds",
                                    "bpm",     "preset", "lang", "module", "ffmpeg", "codec",  "audio",
                                    "start",   "downbeat"};
  for (const ParameterOption& p : parameterOptions()) names.push_back(p.option);
  return names;
}

// The words an option takes, value by value; empty for a number.
std::vector<std::string> wordsOf(const ParameterOption& p) {
  std::vector<std::string> words(p.words.begin(), p.words.end());
  const ParamDef& def = PARAMS[p.param];
  if (words.empty())
    for (uint32_t e = 0; e < elementCount(def); ++e) words.push_back(lowerCase(def.elements[e]));
  return words;
}

// "a, b or c".
std::string listed(const std::vector<std::string>& words) {
  std::string list;
  for (size_t i = 0; i < words.size(); ++i) list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return list;
}

// The position of the word `text` stands for: the word itself, or for words that are speed
// factors ("x1/2") the same factor written another way ("1/2", "0.5", "2x"); -1 for none.
int wordIndex(const std::vector<std::string>& words, const std::string& text) {
  const auto it = std::find(words.begin(), words.end(), lowerCase(text));
  if (it != words.end()) return int(it - words.begin());
  double wanted, factor;
  if (!parseMultiplier(text, wanted)) return -1;
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i][0] == 'x' && parseMultiplier(words[i], factor) && factor == wanted) return int(i);
  return -1;
}

// The value an option's text stands for: a number within the accepted range (a percentage for
// a parameter counted in percent), or a word's position. Throws UsageError for anything
// else.
float optionValue(const CommandLine& cl, const ParameterOption& p) {
  const std::vector<std::string> words = wordsOf(p);
  const std::string text = cl.text(p.option, "");
  if (words.empty()) {
    const Range r = acceptedRange(PARAMS[p.param]);
    const bool percent = endsWith(PARAMS[p.param].name, "%");
    return static_cast<float>(percent ? cl.percent(p.option, 0, r.lo, r.hi) : cl.number(p.option, 0, r.lo, r.hi));
  }
  const int index = wordIndex(words, text);
  if (index < 0) throw UsageError(std::string("--") + p.option + " must be " + listed(words) + ", not \"" + text + "\"");
  return static_cast<float>(index);
}

}  // namespace

namespace {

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
  if (endsWith(lower, ".mov")) return OutputKind::Mov;
  if (endsWith(lower, ".webm")) return OutputKind::Webm;
  if (endsWith(lower, ".gif")) return OutputKind::Gif;
  if (endsWith(lower, ".png")) return OutputKind::Sheet;
  throw UsageError(
      "--out must end in .mp4, .mov, .webm, .gif or .png, or name a directory for PNG frames (end it with /), not " +
      quotedName(path));
}

std::string lengthText(const RenderOptions& o) {
  if (!o.lengthInBars) return secondsText(o.lengthSeconds);
  const double bars = std::round(o.bars * 100) / 100;
  return numberText(bars) + (bars == 1 ? " bar" : " bars");
}

void checkFramesPerBar(const RenderOptions& o) {
  const bool hostSync = o.parameterValues()[PARAM_SYNC] == 0;
  if (hostSync && o.fps * 240.0 / o.bpm < MIN_FRAMES_PER_BAR)
    throw UsageError("--fps " + std::to_string(o.fps) + " gives fewer than 3 frames a bar at " + numberText(o.bpm) +
                     " bpm; the host's bar counter needs more");
}

int RenderOptions::frameCount() const { return std::max(1, static_cast<int>(std::lround(lengthSeconds * fps))); }

ParameterValues RenderOptions::parameterValues() const {
  ParameterValues values;
  for (uint32_t i = 0; i < PARAM_COUNT; ++i) values[i] = PARAMS[i].defaultValue;
  for (const PluginSetting& s : settings) values[s.param] = s.value;
  return values;
}

std::string optionFor(Param p) {
  switch (p) {
    case PARAM_PROMPT: return "the prompt words";
    case PARAM_PRESET: return "--preset";
    case PARAM_LANGUAGE: return "--lang";  // of the "AI Read" line printed at the end
    default: break;
  }
  for (const ParameterOption& o : parameterOptions())
    if (o.param == p) return std::string("--") + o.option;
  return "";
}

std::vector<std::pair<std::string, std::vector<std::string>>> parameterOptionWords() {
  std::vector<std::pair<std::string, std::vector<std::string>>> options;
  for (const ParameterOption& p : parameterOptions())
    if (!wordsOf(p).empty()) options.push_back({p.option, wordsOf(p)});
  return options;
}

std::string parameterOptionsHelp() {
  std::string help;
  for (const ParameterOption& p : parameterOptions()) {
    const ParamDef& def = PARAMS[p.param];
    const std::vector<std::string> words = wordsOf(p);
    const Range r = acceptedRange(def);
    std::string line = std::string("  --") + p.option + " " + p.placeholder;
    line.resize(std::max<size_t>(line.size() + 2, 20), ' ');
    if (*p.note) line += std::string(p.note) + ", ";
    line += words.empty() ? numberText(r.lo) + ".." + numberText(r.hi) : listed(words);
    line += " [" + (words.empty() ? numberText(def.defaultValue) : words[static_cast<size_t>(def.defaultValue)]) + "]";
    help += line + "\n";
  }
  return help;
}

namespace {

// The prompt words, or --preset N in their place.
void readPrompt(const CommandLine& cl, RenderOptions& o) {
  if (cl.has("preset")) o.preset = static_cast<int>(cl.integer("preset", 0, 1, static_cast<long>(presets().size())));
  if (!cl.words().empty())
    o.prompt = cl.prompt();
  else if (o.preset == 0)
    throw UsageError("missing prompt (or --preset N)");
}

// The codec of a video output: --codec among those its file holds, else the file's own.
void readCodec(const CommandLine& cl, RenderOptions& o) {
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
  const std::string word = cl.text("codec", ""), extension = codecInfo(o.codec).extension;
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
  for (const char* option : {"start", "downbeat"})
    if (cl.has(option) && o.audioPath.empty()) throw UsageError(std::string("--") + option + " needs --audio");
  o.audioStart = cl.number("start", 0);
  if (!(o.audioStart >= 0)) throw UsageError("--start must be 0 or more seconds, not " + cl.text("start", ""));
  if (cl.has("downbeat")) o.downbeat = cl.integer("downbeat", 1, 1, 1000000);
}

// "an even width", "a width and height that are multiples of 4".
std::string sizeRule(const CodecInfo& codec) {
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
  if (o.width % codec.widthStep == 0 && o.height % codec.heightStep == 0) return;
  auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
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
  if (video) checkCodecSize(o);
  o.fps = static_cast<int>(cl.integer("fps", o.fps, 1, 240));
  o.bpmGiven = cl.has("bpm");
  o.bpm = cl.number("bpm", o.bpm, 20, 999);
  if (cl.has("bars") && cl.has("seconds")) throw UsageError("give --bars or --seconds, not both");
  if (!o.audioPath.empty() && !cl.has("bars") && !cl.has("seconds")) {
    o.lengthInBars = false;
    o.lengthOfSong = true;
  } else if (cl.has("seconds")) {
    o.lengthInBars = false;
    o.lengthSeconds = cl.number("seconds", 0);
    if (!(o.lengthSeconds > 0) || o.lengthSeconds > MAX_CLIP_SECONDS)
      throw UsageError("--seconds must be above 0 and at most " + numberText(MAX_CLIP_SECONDS) + ", not " +
                       cl.text("seconds", ""));
  } else {
    o.bars = cl.number("bars", o.bars);
    if (!(o.bars > 0) || o.bars > 1000)
      throw UsageError("--bars must be above 0 and at most 1000, not " + cl.text("bars", ""));
    o.lengthSeconds = o.bars * 240.0 / o.bpm;  // four beats to a bar
  }
}

// The options that set plug-in parameters (in the order of the host's table), and --lang.
// A host-synced clip needs frames often enough for the bar counter to follow the bar phase.
void readPluginSettings(const CommandLine& cl, RenderOptions& o) {
  for (const ParameterOption& p : parameterOptions())
    if (cl.has(p.option)) o.settings.push_back({p.param, optionValue(cl, p)});
  if (cl.has("lang")) o.language = parseLang(cl.text("lang", ""));
  // A song's tempo is known once it is heard.
  if (o.audioPath.empty() || o.bpmGiven) checkFramesPerBar(o);
}

// The program the clip plays: the preset's prompt replaces the prompt words.
Program clipProgram(const RenderOptions& o) {
  return parsePrompt(o.preset > 0 ? presets()[size_t(o.preset - 1)].prompt : o.prompt);
}

// Whether the program's last step is fade-outs alone, which play once and hold: nothing comes
// round.
bool endsInOutro(const Program& program) {
  if (program.steps.size() < 2 || program.steps.back().ops.empty()) return false;
  const std::vector<Op>& ops = program.steps.back().ops;
  return std::all_of(ops.begin(), ops.end(), [](const Op& op) { return op.kind == Kind::FadeOut; });
}

// Sets the tempo the plug-in's clock counts at: "Manual BPM" when it plays at its own tempo,
// else the host's. Settings stay in the order of the host's table.
void setClockTempo(RenderOptions& o, bool manual, double tempo) {
  if (!manual) {
    o.bpm = tempo;
    return;
  }
  auto at = std::find_if(o.settings.begin(), o.settings.end(),
                         [](const PluginSetting& s) { return s.param >= PARAM_MANUAL_BPM; });
  if (at == o.settings.end() || at->param != PARAM_MANUAL_BPM) at = o.settings.insert(at, {PARAM_MANUAL_BPM, 0});
  at->value = float(tempo);
}

// How many frames a clip of `frames` frames holds when it must be a whole number of
// `inputFrames` (a video input that loops with it): the fewest loops of the input that hold
// it.
long wholeInputLoops(double frames, int inputFrames) {
  return std::max(1L, long(std::ceil(frames / inputFrames - 1e-9))) * inputFrames;
}

// What --loop settles on: a whole number of repeats in a whole number of frames (and of the
// input's loops when it has to be), and whether the input loops with it.
struct LoopFit {
  int repeats = 1;
  long frames = 1;
  double exactFrames = 1;   // the frames the repeats last at the asked tempo
  bool inputFits = true;
};

// A repeat measured in beats, `repeatFrames` long at the asked tempo, which is nudged so that
// the frames hold the repeats exactly. With a video input of `inputFrames` (above 1), the clip
// is a whole number of its loops too, when one of the first sixteen counts that hold the
// asked length needs a nudge of at most 2%.
LoopFit fitBeats(double askedFrames, double repeatFrames, int inputFrames, long mostFrames) {
  LoopFit fit;
  fit.repeats = std::max(1, int(std::ceil(askedFrames / repeatFrames - 1e-9)));
  fit.exactFrames = fit.repeats * repeatFrames;
  fit.frames = std::max(1L, std::lround(fit.exactFrames));
  if (inputFrames <= 1) return fit;
  const long first = wholeInputLoops(askedFrames, inputFrames);
  for (long frames = first; frames <= 16 * first && frames <= mostFrames; frames += inputFrames) {
    const int repeats = std::max(1, int(std::lround(frames / repeatFrames)));
    if (std::fabs(repeats * repeatFrames / double(frames) - 1) <= 0.02)
      return {repeats, frames, repeats * repeatFrames, true};
  }
  fit.inputFits = false;
  return fit;
}

// A repeat measured in seconds, `repeatFrames` long, fitted by taking as many repeats (up to
// sixteen times the fewest) as make a whole number of frames, and of the input's loops when
// it has one; failing that, the nearest whole number of frames.
LoopFit fitSeconds(double askedFrames, double repeatFrames, int inputFrames) {
  const int fewest = std::max(1, int(std::ceil(askedFrames / repeatFrames - 1e-9)));
  for (const int unit : {std::max(1, inputFrames), 1})
    for (int k = fewest; k <= 16 * fewest; ++k) {
      const double exact = k * repeatFrames;
      // The cycle length comes in single precision: within 1e-4 frame is whole.
      if (std::fabs(exact / unit - std::round(exact / unit)) * unit < 1e-4)
        return {k, std::max(1L, std::lround(exact)), exact, unit == std::max(1, inputFrames)};
    }
  return {fewest, std::max(1L, std::lround(fewest * repeatFrames)), fewest * repeatFrames, inputFrames <= 1};
}

// What the loop says about a video input: how often it plays in the clip, or where it jumps.
std::string inputLoopText(const LoopFit& fit, int inputFrames) {
  if (inputFrames <= 1) return "";
  if (fit.inputFits)
    return "\nloop: the input's " + std::to_string(inputFrames) + " frames play " +
           std::to_string(fit.frames / inputFrames) + (fit.frames / inputFrames == 1 ? " time" : " times") +
           " in it";
  return "\nloop: the input's " + std::to_string(inputFrames) + " frames do not fit a loop near this tempo, so the " +
         "input jumps back to its start at frame " + std::to_string(inputFrames) + " and does not loop with the clip";
}

// --loop. The plug-in plays Speed x the beats its clock counts, at the host's tempo or at
// "Manual BPM"; Beat Offset shifts where the clip starts, not how long a repeat lasts. A
// repeat measured in beats is fitted by nudging that tempo; one that lasts seconds (steps
// timed in seconds) by taking as many repeats as make a whole number of frames. A video
// input loops on its own length, which the clip holds a whole number of times where it can.
void fitLoop(const CommandLine& cl, RenderOptions& o, int inputFrames) {
  o.loop = cl.flag("loop");
  if (!o.loop) return;
  if (!o.audioPath.empty()) throw UsageError("--loop cannot follow a song: the song sets the tempo and the length");
  const ClockSettings clock = clockSettingsOf(o.parameterValues());
  const double askedFrames = o.lengthSeconds * o.fps;
  if (clock.freeze > 0.5f) {
    o.loopText = "loop: frozen, every frame is the same";
    if (inputFrames > 1) {
      o.lengthSeconds = double(wholeInputLoops(askedFrames, inputFrames)) / o.fps;
      o.loopText = "loop: frozen, the motion holds" + inputLoopText({1, o.frameCount(), 0, true}, inputFrames);
    }
    return;
  }
  const Program program = clipProgram(o);
  if (endsInOutro(program)) {
    o.loopText = "loop: the prompt ends with a fade-out that plays once and holds, so it cannot loop";
    return;
  }
  const bool manual = clock.syncMode > 0.5f;
  const double tempo = clockTempo(clock, o.bpm);
  const double speed = SPEEDS[std::min(4, std::max(0, int(clock.speedIndex)))];
  const bool inBeats = program.cycleBeats(60) == program.cycleBeats(240);
  RepeatLength repeat = repeatLength(program, tempo, clock.intensityPercent / 100);
  if (!inBeats) repeat.beats = repeat.cycle;
  const double repeatSeconds = repeat.beats * 60 / (speed * tempo);
  const LoopFit fit = inBeats ? fitBeats(askedFrames, repeatSeconds * o.fps, inputFrames, long(MAX_CLIP_SECONDS) * o.fps)
                              : fitSeconds(askedFrames, repeatSeconds * o.fps, inputFrames);
  std::string chosen = numberText(o.fps) + " fps";
  double fitted = tempo;
  if (inBeats) {
    // The tempo at which the frames last the repeats exactly.
    fitted = tempo * fit.exactFrames / double(fit.frames);
    const Range manualRange = acceptedRange(PARAMS[PARAM_MANUAL_BPM]);
    if (manual && (fitted < manualRange.lo || fitted > manualRange.hi))
      throw UsageError("--loop needs a manual tempo of " + numberText(fitted, "%.3f") + " bpm, beyond " +
                       numberText(manualRange.lo) + " to " + numberText(manualRange.hi));
    setClockTempo(o, manual, fitted);
    chosen += ", " + std::string(manual ? "manual tempo " : "") + numberText(fitted, "%.6g") + " bpm";
    if (fitted != tempo) chosen += " (asked " + numberText(tempo) + ")";
  } else if (std::fabs(double(fit.frames) - fit.exactFrames) > 1e-4) {
    chosen += "; no whole number of frames holds it, so the loop is " +
              numberText(std::fabs(double(fit.frames) - fit.exactFrames) / o.fps * 1000, "%.1f") + " ms off";
  }
  o.lengthSeconds = double(fit.frames) / o.fps;
  o.prerollSeconds = prerollBeats(repeat, -clock.beatOffset) * 60 / (speed * fitted);
  o.bars = o.lengthSeconds * o.bpm / 240;
  o.lengthInBars = true;
  const std::string span = !inBeats ? secondsText(repeatSeconds)
                           : numberText(repeat.beats, "%.4g") + (repeat.beats == 1 ? " beat" : " beats");
  o.loopText = "loop: " + std::to_string(fit.repeats) + (fit.repeats == 1 ? " repeat" : " repeats") + " of " + span +
               " in " + std::to_string(fit.frames) + " frames at " + chosen + inputLoopText(fit, inputFrames);
  if (!repeat.exact)
    o.loopText += "\nloop: some motion never repeats (random drift, shake or glitch): the loop point may jump";
  if (repeat.timedInSeconds)
    o.loopText += "\nloop: snow, rain, sparkles, grain and VHS run on seconds and do not follow the loop";
}

// The frames of the --input video at the clip's frame rate, after which it starts again; 0
// for the test card, a picture, or an input that cannot be decoded (which the render
// reports).
int inputLoopFrames(const RenderOptions& o) {
  if (o.inputPath.empty()) return 0;
  checkInputPath(o.inputPath);
  Image picture;
  return loadStill(o.inputPath, picture) ? 0 : countVideoFrames(o.ffmpeg, o.inputPath, o.fps);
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
  const CommandLine cl(args, valuedOptions(), {"loop"});
  RenderOptions o;
  readPrompt(cl, o);
  readFiles(cl, o);
  readSong(cl, o);
  readClip(cl, o);
  readPluginSettings(cl, o);
  readPrograms(cl, o);
  fitLoop(cl, o, cl.flag("loop") ? inputLoopFrames(o) : 0);
  return o;
}

}  // namespace knt
