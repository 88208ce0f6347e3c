// `kinetra render`: plays the real plug-in in the headless host over virtual time and writes
// what it draws as a video, a GIF, a contact sheet or PNG frames.
#pragma once

#include <string>
#include <vector>

#include "tools/render_options.h"
#include "tools/render_plan.h"

namespace knt {

// Runs `kinetra render` on its arguments (without the command name); returns the exit code:
// 0 when everything was written, 1 when rendering or writing failed (what was kept is said on
// stderr), 128 + the signal when interrupted. Throws UsageError, before anything is rendered,
// for bad arguments, an input or a song that cannot be read, or a plan that cannot be made.
int renderCommand(const std::vector<std::string>& args);
// The same on options already read: plans the clip (under an InterruptGuard), then renders it.
int render(const RenderOptions& options);
// Renders as `plan` says, which planRender made from the same options (a test may change it,
// say to render past a loop's end). Signals end it cleanly while the caller holds an
// InterruptGuard.
int render(const RenderOptions& options, const RenderPlan& plan);

// The text of `kinetra render --help`.
std::string renderHelp();

}  // namespace knt
