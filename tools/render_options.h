// What `kinetra render` is asked to do: the clip, its input and outputs and the plug-in's
// parameter values, read from the command line and checked before anything is rendered. What
// follows from them (the song's tempo, a loop's length) is the render plan's.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "plugin/params.h"
#include "tools/cli.h"
#include "media/video_io.h"

namespace knt {

// What the main output is, chosen by the --out path.
enum class OutputKind {
  Mp4,     // H.264 in MP4, through ffmpeg
  Mov,     // HAP or ProRes in QuickTime, through ffmpeg
  Webm,    // VP9 with alpha in WebM, through ffmpeg
  Gif,     // animated GIF, through ffmpeg
  Sheet,   // one PNG with evenly spaced frames (a contact sheet)
  Frames,  // a directory of numbered PNG frames
};

// The longest clip the tool renders, in seconds.
constexpr double MAX_CLIP_SECONDS = 3600;

// One host parameter with the value a host would send.
struct PluginSetting {
  Param param;
  float value;
};

// The values of the plug-in's parameters, indexed by Param.
using ParameterValues = std::array<float, PARAM_COUNT>;

struct RenderOptions {
  std::string prompt;  // the prompt words joined; may be empty when a preset is chosen
  int preset = 0;      // 1-based preset number; 0 for none
  std::string outPath = "out/render.mp4";
  OutputKind outKind = OutputKind::Mp4;
  Codec codec = Codec::H264;  // of a video output
  // The codec follows the render: a .mov without --codec is HAP, or HAP Alpha once the render
  // shows a transparent pixel.
  bool codecFollowsAlpha = false;
  std::string sheetPath;  // empty: no extra contact sheet
  std::string inputPath;  // empty: the built-in test card
  int width = 1280, height = 720;
  int fps = 30;
  double bpm = defaultTempo();  // --bpm, or the default
  bool bpmGiven = false;        // --bpm was given: with a song, it replaces the song's tempo
  // The length asked for: --bars (4 by default), --seconds, or with a song and neither of
  // them, the rest of the song.
  enum class Length { Bars, Seconds, RestOfSong };
  Length length = Length::Bars;
  double bars = 4;
  double seconds = 0;
  // --loop: the length is a whole number of the program's cycles, at least the one asked for,
  // and the tempo is nudged so that the frames hold it exactly (frame N would be frame 0).
  bool loop = false;
  std::string audioPath;      // the song the clip follows and carries; empty: none
  double audioStart = 0;      // seconds into the song at the clip's first frame
  long downbeat = 0;          // the beat of the song's grid (1 for its first) that starts a bar; 0: heard
  std::vector<PluginSetting> settings;  // parameters given on the command line, in table order
  Lang language = defaultLanguage();    // of the "AI Read" line that ends the run
  std::string modulePath;               // empty: the plug-in linked into the tool
  std::string ffmpeg = "ffmpeg";        // the ffmpeg program (looked up through PATH)
};

// Every parameter's value as `settings` leave it: the default where none is given.
ParameterValues parameterValues(const std::vector<PluginSetting>& settings);

// Reads the arguments of `kinetra render` (without the command name). Throws UsageError for
// an unknown option, a value out of range, a missing prompt or an output it cannot write.
RenderOptions parseRenderOptions(const std::vector<std::string>& args);

// "WxH" with each side a whole number from 16 to 8192, or a name: "720p" (1280x720), "1080p",
// "4k" (3840x2160), "square" (1080x1080), "vertical" (1080x1920); false for anything else.
bool parseSize(const std::string& text, int& width, int& height);

// The names --size takes: 720p, 1080p, 4k, square, vertical.
std::vector<std::string> sizeNames();

// The output kind of an --out path: by extension (.mp4, .mov, .webm, .gif, .png, any case), or Frames for a
// path that ends in "/" or names an existing directory. Throws UsageError for anything else.
OutputKind outputKindFor(const std::string& path);

// How `kinetra render` sets parameter p: an option ("--speed"), "the prompt words", or "" when
// nothing does.
std::string optionFor(Param p);
// The help lines of the options that set plug-in parameters, one per option in the order of
// the host's table: the option, its values and its default in brackets.
std::string parameterOptionsHelp();
// The options that set plug-in parameters by name ("sync": host, manual), each with its words,
// in the order of the host's table.
std::vector<std::pair<std::string, std::vector<std::string>>> parameterOptionWords();

}  // namespace knt
