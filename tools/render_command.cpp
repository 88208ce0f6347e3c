#include "tools/render_command.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <memory>
#include <new>

#include "media/interrupt.h"
#include "media/pending_file.h"
#include "tools/cli.h"
#include "tools/render_input.h"
#include "tools/render_passes.h"
#include "tools/render_sinks.h"

namespace knt {

namespace {

std::string sizeText(const RenderOptions& o) { return std::to_string(o.width) + "x" + std::to_string(o.height); }

// What the outputs have left under their final names, as the end of a report.
std::string keptText(const Sinks& sinks) {
  std::string list;
  for (const auto& sink : sinks) {
    const std::string kept = sink->kept();
    if (!kept.empty()) list += (list.empty() ? "" : " and ") + kept;
  }
  return list.empty() ? "nothing was written" : "kept " + list;
}

// Says, once, that the song of --audio sets the beat of an output that cannot carry sound.
void noteSilentOutput(const RenderOptions& o) {
  const char* output = o.outKind == OutputKind::Gif     ? "a GIF has"
                       : o.outKind == OutputKind::Sheet  ? "a contact sheet has"
                       : o.outKind == OutputKind::Frames ? "PNG frames have"
                                                         : nullptr;
  if (output)
    std::cerr << "kinetra: note: " << output << " no sound: the clip follows " << quotedName(o.audioPath)
              << " but does not carry it (.mp4, .mov or .webm would)\n";
}

// Says which folders the outputs need that do not exist yet, and are made for them (a frames
// directory is itself the output: only its parents count).
void noteNewDirectories(const RenderOptions& o) {
  std::string outDirectory = o.outPath;
  while (o.outKind == OutputKind::Frames && outDirectory.size() > 1 && outDirectory.back() == '/')
    outDirectory.pop_back();
  std::vector<std::string> noted;
  for (const std::string& path : {outDirectory, o.sheetPath}) {
    const std::string missing = path.empty() ? "" : firstMissingDirectory(directoryOf(path));
    if (missing.empty() || std::find(noted.begin(), noted.end(), missing) != noted.end()) continue;
    std::cerr << "kinetra: note: " << quotedName(missing) << " does not exist; creating it for "
              << quotedName(path == outDirectory ? o.outPath : path) << "\n";
    noted.push_back(missing);
  }
}

// Says what an interruption left; the exit code is the shell's for a death by `signal`.
int reportInterruption(int signal, const Sinks& sinks) {
  std::cerr << "kinetra: interrupted; " << keptText(sinks) << "\n";
  return 128 + signal;
}

// Where the clip went instead of the video, after an encoder failure: "" while it went where
// it was asked.
struct Fallback {
  std::string directory;
  std::string encoderFailure;  // why the video could not be written
};

// Says what the failure being handled left and returns the exit code. A UsageError (an input
// or a song that cannot be read: nothing was started) goes on up, unless a signal is why.
int reportFailure(const RenderOptions& o, const Sinks& sinks, const Fallback& fallback) {
  try {
    throw;
  } catch (const Interrupted& interruption) {
    return reportInterruption(interruption.signal, sinks);
  } catch (const UsageError&) {
    if (interruptSignal() != 0) return reportInterruption(interruptSignal(), sinks);
    throw;
  } catch (const std::exception& e) {
    // A signal makes whatever was under way fail; the signal is what the user hears about.
    if (interruptSignal() != 0) return reportInterruption(interruptSignal(), sinks);
    std::cerr << "kinetra: ";
    if (!fallback.directory.empty())
      std::cerr << "could not write " << quotedName(o.outPath) << ": " << fallback.encoderFailure
                << "; keeping the frames as PNG failed too: ";
    // The tool's own allocations fail when the system or its limit has no memory left.
    std::cerr << (dynamic_cast<const std::bad_alloc*>(&e) ? "out of memory" : e.what()) << "; " << keptText(sinks)
              << "\n";
    return 1;
  }
}

// Says what was written and returns the exit code: 1 when the frames stand in for the video.
int reportWritten(const RenderOptions& o, const RenderPlan& plan, const Sinks& sinks, const Fallback& fallback,
                  const std::string& aiRead) {
  std::string written = quotedName(fallback.directory.empty() ? o.outPath : fallback.directory);
  if (!o.sheetPath.empty()) written += " and " + quotedName(o.sheetPath);
  std::string timing = lengthText(plan) + " at " + numberText(std::round(plan.bpm * 100) / 100) + " bpm";
  if (plan.song)
    timing += ", following " + quotedName(o.audioPath) +
              (o.audioStart > 0 ? " from " + numberText(o.audioStart) + " s" : "");
  const std::string codec = sinks.front()->codecName();
  std::cout << "wrote " << written << " (" << (codec.empty() ? "" : codec + ", ") << plan.frames << " frames, "
            << sizeText(o) << ", " << timing << "): " << aiRead << std::endl;
  if (fallback.directory.empty()) return 0;
  std::cerr << "kinetra: could not write " << quotedName(o.outPath) << ": " << fallback.encoderFailure
            << "; the frames are kept as PNG in " << quotedName(fallback.directory) << "\n";
  return 1;
}

}  // namespace

int renderCommand(const std::vector<std::string>& args) { return render(parseRenderOptions(args)); }

int render(const RenderOptions& o) {
  InterruptGuard interrupts;
  RenderPlan plan;
  try {
    plan = planRender(o);
    if (plan.song) noteSilentOutput(o);
  } catch (...) {
    return reportFailure(o, Sinks(), Fallback());
  }
  return render(o, plan);
}

int render(const RenderOptions& o, const RenderPlan& plan) {
  if (!plan.loopText.empty()) std::cout << plan.loopText << std::endl;
  Sinks sinks;
  Fallback fallback;
  std::string aiRead;
  try {
    InputSource input;
    input.open(o);
    noteNewDirectories(o);
    sinks = makeSinks(o, plan);
    try {
      aiRead = renderOutputs(o, plan, input, sinks);
    } catch (const EncoderError& e) {
      // The video cannot be written: the clip goes to PNG frames instead, in place of the
      // video (whose temporary files go with it).
      throwIfInterrupted();
      fallback = {fallbackDirectory(o.outPath), e.what()};
      sinks.front() = makeFramesSink(fallback.directory, plan.frames, IncompleteFrames::Remove);
      aiRead = renderOutputs(o, plan, input, sinks);
    }
  } catch (...) {
    return reportFailure(o, sinks, fallback);
  }
  return reportWritten(o, plan, sinks, fallback, aiRead);
}

}  // namespace knt
