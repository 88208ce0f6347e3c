// A render that follows a song's sections (`kinetra render --audio` with a prompt holding
// section clauses): which part of the prompt the plug-in plays from when. The plug-in is driven
// as a host could drive it: at each section's first bar the "Prompt" parameter becomes that
// section's part, which the plug-in cross-fades in as "Smooth" says, and a "Restart" makes the
// part's steps start there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "motion/program.h"
#include "plugin/params.h"

namespace knt {

class HeadlessHost;

// The index the plug-in gives parameter `p`, found by its name as a host finds it;
// std::runtime_error when the plug-in has none of that name.
uint32_t parameterNamed(HeadlessHost& host, Param p);

// Where a section of the song begins (seconds into the song: its first bar) and what the song's
// analysis calls it: "intro", "build", "drop", "breakdown", "outro", or a label of its own for a
// section it cannot name.
struct SongSectionStart {
  std::string label;
  double seconds = 0;
};

// From `seconds` of host time on, the plug-in plays `prompt`; `restart` starts its steps there.
struct PromptChange {
  double seconds = 0;
  std::string prompt;
  bool restart = false;
};

// The prompt changes of a clip that begins `songStart` seconds into a song with the sections
// `song` (in time order), for a prompt compiled into `program`. The first change, at 0, is the
// part of the section the clip starts in. Each section plays its own clause; a section the
// prompt names no clause for plays the part outside the clauses (nothing when there is none).
// A section with a clause of its own, or one whose part differs from the one before, restarts the
// steps. Empty when the program has no section clauses or the song no sections.
std::vector<PromptChange> sectionChanges(const Program& program, const std::vector<SongSectionStart>& song,
                                         double songStart);

// One warning line (without "kinetra: ") for each section the prompt names that the song lacks,
// naming the sections found, in the prompt's order.
std::vector<std::string> missingSectionWarnings(const Program& program, const std::vector<SongSectionStart>& song);

// The changes of a prompt (compiled as `program`) for a clip that follows `song` from
// `songStart` seconds into it; each warning line goes to stderr.
std::vector<PromptChange> followSections(const Program& program, const std::vector<SongSectionStart>& song,
                                         double songStart);

// Makes the changes as the frames reach them, through the host's parameters.
class SectionPlayer {
 public:
  // Sets the first change's prompt; nothing when there are no changes.
  SectionPlayer(HeadlessHost& host, const std::vector<PromptChange>& changes);
  // Before the frame at `seconds` of host time: the prompt of a change that has come, and a
  // restart when it asks for one.
  void before(double seconds);
  // After that frame: a restart is let go, so that the next one is a new press.
  void after();

 private:
  HeadlessHost& host;
  const std::vector<PromptChange>& changes;
  size_t next = 1;
  bool restarting = false;
  uint32_t promptParameter = 0, restartParameter = 0;
};

}  // namespace knt
