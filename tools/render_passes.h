// The rendering passes of `kinetra render`: the plug-in in a headless host, frame after frame,
// over virtual time.
#pragma once

#include <string>

#include "tools/render_input.h"
#include "tools/render_options.h"
#include "tools/render_plan.h"
#include "tools/render_sinks.h"

namespace knt {

// Renders the clip as often as the outputs need (a GIF takes two passes; rendering is exact,
// so every pass gives the same frames), each pass feeding the outputs not yet complete. Each
// pass is a fresh GL context, host and plug-in instance; the host reports the song's beat when
// there is a song, else a steady tempo. Returns the "AI Read" text in the --lang language.
std::string renderOutputs(const RenderOptions& options, const RenderPlan& plan, InputSource& input,
                          const Sinks& sinks);

}  // namespace knt
