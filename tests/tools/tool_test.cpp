// The kinetra tool as a user meets it: arguments, exit codes, text and JSON output.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "describe/describe.h"
#include "lang/lexicon_tables.h"
#include "lang/parser.h"
#include "lang/presets.h"
#include "motion/timeline.h"
#include "tests/tools/json_reader.h"
#include "tests/tools/tool_run.h"
#include "tools/cli.h"
#include "tools/commands.h"
#include "tools/parameters.h"
#include "tools/vocabulary.h"

namespace knt {
namespace {

// Each call goes through runKinetra, which points std::cout and std::cerr at string buffers while
// runTool runs, then restores them; the test sees the exit code and both streams as text.
ToolRun run(const std::vector<std::string>& args) { return runKinetra(args); }

TEST(Tool, ReadPrintsTheAiReadText) {
  EXPECT_EQ(run({"read", "--lang", "en", "zoom đập theo nhịp"}).out, "Zoom in · on every beat\n");
  // Several arguments are joined with single spaces; options may follow the words.
  EXPECT_EQ(run({"read", "zoom", "đập", "theo", "nhịp", "--lang=en"}).out, "Zoom in · on every beat\n");
  // Without --lang the reading is Vietnamese; "plain" drops the diacritics and uses "-" where the
  // other languages put "·".
  EXPECT_EQ(run({"read", "zoom đập theo nhịp"}).out, "Zoom vào · theo nhịp\n");
  EXPECT_EQ(run({"read", "--lang", "plain", "zoom đập theo nhịp"}).out, "Zoom vao - theo nhip\n");
  // Unknown words never make reading fail.
  const ToolRun unknown = run({"read", "--lang", "en", "blorp"});
  // An unknown word exits 0 and is echoed in the reading rather than dropped.
  EXPECT_EQ(unknown.code, 0);
  EXPECT_NE(unknown.out.find("blorp"), std::string::npos);
  // A prompt that starts like an arrow is prompt text, not an option.
  EXPECT_EQ(run({"read", "->", "zoom"}).code, 0);
}

// Every usage error has the same shape: exit code 2, nothing on standard output, and exactly one
// line on standard error, prefixed "kinetra: ".
TEST(Tool, UsageErrorsExitWithTwoAndOneLine) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"bogus"},
      {"read"},
      {"read", "--nope", "zoom"},
      {"read", "--lang", "xx", "zoom"},
      {"read", "--lang"},
      {"read", "--json=yes", "zoom"},
      {"eval", "--beats", "abc", "zoom"},
      {"eval", "--bpm", "inf", "zoom"},
      {"eval", "--beats", "1"},
      {"presets", "extra"},
      {"parameters", "extra"},
      {"words", "nosuchgroup"},
      {"words", "actions", "modifiers"},
  };
  for (const auto& args : bad) {
    const ToolRun r = run(args);
    // The joined arguments serve only as the failure message, so a failing case names itself.
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(r.code, 2) << joined;
    EXPECT_EQ(r.out, "") << joined;
    // rfind starting at position 0 can only match at 0, so this is a prefix test.
    EXPECT_EQ(r.err.rfind("kinetra: ", 0), 0u) << joined;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined;
  }
}

// Every command reads options the same way: the same names, "--language" for "--lang", an
// unknown "-x" or "--xyz" refused, and "--" before a prompt that starts with "-".
TEST(Tool, EveryCommandTakesOptionsTheSameWay) {
  // Each case gives the arguments and the expected exit code: 0 when taken, 2 when refused as a
  // usage error.
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"read", "--lang", "en", "zoom"}, 0},
      {{"read", "--language", "en", "zoom"}, 0},
      {{"read", "--language=plain", "zoom"}, 0},
      {{"read", "-l", "en", "zoom"}, 2},
      {{"read", "zoom", "-x"}, 2},
      {{"read", "--", "-zoom", "--lang"}, 0},
      {{"read", "-2", "zoom"}, 0},  // a number is a word
      {{"eval", "--intensity", "150%", "zoom"}, 0},
      {{"eval", "--intensity", "150", "zoom"}, 0},
      {{"eval", "--intensity", "250%", "zoom"}, 2},
      {{"eval", "-b", "1", "zoom"}, 2},
      {{"presets", "-m"}, 2},
      {{"parameters", "--markdwn"}, 2},
      {{"words", "-a"}, 2},
      {{"beats", "-j", "song.wav"}, 2},
      {{"render", "-o", "x.mp4", "zoom"}, 2},
  };
  for (const auto& c : cases) {
    const ToolRun r = run(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.code, c.code) << joined << r.err;
    // Only refusals are held to a single line of standard error; accepted runs may print anything.
    if (c.code == 2) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined;
    }
  }
  EXPECT_EQ(run({"read", "--language", "en", "zoom đập theo nhịp"}).out, "Zoom in · on every beat\n");
  EXPECT_EQ(run({"read", "-l", "en", "zoom"}).err,
            "kinetra: unknown option -l (a prompt that starts with \"-\" goes after --)\n");
  // Intensity is a percentage in eval as in render, and the tempo defaults to the plug-in's
  // Manual BPM in both.
  EXPECT_EQ(run({"eval", "--intensity", "150%", "--json", "zoom"}).out,
            run({"eval", "--intensity", "150", "--bpm", "120", "--json", "zoom"}).out);
  // With no --bpm, the JSON shows the default tempo of 120, printed as a whole number.
  EXPECT_NE(run({"eval", "--json", "zoom"}).out.find("\"bpm\": 120,"), std::string::npos);
}

// A file name in a message reads back in a shell as the same name, and never breaks the line.
TEST(Tool, NamesAreQuotedTheShellWay) {
  // Each pair is a raw name and how quotedName must show it. Plain names pass bare, spaces call
  // for single quotes, an embedded quote closes, escapes and reopens the quoting ('\''), control
  // characters switch to $'...' with \n, \t and \xHH escapes, and the empty name becomes ''.
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"out/song-1.wav", "out/song-1.wav"},
      {"bài hát.mp3", "'bài hát.mp3'"},
      {"it's.wav", "'it'\\''s.wav'"},
      {"a\nb", "$'a\\nb'"},
      {"a'\tb\x1b", "$'a\\'\\tb\\x1b'"},
      {"", "''"},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedName(c.name), c.shown) << c.name;
}

// An unknown option names the one it is a slip from; a known flag given a value says so.
TEST(Tool, AnUnknownOptionNamesTheOneMeant) {
  // A near miss gets "did you mean", an option with no near match gets the hint about "--", and a
  // known flag given "=value" is refused as taking no value.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"beats", "--jsno", "a.wav"}, "kinetra: unknown option --jsno (did you mean --json?)\n"},
      {{"read", "--langauge=en", "zoom"}, "kinetra: unknown option --langauge=en (did you mean --language?)\n"},
      {{"render", "--seconsd", "2", "zoom"}, "kinetra: unknown option --seconsd (did you mean --seconds?)\n"},
      {{"read", "--bogus", "zoom"}, "kinetra: unknown option --bogus (a prompt that starts with \"-\" goes after --)\n"},
      {{"read", "--json=yes", "zoom"}, "kinetra: option --json takes no value\n"},
  };
  // c.args[1] is the option under test, shown on failure.
  for (const auto& c : cases) EXPECT_EQ(run(c.args).err, c.err) << c.args[1];
}

TEST(Tool, HelpForTheToolAndEveryCommand) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"read", "--help"}, {"eval", "-h"}, {"presets", "--help"}, {"words", "--help"},
           {"render", "--help"}, {"parameters", "--help"}}) {
    const ToolRun r = run(args);
    EXPECT_EQ(r.code, 0) << args[0];
    // Help may start either with a usage line or with the tool's name; both are accepted.
    EXPECT_EQ(r.out.rfind("Usage", 0) == 0 || r.out.rfind("kinetra", 0) == 0, true) << r.out;
  }
}

// The JSON is checked against parsePrompt and describe called directly on the same prompt, so the
// tool must add nothing and lose nothing.
TEST(Tool, ReadJsonHoldsTheWholeProgram) {
  // The prompt mixes several steps with one unknown word ("blorp") and a phrase that puts "shake"
  // on the removed list.
  const std::string prompt = "zoom 150 mỗi 2 nhịp, xoay 2 vòng, tuyết đỏ rồi không rung, blorp";
  const ToolRun r = run({"read", "--json", prompt});
  ASSERT_EQ(r.code, 0) << r.err;
  const JsonValue json = JsonReader::parse(r.out);
  const Program p = parsePrompt(prompt);
  EXPECT_EQ(json["prompt"].text, prompt);
  // aiRead holds one string per language, each equal to describe with the same 480 argument the
  // presets test uses.
  EXPECT_EQ(json["aiRead"]["en"].text, describe(p, Lang::English, 480));
  EXPECT_EQ(json["aiRead"]["vi"].text, describe(p, Lang::Vietnamese, 480));
  EXPECT_EQ(json["aiRead"]["plain"].text, describe(p, Lang::VietnamesePlain, 480));

  const JsonValue& program = json["program"];
  ASSERT_EQ(program["steps"].items.size(), p.steps.size());
  EXPECT_EQ(program["edge"].number, p.edge);
  EXPECT_EQ(program["matchedWords"].number, p.matchedWords);
  ASSERT_EQ(program["unknown"].items.size(), 1u);
  EXPECT_EQ(program["unknown"][0].text, "blorp");
  ASSERT_EQ(program["removed"].items.size(), 1u);
  EXPECT_EQ(program["removed"][0].text, "shake");
  // Steps and ops are compared pairwise in order, every field of each op against its JSON
  // counterpart.
  for (size_t s = 0; s < p.steps.size(); ++s) {
    const JsonValue& step = program["steps"][s];
    ASSERT_EQ(step["ops"].items.size(), p.steps[s].ops.size());
    for (size_t o = 0; o < p.steps[s].ops.size(); ++o) {
      const Op& op = p.steps[s].ops[o];
      const JsonValue& j = step["ops"][o];
      EXPECT_EQ(j["kind"].text, kindName(op.kind));
      // Floats read back to exactly the same value.
      EXPECT_EQ(static_cast<float>(j["amount"].number), op.amount);
      EXPECT_EQ(static_cast<float>(j["value"].number), op.value);
      EXPECT_EQ(static_cast<float>(j["rate"].number), op.rate);
      EXPECT_EQ(static_cast<float>(j["periodBeats"].number), op.periodBeats);
      // Enums travel as their integer values.
      EXPECT_EQ(j["valueUnit"].number, static_cast<int>(op.valueUnit));
      EXPECT_EQ(j["mask"].number, op.mask);
      EXPECT_EQ(j["sync"].boolean, op.sync);
      ASSERT_EQ(j["color"].items.size(), 3u);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(static_cast<float>(j["color"][c].number), op.color[c]);
      EXPECT_EQ(j["srcTok"].number, op.srcTok);
    }
  }
}

// A prompt with no label has an empty sections list. With "drop:", the text before the label
// becomes an "outside" section, and the labelled section's text leaves out the label and its
// colon.
TEST(Tool, ReadJsonShowsTheSections) {
  const ToolRun plain = run({"read", "--json", "zoom"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_TRUE(JsonReader::parse(plain.out)["program"]["sections"].items.empty());

  const ToolRun r = run({"read", "--json", "trôi nhẹ, drop: zoom đập rồi xoay"});
  ASSERT_EQ(r.code, 0) << r.err;
  const JsonValue json = JsonReader::parse(r.out);
  const JsonValue& sections = json["program"]["sections"];
  ASSERT_EQ(sections.items.size(), 2u);
  EXPECT_EQ(sections[0]["label"].text, "outside");
  EXPECT_EQ(sections[0]["text"].text, "trôi nhẹ,");
  // Each section carries its own parsed steps, not only its text.
  EXPECT_EQ(sections[0]["steps"][0]["ops"][0]["kind"].text, "drift");
  EXPECT_EQ(sections[1]["label"].text, "drop");
  EXPECT_EQ(sections[1]["text"].text, "zoom đập rồi xoay");
  ASSERT_EQ(sections[1]["steps"].items.size(), 2u);
  EXPECT_EQ(sections[1]["steps"][1]["ops"][0]["kind"].text, "rotate");
}

// The expected state comes from running evaluate in-process with the same time context: beats and
// localBeats both 0.02, at 128 BPM.
TEST(Tool, EvalPrintsTheFrameState) {
  const ToolRun json = run({"eval", "--beats", "0.02", "--bpm", "128", "--json", "zoom đập theo nhịp, tuyết đỏ"});
  ASSERT_EQ(json.code, 0) << json.err;
  const JsonValue v = JsonReader::parse(json.out);
  TimeCtx t;
  t.beats = t.localBeats = 0.02;
  t.bpm = 128;
  State s;
  evaluate(parsePrompt("zoom đập theo nhịp, tuyết đỏ"), t, s);
  // Zoom must be nonzero here, so the equality below compares real values rather than two
  // defaults.
  EXPECT_GT(s.zoom, 0.0f);
  EXPECT_EQ(static_cast<float>(v["state"]["zoom"].number), s.zoom);
  EXPECT_EQ(static_cast<float>(v["state"]["snow"].number), s.snow);
  ASSERT_EQ(v["state"]["tintColor"].items.size(), 3u);
  EXPECT_EQ(static_cast<float>(v["state"]["tintColor"][1].number), s.tintColor[1]);
  // Each colour prints as one three-item array instead of three members, so 89 fields become 89 −
  // 6 + 2 = 85 members.
  EXPECT_EQ(v["state"].members.size(), 89u - 4u);  // two colours of three fields each
  EXPECT_EQ(v["time"]["localBeats"].number, 0.02);
  // Whole numbers print as they are written.
  EXPECT_NE(json.out.find("\"bpm\": 128,"), std::string::npos) << json.out;

  // Text mode prints one line per state field, starting with zoom.
  const ToolRun text = run({"eval", "--beats", "0.02", "--bpm", "128", "zoom đập theo nhịp"});
  std::istringstream lines(text.out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) ++count;
  EXPECT_EQ(count, STATE_FIELD_COUNT);
  EXPECT_EQ(text.out.rfind("zoom ", 0), 0u);
}

TEST(Tool, PresetsListsEveryPresetWithItsEnglishDescription) {
  const ToolRun r = run({"presets"});
  ASSERT_EQ(r.code, 0);
  // Every preset must show both its name and its English reading, computed here the same way the
  // tool does.
  const std::vector<Preset>& list = presets();
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_NE(r.out.find(list[i].name), std::string::npos) << list[i].name;
    EXPECT_NE(r.out.find(describe(parsePrompt(list[i].prompt), Lang::English, 480)), std::string::npos);
  }
  // The list is numbered from 1, with a leading space before the 1.
  EXPECT_EQ(r.out.rfind(" 1  Beat Zoom", 0), 0u);
}

TEST(Tool, WordsComeFromTheLexicon) {
  const ToolRun all = run({"words"});
  ASSERT_EQ(all.code, 0);
  for (const char* phrase : {"zoom đập", "lắc lư", "nghịch phách", "rồi", "phim cũ", "4 chiều"})
    EXPECT_NE(all.out.find(phrase), std::string::npos) << phrase;
  // Listed words sit on lines indented by two spaces, so an internal word must never appear at the
  // start of such a line.
  EXPECT_EQ(all.out.find("\n  xxheart"), std::string::npos);  // internal words stay hidden
  const ToolRun macros = run({"words", "macros"});
  EXPECT_NE(macros.out.find("hat phim vien toi nhat mau rung rat nhe"), std::string::npos);
  // Asking for one group prints only that group, without the other groups' headings.
  EXPECT_EQ(macros.out.find("Actions"), std::string::npos);
}

// Every row of the everyday-wording table has its own line, as typed (marks, numbers without
// their "#"), in `kinetra words` and so in the guide.
TEST(Tool, WordsListEveryEverydayRow) {
  std::string text;
  // In this form each table row, header included, starts on a line beginning with "| ".
  ASSERT_TRUE(vocabularyText("everyday", true, text));
  size_t lines = 0;
  for (size_t at = text.find("\n| "); at != std::string::npos; at = text.find("\n| ", at + 1))
    ++lines;
  // The count is one row per EXTENSION entry plus the header, so no row is dropped or merged.
  EXPECT_EQ(lines, EXTENSION_COUNT + 1);  // and the header
  for (size_t r = 0; r < EXTENSION_COUNT; ++r) {
    // The accented spelling wins when it is present; every '#' is then stripped, so a phrase like
    // "x #2" is looked up as "x 2".
    std::string typed = EXTENSION[r].accented ? EXTENSION[r].accented : EXTENSION[r].phrase;
    for (size_t hash = typed.find('#'); hash != std::string::npos; hash = typed.find('#'))
      typed.erase(hash, 1);
    EXPECT_NE(text.find("\n| " + typed + " | "), std::string::npos) << typed;
  }
}

// The text between "<!-- name: begin -->" and "<!-- name: end -->" in docs/<file>.
std::string generatedBlock(const std::string& file, const std::string& name) {
  // The macro and "/docs/" join as adjacent literals before file is appended.
  std::ifstream in(KNT_SOURCE_DIR "/docs/" + file);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string doc = buffer.str();
  const std::string begin = "<!-- " + name + ": begin -->\n", end = "<!-- " + name + ": end -->";
  const size_t b = doc.find(begin), e = doc.find(end);
  // A missing marker, or an end marker before the begin marker, yields a message that never
  // matches generated text, so the test fails naming the file.
  if (b == std::string::npos || e == std::string::npos || e < b) return "(missing in docs/" + file + ")";
  // The begin marker includes its newline, so the block starts at its first content line and runs
  // up to the end marker.
  return doc.substr(b + begin.size(), e - b - begin.size());
}

// The prompt-language guide and the parameter page embed tables generated by the tool
// (`make docs`); they must match what the code says today.
TEST(Tool, GeneratedDocsMatchTheCode) {
  std::string vocabulary;
  // An empty group name asks for the whole vocabulary, the same text the guide embeds.
  ASSERT_TRUE(vocabularyText("", true, vocabulary));
  EXPECT_TRUE(generatedBlock("prompt-language.md", "vocabulary") == vocabulary) << "regenerate with: make docs";
  EXPECT_TRUE(generatedBlock("prompt-language.md", "presets") == presetsMarkdown()) << "regenerate with: make docs";
  EXPECT_EQ(generatedBlock("parameters.md", "parameters"), parametersText(true)) << "regenerate with: make docs";
}

}  // namespace
}  // namespace knt
