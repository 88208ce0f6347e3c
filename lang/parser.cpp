// The prompt compiler's entry: front end, then structure and finishing.
#include "lang/parser.h"

#include <vector>

#include "lang/lexicon.h"
#include "lang/program_builder.h"

namespace knt {

Program parsePrompt(const std::string& prompt) {
  try {
    Program program;
    const std::vector<Tok> tokens = expandMacros(prompt);
    std::vector<Item> items = matchPhrases(tokens, program);
    buildProgram(std::move(items), program);
    return program;
  } catch (...) {
    // Nothing escapes: the caller gets an empty program that says it did not understand.
  }
  Program failed;
  try {
    failed.unknown.emplace_back("?");
  } catch (...) {
    // Not even one word could be stored; an empty program is still a valid answer.
  }
  return failed;
}

}  // namespace knt
