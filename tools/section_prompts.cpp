/*
 * Turns a song's section starts and a compiled prompt's section clauses into timed prompt changes,
 * then plays them through the plug-in's parameters. sectionChanges picks each section's part with
 * partFor, which takes the section's own clause or else the Outside text. followSections prints
 * the lines from missingSectionWarnings and then calls sectionChanges. SectionPlayer sets the
 * first change's prompt when it is built; before() and after() must then bracket each frame, so
 * that a restart is pressed for one frame and released.
 */
#include "tools/section_prompts.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "host/host.h"

namespace knt {

namespace {

const Section* sectionLabelled(const Program& program, SectionLabel label) {
  for (const Section& s : program.sections)
    if (s.label == label) return &s;
  return nullptr;
}

// The clause the prompt holds for a song section called `label`, or null.
const Section* clauseFor(const Program& program, const std::string& label) {
  for (const Section& s : program.sections)
    if (s.label != SectionLabel::Outside && label == sectionName(s.label)) return &s;
  return nullptr;
}

// What plays in the song section `label`: its own clause, else the part outside the clauses.
std::string partFor(const Program& program, const std::string& label) {
  if (const Section* own = clauseFor(program, label)) return own->text;
  const Section* outside = sectionLabelled(program, SectionLabel::Outside);
  return outside != nullptr ? outside->text : std::string();
}

}  // namespace

std::vector<PromptChange> sectionChanges(const Program& program, const std::vector<SongSectionStart>& song,
                                         double songStart) {
  std::vector<PromptChange> changes;
  if (program.sections.empty() || song.empty()) return changes;
  // Before the song's first section: what plays in a section the prompt names nothing for.
  changes.push_back({0, partFor(program, ""), false});
  // Sections already under way at songStart overwrite the first change rather than adding one, so
  // the last such section wins: with songStart 30 and sections at 0 and 20, the clip opens on the
  // part of the section at 20.
  for (const SongSectionStart& section : song) {
    const std::string prompt = partFor(program, section.label);
    const bool own = clauseFor(program, section.label) != nullptr;
    if (section.seconds <= songStart) {  // under way when the clip begins
      changes.front().prompt = prompt;
      continue;
    }
    // A section without its own clause that plays the same Outside text as before adds no change
    // and no restart; a section with its own clause always adds a restarting change, even when its
    // text repeats.
    if (!own && prompt == changes.back().prompt) continue;  // the same part plays on
    changes.push_back({section.seconds - songStart, prompt, true});
  }
  return changes;
}

std::vector<std::string> missingSectionWarnings(const Program& program, const std::vector<SongSectionStart>& song) {
  std::vector<std::string> labels;  // each once, in the song's order
  for (const SongSectionStart& s : song)
    if (std::find(labels.begin(), labels.end(), s.label) == labels.end()) labels.push_back(s.label);
  std::string found;
  for (const std::string& label : labels) found += (found.empty() ? "" : ", ") + label;
  std::vector<std::string> warnings;
  for (const Section& s : program.sections) {
    if (s.label == SectionLabel::Outside) continue;
    const std::string name = sectionName(s.label);
    if (std::find(labels.begin(), labels.end(), name) == labels.end())
      warnings.push_back("warning: the prompt has a clause for the " + name + ", which the song lacks (" +
                         (song.empty() ? std::string("no sections found") : "sections found: " + found) + ")");
  }
  return warnings;
}

std::vector<PromptChange> followSections(const Program& program, const std::vector<SongSectionStart>& song,
                                         double songStart) {
  // Without clauses nothing follows the song, so no warnings are printed either.
  if (program.sections.empty()) return {};
  for (const std::string& line : missingSectionWarnings(program, song)) std::cerr << "kinetra: " << line << "\n";
  return sectionChanges(program, song, songStart);
}

uint32_t parameterNamed(HeadlessHost& host, Param p) {
  const std::string name = PARAMS[p].name;
  const int index = host.parameterIndex(name);
  if (index < 0) throw std::runtime_error("the plug-in has no parameter \"" + name + "\"");
  return uint32_t(index);
}

SectionPlayer::SectionPlayer(HeadlessHost& h, const std::vector<PromptChange>& list) : host(h), changes(list) {
  if (changes.empty()) return;
  promptParameter = parameterNamed(host, PARAM_PROMPT);
  restartParameter = parameterNamed(host, PARAM_RESTART);
  if (!host.setTextParameter(promptParameter, changes.front().prompt.c_str()))
    throw std::runtime_error("the plug-in refused the prompt");
}

void SectionPlayer::before(double seconds) {
  // next starts at 1 because the constructor already set changes[0]; when several changes are due
  // by the same frame, all are set and the last prompt stays.
  for (; next < changes.size() && changes[next].seconds <= seconds; ++next) {
    if (!host.setTextParameter(promptParameter, changes[next].prompt.c_str()))
      throw std::runtime_error("the plug-in refused the prompt");
    // A restart asked for by any of them is kept until after() releases it.
    restarting = restarting || changes[next].restart;
  }
  if (restarting) host.setParameter(restartParameter, 1.0f);
}

void SectionPlayer::after() {
  if (!restarting) return;
  host.setParameter(restartParameter, 0.0f);
  restarting = false;
}

}  // namespace knt
