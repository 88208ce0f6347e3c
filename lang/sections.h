// Section clauses: the parts of a prompt that play in one section of a song ("breakdown: trôi
// nhẹ; drop: zoom đập", "zoom mạnh on the drop, nhẹ ở đoạn breakdown").
//
// A section clause starts with a section word ("intro", "build", "build up", "drop",
// "breakdown", "break down", "outro") followed by a colon, or led in by "ở đoạn", "vào đoạn",
// "trong đoạn", "tới đoạn", "đến đoạn", "đoạn", "ở", "khi", "lúc", "on the", "in the",
// "at the", "during (the)", "when (the)" (and then maybe "hits", "kicks in", "vào", "tới" ...,
// words that say the section arrives). It holds what follows it up to the next section
// clause or the end. A led-in section word that ends its clause ("zoom mạnh on the drop, ...")
// takes that clause from its start instead. A section word in neither form, or one that would
// hold nothing, keeps its everyday meaning ("drop" is still the drop macro).
#pragma once

#include <string>
#include <vector>

#include "lang/tokenizer.h"
#include "motion/program.h"

namespace knt {

// The parts of a prompt, given its text and the tokens read from it: first what stands outside
// every section clause (label Outside, possibly blank), then one part per section label in the
// order the prompt first names it; the clauses of a label named twice are joined by "; ". Each
// part's text is the prompt's own, without the section words and their lead-in. The parts'
// steps are left empty. Empty when the prompt has no section clause.
std::vector<Section> sectionParts(const std::string& text, const std::vector<Tok>& tokens);

}  // namespace knt
