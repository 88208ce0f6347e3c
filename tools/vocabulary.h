// The prompt vocabulary, read from the lexicon itself and grouped by what each phrase does.
#pragma once

#include <string>
#include <vector>

namespace knt {

// Group names accepted by `kinetra words`, in print order.
const std::vector<std::string>& vocabularyGroups();

// The vocabulary of one group (or of every group when `group` is empty) as plain text, or as
// Markdown tables when `markdown` is set. Returns false when the group name is unknown.
bool vocabularyText(const std::string& group, bool markdown, std::string& out);

}  // namespace knt
