// The Kinetra object: its parameters, and how prompts are compiled, installed and described.
#include "plugin/Kinetra.h"

#include <cmath>
#include <utility>

#include "describe/describe.h"
#include "lang/fold.h"
#include "lang/parser.h"
#include "lang/presets.h"

namespace knt {

Kinetra::Kinetra() : CFFGLPlugin(false) {
  SetMinInputs(1);
  SetMaxInputs(1);
  for (uint32_t i = 0; i < PARAM_COUNT; ++i) {
    values[i] = PARAMS[i].defaultValue;
    declare(static_cast<Param>(i));
  }
  applyPrompt(DEFAULT_PROMPT, false);
}

Kinetra::~Kinetra() = default;

void Kinetra::declare(Param index) {
  const ParamDef& p = PARAMS[index];
  switch (p.type) {
    case FF_TYPE_TEXT:
      // One byte past the kept prompt is read, so that the cut can tell whether it falls
      // inside a character.
      SetTextParamInfo(index, p.name, p.defaultText, index == PARAM_PROMPT ? MAX_PROMPT_BYTES + 1 : FFGL_TEXT_LIMIT);
      break;
    case FF_TYPE_OPTION: {
      const std::vector<Preset>& list = presets();
      const uint32_t listed = elementCount(p);
      const uint32_t count = listed + (index == PARAM_PRESET ? static_cast<uint32_t>(list.size()) : 0);
      SetOptionParamInfo(index, p.name, count, p.defaultValue);
      for (uint32_t e = 0; e < count; ++e)
        SetParamElementInfo(index, e, e < listed ? p.elements[e] : list[e - listed].name, static_cast<float>(e));
      break;
    }
    case FF_TYPE_STANDARD:
      // A standard parameter's default is forced into 0..1 when it is declared, so the true
      // default is written into the registry once the range is set.
      SetParamInfo(index, p.name, p.type, p.defaultValue);
      SetParamRange(index, p.shown.lo, p.shown.hi);
      if (FFGLParamInfo* info = FindParamInfo(index)) info->defaultValue = p.defaultValue;
      break;
    default:
      SetParamInfo(index, p.name, p.type, p.defaultValue);
      break;
  }
}

void Kinetra::BeforeParamEventsQuery() {}

FFResult Kinetra::SetFloatParameter(uint32_t index, float value) {
  if (!std::isfinite(value) || index >= PARAM_COUNT || PARAMS[index].stored == Stored::Text) return FF_FAIL;
  // A rising edge of "Restart" through 0.5 asks for one restart.
  if (index == PARAM_RESTART && value > 0.5f && param(PARAM_RESTART) <= 0.5f) {
    clock.restartPending = true;
    historyRestart = true;  // trails and freezes start clean too
  }
  if (index == PARAM_PRESET) choosePreset(value);
  values[index] = storedValue(PARAMS[index], value);
  // The selector shows "- use Prompt -" again; the description follows the language.
  if (index == PARAM_PRESET) RaiseParamEvent(PARAM_PRESET, FF_EVENT_FLAG_VALUE);
  if (index == PARAM_LANGUAGE) refreshInfo();
  return FF_SUCCESS;
}

void Kinetra::choosePreset(float value) {
  const float chosen = std::round(value);
  const std::vector<Preset>& list = presets();
  if (chosen >= 1.0f && chosen <= static_cast<float>(list.size())) {
    applyPrompt(list[static_cast<size_t>(chosen) - 1].prompt, fadeOnChange());
    RaiseParamEvent(PARAM_PROMPT, FF_EVENT_FLAG_VALUE);
  }
}

float Kinetra::GetFloatParameter(uint32_t index) {
  return index < PARAM_COUNT && PARAMS[index].stored != Stored::Text ? param(static_cast<Param>(index)) : 0.0f;
}

FFResult Kinetra::SetTextParameter(uint32_t index, const char* text) {
  const std::string value = text ? text : "";
  if (index == PARAM_PROMPT) {
    // Compare what would be kept: a long prompt the host sends again unchanged must not be
    // compiled and faded in again.
    const std::string kept = truncateUtf8(value, MAX_PROMPT_BYTES);
    bool changed;
    {
      std::lock_guard<std::mutex> lock(programMutex);
      changed = kept != promptText;
    }
    if (changed) applyPrompt(kept, fadeOnChange());
    return FF_SUCCESS;
  }
  if (index == PARAM_AI_READ) {
    // The text is ours: a host that writes into it is told to read it again.
    bool differs;
    {
      std::lock_guard<std::mutex> lock(programMutex);
      differs = value != aiReadText;
    }
    if (differs) RaiseParamEvent(PARAM_AI_READ, FF_EVENT_FLAG_VALUE);
    return FF_SUCCESS;
  }
  return FF_FAIL;
}

char* Kinetra::GetTextParameter(uint32_t index, ReturnedText kind) {
  ReturnedTextBuffer& buffer = CallerText(kind);  // before programMutex: the two are never held together
  if (index != PARAM_PROMPT && index != PARAM_AI_READ) return buffer.assign("");
  std::lock_guard<std::mutex> lock(programMutex);
  return buffer.assign(index == PARAM_PROMPT ? promptText : aiReadText);
}

FFResult Kinetra::SetTime(double seconds) {
  const FFResult stored = CFFGLPlugin::SetTime(seconds);
  if (stored == FF_SUCCESS) clock.setHostTime(seconds);
  return stored;
}

void Kinetra::SetBeatInfo(float bpm, float barPhase) {
  CFFGLPlugin::SetBeatInfo(bpm, barPhase);
  clock.setBeatInfo(g_beat, bpm, barPhase);
}

void Kinetra::applyPrompt(const std::string& text, bool keepOld) {
  std::string kept = truncateUtf8(text, MAX_PROMPT_BYTES);
  Program compiled = parsePrompt(kept);  // no lock held: a long prompt never stalls a frame
  {
    std::lock_guard<std::mutex> lock(programMutex);
    promptText = std::move(kept);
    if (keepOld) {
      if (blend >= 1.0f) {
        previous = std::move(current);
        previousGeneration = programGeneration;
        coverPrevious = coverCurrent;
        fadeFromFrozen = false;
      } else if (blend > 0.0f) {
        // A change during a fade: blend from what is on screen, not from either program alone.
        fadeFrom = onScreen;
        fadeFromFrozen = true;
        previous = Program();
      }
      // With blend at 0 no frame has shown `current` yet: the fade keeps its outgoing look.
      blend = 0.0f;
    } else {
      blend = 1.0f;
      previous = Program();
      fadeFromFrozen = false;
    }
    current = std::move(compiled);
    ++programGeneration;  // the cached covers of `current` are now stale
  }
  refreshInfo();
}

void Kinetra::refreshInfo() {
  const Lang lang = aiReadLanguage(std::round(param(PARAM_LANGUAGE)));
  {
    // Described and stored under one lock, so that of two threads changing the prompt the
    // text stored last is that of the program in force.
    std::lock_guard<std::mutex> lock(programMutex);
    std::string text = describe(current, lang, AI_READ_LIMIT);
    if (text == aiReadText) return;
    aiReadText = std::move(text);
  }
  RaiseParamEvent(PARAM_AI_READ, FF_EVENT_FLAG_VALUE);
}

std::string Kinetra::promptCopy() {
  std::lock_guard<std::mutex> lock(programMutex);
  return promptText;
}

std::string Kinetra::aiRead() {
  std::lock_guard<std::mutex> lock(programMutex);
  return aiReadText;
}

Program Kinetra::currentCopy() {
  std::lock_guard<std::mutex> lock(programMutex);
  return current;
}

float Kinetra::blendProgress() {
  std::lock_guard<std::mutex> lock(programMutex);
  return blend;
}

}  // namespace knt
