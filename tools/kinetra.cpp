// kinetra: see what a prompt means without a VJ host.
//
//   kinetra read [--lang vi|en|plain] [--json] PROMPT...
//   kinetra eval [--beats B] [--local L] [--seconds S] [--bpm T] [--intensity P] [--json] PROMPT...
//   kinetra presets [--markdown]
//   kinetra parameters [--markdown]
//   kinetra words [GROUP] [--markdown]
//   kinetra render [--out FILE] [--sheet FILE] [--input FILE] [--size WxH] ... PROMPT...
//   kinetra beats [--json] [--downbeat N|Ts]... [--bpm-range LO-HI] FILE
//   kinetra --version
//
// Two more, for the build: `kinetra --manual-page` prints the manual page and
// `kinetra --bash-completion` the bash completion, both made from the help texts below.
//
// Exit code 0 on success, 2 on a usage error (one line on stderr).
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "describe/describe.h"
#include "lang/parser.h"
#include "lang/presets.h"
#include "media/pending_file.h"
#include "media/video_io.h"
#include "motion/timeline.h"
#include "plugin/params.h"
#include "tools/beats_command.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/manual.h"
#include "tools/parameters.h"
#include "tools/program_json.h"
#include "tools/render_command.h"
#include "tools/render_options.h"
#include "tools/vocabulary.h"
#include "kinetra_version.h"

namespace knt {
namespace {

const char* const TOOL_HELP =
    "kinetra: see what a Kinetra prompt means without a VJ host.\n"
    "\n"
    "Usage: kinetra COMMAND [OPTIONS] PROMPT...\n"
    "\n"
    "Commands:\n"
    "  read        print the \"AI Read\" text of a prompt (or the compiled program as JSON)\n"
    "  eval        evaluate a prompt at a point in musical time and print the frame state\n"
    "  presets     list the presets\n"
    "  parameters  list the plug-in's parameters\n"
    "  words       print the vocabulary of the prompt language\n"
    "  render      play the plug-in over a clip and write a video, GIF, contact sheet or frames\n"
    "  beats       print the tempo, bars, sections and beat times of a song\n"
    "\n"
    "Several prompt words are joined with single spaces; a prompt that starts with \"-\" goes\n"
    "after --. Every command takes its options the same way. 'kinetra COMMAND --help' for details;\n"
    "'kinetra --version' prints the version.\n";

const char* const READ_HELP =
    "Usage: kinetra read [--lang vi|en|plain] [--json] [--] PROMPT...\n"
    "\n"
    "Prints the \"AI Read\" text exactly as the plug-in shows it (Vietnamese by default,\n"
    "English, or Vietnamese without diacritics). With --json, prints one JSON object with the\n"
    "prompt, the text in all three languages and the compiled program; a prompt with section\n"
    "clauses (\"drop: ...\") lists them under \"sections\", each with its label, text and steps.\n";

const char* const EVAL_HELP =
    "Usage: kinetra eval [--beats B] [--local L] [--seconds S] [--bpm T] [--intensity P]\n"
    "                    [--json] PROMPT...\n"
    "\n"
    "Compiles the prompt, evaluates it at that time and prints the 89 frame-state fields.\n"
    "  --beats B      musical position in beats (default 0)\n"
    "  --local L      beats since the last restart (default: the same as --beats)\n"
    "  --seconds S    running time in seconds (default 0)\n"
    "  --bpm T        tempo, 20..999 (default 120, the plug-in's Manual BPM)\n"
    "  --intensity P  strength in percent as the plug-in's \"Intensity %\": 100 as written,\n"
    "                 0..200, \"150%\" too (default 100)\n";

const char* const PRESETS_HELP =
    "Usage: kinetra presets [--markdown]\n"
    "\n"
    "Lists the presets: the number to choose it by (the plug-in's \"Preset\" value), its name,\n"
    "its prompt and what it does in English. --markdown prints a Markdown table.\n";

const char* const PARAMETERS_HELP =
    "Usage: kinetra parameters [--markdown]\n"
    "\n"
    "Lists the plug-in's parameters in the host's order: type, default, what the host's control\n"
    "offers, what the plug-in stores of a value it is sent, the render option that sets it and\n"
    "what it does. --markdown prints a Markdown table (as in docs/parameters.md).\n";

std::string wordsHelp() {
  std::string text = "Usage: kinetra words [GROUP] [--markdown]\n\nPrints the vocabulary, grouped by what each phrase does. Groups:";
  for (const std::string& g : vocabularyGroups()) text += " " + g;
  return text + ".\n--markdown prints Markdown tables (as in docs/prompt-language.md).\n";
}

// Any argument equal to --help or -h asks for help, wherever it stands. runTool checks this before
// the command parses its options, so help is shown even when another option is bad.
bool wantsHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

// The CommandLine is built before the prompt is read, so an unknown option is reported ahead of a
// missing prompt. Without --json, one language is printed; with it, all three plus the program.
int cmdRead(const std::vector<std::string>& args) {
  const CommandLine cl(args, {"lang"}, {"json"});
  const Lang lang = cl.has("lang") ? parseLang(cl.text("lang", "")) : defaultLanguage();
  const std::string prompt = cl.prompt();
  const Program program = parsePrompt(prompt);
  if (!cl.flag("json")) {
    std::cout << describe(program, lang, AI_READ_LIMIT) << "\n";
    return 0;
  }
  JsonWriter json;
  json.beginObject();
  json.key("prompt").value(prompt);
  json.key("aiRead").beginObject();
  json.key("vi").value(describe(program, Lang::Vietnamese, AI_READ_LIMIT));
  json.key("en").value(describe(program, Lang::English, AI_READ_LIMIT));
  json.key("plain").value(describe(program, Lang::VietnamesePlain, AI_READ_LIMIT));
  json.endObject();
  json.key("program");
  writeProgram(json, program);
  json.endObject();
  std::cout << json.str() << "\n";
  return 0;
}

int cmdEval(const std::vector<std::string>& args) {
  // --local falls back to the value already read for --beats, so the beats must be read first.
  const CommandLine cl(args, {"beats", "local", "seconds", "bpm", "intensity"}, {"json"});
  TimeCtx t;
  t.beats = cl.number("beats", 0.0);
  t.localBeats = cl.number("local", t.beats);
  t.seconds = cl.number("seconds", 0.0);
  t.bpm = cl.number("bpm", defaultTempo(), 20, 999);
  // The intensity limits come from the plug-in's parameter, so the check matches what the plug-in
  // accepts.
  const Range intensity = acceptedRange(PARAMS[PARAM_INTENSITY]);
  t.intensity = intensityFactor(static_cast<float>(cl.percent("intensity", 100, intensity.lo, intensity.hi)));
  const std::string prompt = cl.prompt();
  const Program program = parsePrompt(prompt);
  State state;
  evaluate(program, t, state);
  if (cl.flag("json")) {
    JsonWriter json;
    json.beginObject();
    json.key("prompt").value(prompt);
    json.key("time");
    writeTime(json, t);
    json.key("state");
    writeState(json, state);
    json.endObject();
    std::cout << json.str() << "\n";
    return 0;
  }
  // Without --json, each field is printed as its name padded to at least 17 columns with at least
  // one space (a 20-letter name gets 21), then the value. The value uses a compact JsonWriter, so
  // its text is the same as under --json.
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    JsonWriter number(false);
    number.value(stateField(state, i));
    std::string name = STATE_FIELDS[i].name;
    name.resize(std::max<size_t>(name.size() + 1, 17), ' ');
    std::cout << name << number.str() << "\n";
  }
  return 0;
}

int cmdPresets(const std::vector<std::string>& args) {
  const CommandLine cl(args, {}, {"markdown"});
  // Any leftover word is a usage error, since presets takes only --markdown.
  if (!cl.words().empty()) throw UsageError("presets takes no prompt");
  if (cl.flag("markdown")) {
    std::cout << presetsMarkdown();
    return 0;
  }
  const std::vector<Preset>& list = presets();
  for (size_t i = 0; i < list.size(); ++i) {
    std::string name = list[i].name;
    name.resize(std::max<size_t>(name.size() + 1, 17), ' ');
    // Numbers below 10 get a leading space so they line up with two-digit ones: " 9", then "10".
    // Each preset's English description goes on its own line, indented by four spaces.
    std::cout << (i + 1 < 10 ? " " : "") << i + 1 << "  " << name << list[i].prompt << "\n    "
              << describe(parsePrompt(list[i].prompt), Lang::English, AI_READ_LIMIT) << "\n";
  }
  return 0;
}

int cmdParameters(const std::vector<std::string>& args) {
  const CommandLine cl(args, {}, {"markdown"});
  if (!cl.words().empty()) throw UsageError("parameters takes no prompt");
  std::cout << parametersText(cl.flag("markdown"));
  return 0;
}

// The group word is optional; with none, the empty group goes to vocabularyText. A false return
// becomes the unknown-group error, which lists the groups.
int cmdWords(const std::vector<std::string>& args) {
  const CommandLine cl(args, {}, {"markdown"}, "a group");
  if (cl.words().size() > 1) throw UsageError("words takes at most one group");
  const std::string group = cl.words().empty() ? "" : cl.words()[0];
  std::string text;
  if (!vocabularyText(group, cl.flag("markdown"), text))
    throw UsageError("unknown group \"" + group + "\"; choose " + wordList(vocabularyGroups()));
  std::cout << text;
  return 0;
}

// help is a function rather than a string, so the help of words and render can be built when asked
// for.
struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>&);
  std::string (*help)();
};

// The order here is the order used for dispatch, for the list offered by a misspelt command, and
// for the manual page and completion through commandHelps.
const Command COMMANDS[] = {
    {"read", cmdRead, [] { return std::string(READ_HELP); }},
    {"eval", cmdEval, [] { return std::string(EVAL_HELP); }},
    {"presets", cmdPresets, [] { return std::string(PRESETS_HELP); }},
    {"parameters", cmdParameters, [] { return std::string(PARAMETERS_HELP); }},
    {"words", cmdWords, wordsHelp},
    {"render", renderCommand, renderHelp},
    {"beats", beatsCommand, [] { return std::string(BEATS_HELP); }},
};

// Only words gets operands, its group names. Every other command gets an empty list.
std::vector<CommandHelp> commandHelps() {
  std::vector<CommandHelp> helps;
  for (const Command& c : COMMANDS) helps.push_back({c.name, c.help(), {}});
  for (CommandHelp& h : helps)
    if (h.name == "words") h.operands = vocabularyGroups();
  return helps;
}

// --codec completes with the codecs the container of --out holds (of the default output without
// --out).
WordsByEnding codecCompletion() {
  // Each codec's option word is filed under its container extension, keeping allCodecs order, with
  // extensions in the order they are first met. words gets the list for the extension of a default
  // RenderOptions' outPath, for use when no --out is given.
  WordsByEnding codec{"codec", "out", {}, {}};
  for (const CodecInfo& c : allCodecs()) {
    auto it = std::find_if(codec.byEnding.begin(), codec.byEnding.end(),
                           [&](const auto& ending) { return ending.first == c.extension; });
    if (it == codec.byEnding.end()) it = codec.byEnding.insert(codec.byEnding.end(), {c.extension, {}});
    it->second.push_back(c.option);
  }
  for (const auto& ending : codec.byEnding)
    if (ending.first == lowerExtension(RenderOptions().outPath)) codec.words = ending.second;
  return codec;
}

// The words of the options that take words, for the completion.
std::vector<OptionWords> completionWords() {
  std::vector<std::string> presetNumbers;
  // Preset numbers run from 1 to the preset count, matching the numbers cmdPresets prints.
  for (size_t i = 1; i <= presets().size(); ++i) presetNumbers.push_back(std::to_string(i));
  std::vector<OptionWords> words = {
      {"lang", langWords()}, {"language", langWords()}, {"size", sizeNames()}, {"preset", presetNumbers}};
  for (const auto& option : parameterOptionWords()) words.push_back({option.first, option.second});
  return words;
}

// What --version prints: the release, and the version a VJ host shows for the plug-in.
std::string versionText() {
  return std::string("kinetra ") + KNT_VERSION + "\nThe Kinetra plug-in of this release shows version " +
         std::to_string(KNT_VERSION_MAJOR) + "." + std::to_string(KNT_VERSION_MINOR) + " in a VJ host.\n";
}

// The options the tool takes in place of a command; false when argv[0] is none of them.
bool runToolOption(const std::vector<std::string>& argv) {
  // argv is never empty here, because runTool rejects an empty argv first. Help accepts trailing
  // arguments, while the other three options refuse any.
  const std::string& option = argv[0];
  if (option == "--help" || option == "-h" || option == "help") {
    std::cout << TOOL_HELP;
    return true;
  }
  if (option != "--version" && option != "--manual-page" && option != "--bash-completion") return false;
  if (argv.size() > 1) throw UsageError(option + " takes nothing after it");
  if (option == "--version")
    std::cout << versionText();
  else if (option == "--manual-page")
    std::cout << manualPage(TOOL_HELP, commandHelps(), KNT_VERSION);
  else if (option == "--bash-completion")
    std::cout << bashCompletion(TOOL_HELP, commandHelps(), completionWords(), {codecCompletion()});
  return true;
}

}  // namespace

std::string presetsMarkdown() {
  // The same columns as the plain presets list, one table row per preset, numbered from 1.
  std::string text = "| # | name | prompt | what it does |\n|---|---|---|---|\n";
  const std::vector<Preset>& list = presets();
  for (size_t i = 0; i < list.size(); ++i)
    text += "| " + std::to_string(i + 1) + " | " + list[i].name + " | " + list[i].prompt + " | " +
            describe(parsePrompt(list[i].prompt), Lang::English, AI_READ_LIMIT) + " |\n";
  return text;
}

// Tool options such as --version are tried before the command names. A command's help is checked
// before the command runs. A name that matches no command gets a suggestion when one is a slip
// away: "rendr" gives "did you mean render?".
int runTool(const std::vector<std::string>& argv) {
  try {
    if (argv.empty()) throw UsageError("missing command (try kinetra --help)");
    if (runToolOption(argv)) return 0;
    const std::vector<std::string> rest(argv.begin() + 1, argv.end());
    for (const Command& c : COMMANDS) {
      if (argv[0] != c.name) continue;
      if (wantsHelp(rest)) {
        std::cout << c.help();
        return 0;
      }
      // The command's own exit code is passed on: for beats, 1 when no beat grid is found.
      return c.run(rest);
    }
    std::vector<std::string> names;
    for (const Command& c : COMMANDS) names.push_back(c.name);
    const std::string nearest = nearestName(argv[0], names);
    throw UsageError("unknown command \"" + argv[0] + "\" (" +
                     (nearest.empty() ? "" : "did you mean " + nearest + "? ") + "try kinetra --help)");
  } catch (const UsageError& e) {
    std::cerr << "kinetra: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "kinetra: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace knt
