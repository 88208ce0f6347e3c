// The plug-in's parameters as `kinetra parameters` prints them and docs/parameters.md shows
// them, read from the parameter table.
#pragma once

#include <string>

namespace knt {

// One entry per parameter in index order: its type, default, what the host's control shows,
// what the plug-in stores of a value, the render option that sets it and what it does. As
// plain text, or (markdown) as the Markdown table of docs/parameters.md.
std::string parametersText(bool markdown);

}  // namespace knt
