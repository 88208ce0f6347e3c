// Section clauses: the parts of a prompt that play in one section of a song ("breakdown: trôi
// nhẹ; drop: zoom đập", "zoom mạnh on the drop, nhẹ ở đoạn breakdown").
//
// A section clause starts with a section word ("intro", "build", "build up", "drop",
// "breakdown", "break down", "outro"; led in or followed by a colon also "break", "bridge",
// "chorus", "điệp khúc", "đoạn đầu", "cao trào", "cuối bài" ...) followed by a colon, "=",
// "thì", "là" or "cho", or led in by "ở đoạn", "vào đoạn", "trong đoạn", "đoạn", "ở", "khi",
// "lúc", "tới", "vào", "vô", "suốt", "trong", "mà", "on", "at", "through", "thru", "in the",
// "over the", "during", "when" (and then maybe "hits", "kicks in", "vào", "only", "thôi" ...,
// words that say the section arrives or keep the clause to it). "trước drop", "before the drop"
// and "till the drop" are the build. A section word that opens its clause with an action right
// after it ("breakdown cho lấp lánh") starts one too, and so does any that opens a clause once
// the prompt talks in sections. It holds what follows it up to the next section clause or the
// end. A led-in section word that ends its clause ("zoom mạnh on the drop, ...", "... on the
// drop and ...", "... thru the build then ...", "purple on verse green on chorus") takes that
// clause from its start instead; one whose clause holds nothing but it kept to itself
// ("glitch, chỉ ở đoạn drop thôi") takes the clause before. "otherwise", "the rest of the
// time", "còn lại (thì)", "bình thường thì" open a clause of the part outside the sections, and
// "verse" is a section word of that part. A section word in none of these forms, or one that
// would hold nothing, keeps its everyday meaning ("drop" is still the drop macro).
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
