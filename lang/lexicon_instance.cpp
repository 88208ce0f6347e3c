// The process-wide lexicon, built from the compiled-in tables. Kept in its own file so that code
// working on its own tables (buildLexicon) links without them.
#include "lang/lexicon.h"

namespace knt {

const Lexicon& lexicon() {
  // Built once under the static-initialisation guard; deliberately never freed, so item specs
  // stay valid until the library is unloaded.
  static const Lexicon* const instance =
      new Lexicon(buildLexicon(RAW, RAW_COUNT, MACROS, MACRO_COUNT, EXTENSION, EXTENSION_COUNT,
                               SHORT_FORMS, SHORT_FORM_COUNT));
  return *instance;
}

std::vector<Tok> expandMacros(const std::string& prompt) { return expandMacros(prompt, lexicon()); }

std::vector<Item> matchPhrases(const std::vector<Tok>& tokens, Program& program) {
  return matchPhrases(tokens, program, lexicon());
}

}  // namespace knt
