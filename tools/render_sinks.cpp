/*
 * Builds a render's outputs: first the main one chosen by the output kind, then an extra contact
 * sheet when a sheet path is set. Also names the directory where frames go when the video cannot
 * be written.
 */
#include "tools/render_sinks.h"

namespace knt {

Sinks makeSinks(const RenderOptions& o, const RenderPlan& plan) {
  Sinks sinks;
  switch (o.outKind) {
    case OutputKind::Mp4:
    case OutputKind::Mov:
    case OutputKind::Webm:
    case OutputKind::Gif:
      sinks.push_back(makeVideoSink(o, plan));
      break;
    case OutputKind::Sheet:
      sinks.push_back(makeSheetSink(o, plan, o.outPath));
      break;
    case OutputKind::Frames:
      // Frames the user asked for stay when the clip is incomplete.
      sinks.push_back(makeFramesSink(o.outPath, plan.frames, IncompleteFrames::Keep));
      break;
  }
  if (!o.sheetPath.empty()) sinks.push_back(makeSheetSink(o, plan, o.sheetPath));
  return sinks;
}

std::string fallbackDirectory(const std::string& videoPath) {
  const size_t slash = videoPath.find_last_of('/');
  const size_t dot = videoPath.find_last_of('.');
  // A dot counts only after the last slash, so "out.d/render" keeps its whole name and gives
  // "out.d/render-frames/".
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? videoPath.substr(0, dot) : videoPath;
  return stem + "-frames/";
}

}  // namespace knt
