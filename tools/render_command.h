// `kinetra render`: plays the real plug-in in the headless host over virtual time and writes
// what it draws as a video, a GIF, a contact sheet or PNG frames.
#pragma once

#include <string>
#include <vector>

#include "tools/render_options.h"

namespace knt {

// Runs `kinetra render` on its arguments (without the command name); returns the exit code:
// 0 when everything was written, 1 when rendering or writing failed (what was kept is said on
// stderr). Throws UsageError, before anything is rendered, for bad arguments or an input that
// cannot be read.
int renderCommand(const std::vector<std::string>& args);
// The same on options already read.
int render(RenderOptions options);

// The text of `kinetra render --help`.
std::string renderHelp();

}  // namespace knt
