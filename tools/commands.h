// Entry points of the kinetra tool, shared by its main() and its tests.
#pragma once

#include <string>
#include <vector>

namespace knt {

// Runs the tool on its arguments (without the program name); returns the exit code.
int runTool(const std::vector<std::string>& args);

// The presets as a Markdown table (number, name, prompt, English description).
std::string presetsMarkdown();

}  // namespace knt
