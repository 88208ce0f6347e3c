#include "audio/song_listening.h"

#include <cstdio>

namespace knt {

namespace {

// Below this confidence (how well the tracker's beats and the grid agree) the beat is worth a
// second look. On bench/material 15 of the 19 songs below 0.5 had a beats F under 0.9, against
// 65 of the 250 above it.
constexpr double UNSURE_CONFIDENCE = 0.5;

}  // namespace

BeatAnalysis listenTo(const std::string& path, const std::string& ffmpeg, Reads reads, const BeatOptions& options,
                      std::ostream& notes) {
  BeatAnalysis analysis = analyzeAudioFile(path, ffmpeg, reads, options);
  if (!analysis.partNote.empty()) notes << "kinetra: " << quotedName(path) << ": " << analysis.partNote << "\n";
  if (analysis.confidence < UNSURE_CONFIDENCE) {
    char text[160];
    std::snprintf(text, sizeof text,
                  ": the beat is unsure (confidence %.2f); --bpm-range and --downbeat set it right where it is off\n",
                  analysis.confidence);
    notes << "kinetra: " << quotedName(path) << text;
  }
  return analysis;
}

}  // namespace knt
