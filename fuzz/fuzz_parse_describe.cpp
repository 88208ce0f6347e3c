// Fuzz target: a prompt compiled and described. Every compiled program is finished (its
// invariants hold) and every description, in each language, fits the "AI Read" limit and is
// well-formed UTF-8. A smaller limit taken from the input exercises the cut.
#include <cstdint>
#include <string>

#include "describe/describe.h"
#include "fuzz/fuzz_check.h"
#include "lang/parser.h"
#include "tests/support/program_invariants.h"
#include "tests/support/utf8.h"

using namespace knt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Program program = parsePrompt(text);
  fuzzNone(programViolations(program), "unfinished program", text);
  // "?" never comes from the text ('?' breaks clauses): it is the parser's internal failure.
  fuzzCheck(!(program.unknown.size() == 1 && program.unknown[0] == "?" && program.steps.empty()),
            "the parser failed internally", text);

  const size_t smallLimit = size > 0 ? 3 + data[0] % 128 : 3;
  for (Lang lang : {Lang::Vietnamese, Lang::English, Lang::VietnamesePlain}) {
    const std::string name = "language " + std::to_string(static_cast<int>(lang)) + ": ";
    const std::string full = describe(program, lang, 480);
    fuzzCheck(full.size() <= 480, name + "description of " + std::to_string(full.size()) + " bytes", text);
    fuzzCheck(!full.empty(), name + "empty description", text);
    fuzzCheck(validUtf8(full), name + "malformed UTF-8 in \"" + shownInput(full, 480) + "\"", text);
    const std::string cut = describe(program, lang, smallLimit);
    fuzzCheck(cut.size() <= smallLimit, name + "cut description too long", text);
    fuzzCheck(validUtf8(cut), name + "cut splits a character: \"" + shownInput(cut) + "\"", text);
  }
  return 0;
}
