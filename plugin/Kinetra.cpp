// The Kinetra object: its parameters, and how prompts are compiled, installed and described.
#include "plugin/Kinetra.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "describe/describe.h"
#include "lang/fold.h"
#include "lang/parser.h"
#include "lang/presets.h"

namespace knt {

const char* const DEFAULT_PROMPT = "zoom nhẹ theo nhịp, trôi nhẹ";

namespace {

float clampTo(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }
// Nearest whole number, halves away from zero, then clamped.
float roundTo(float v, float lo, float hi) { return clampTo(std::round(v), lo, hi); }

}  // namespace

Kinetra::Kinetra() : CFFGLPlugin(false) {
  SetMinInputs(1);
  SetMaxInputs(1);

  // One byte past the kept prompt is read, so that the cut can tell whether it falls inside a
  // character.
  SetTextParamInfo(PARAM_PROMPT, "Prompt", DEFAULT_PROMPT, MAX_PROMPT_BYTES + 1);
  SetTextParamInfo(PARAM_AI_READ, "AI Read", "");

  const std::vector<Preset>& list = presets();
  SetOptionParamInfo(PARAM_PRESET, "Preset", static_cast<uint32_t>(list.size() + 1), 0.0f);
  SetParamElementInfo(PARAM_PRESET, 0, "- use Prompt -", 0.0f);
  for (uint32_t i = 0; i < list.size(); ++i)
    SetParamElementInfo(PARAM_PRESET, i + 1, list[i].name, static_cast<float>(i + 1));

  // A standard parameter's default is forced into 0..1 when it is declared, so the true
  // default is written into the registry once the range is set.
  auto standard = [this](uint32_t index, const char* name, float defaultValue, float lo, float hi) {
    SetParamInfo(index, name, FF_TYPE_STANDARD, defaultValue);
    SetParamRange(index, lo, hi);
    if (FFGLParamInfo* info = FindParamInfo(index)) info->defaultValue = defaultValue;
  };
  auto option = [this](uint32_t index, const char* name, std::initializer_list<const char*> elements,
                       float defaultValue) {
    SetOptionParamInfo(index, name, static_cast<uint32_t>(elements.size()), defaultValue);
    uint32_t i = 0;
    for (const char* e : elements) {
      SetParamElementInfo(index, i, e, static_cast<float>(i));
      ++i;
    }
  };

  standard(PARAM_INTENSITY, "Intensity %", 100.0f, 0.0f, 200.0f);
  option(PARAM_SPEED, "Speed", {"x1/4", "x1/2", "x1", "x2", "x4"}, 2.0f);
  option(PARAM_SYNC, "Sync", {"Resolume BPM", "Manual BPM"}, 0.0f);
  standard(PARAM_MANUAL_BPM, "Manual BPM", 120.0f, 40.0f, 240.0f);
  standard(PARAM_BEAT_OFFSET, "Beat Offset", 0.0f, -1.0f, 1.0f);
  standard(PARAM_SMOOTH, "Smooth", 0.25f, 0.0f, 1.0f);
  option(PARAM_EDGES, "Edges", {"Auto", "Fill", "Mirror", "Repeat", "Transparent"}, 0.0f);
  standard(PARAM_MIX, "Mix", 1.0f, 0.0f, 1.0f);
  SetParamInfo(PARAM_RESTART, "Restart", FF_TYPE_EVENT, 0.0f);
  SetParamInfo(PARAM_FREEZE, "Freeze", FF_TYPE_BOOLEAN, 0.0f);
  option(PARAM_QUALITY, "Quality", {"Auto", "Best", "Fast"}, 0.0f);
  option(PARAM_LANGUAGE, "AI Read Language", {"Tieng Viet", "English", "Tieng Viet (khong dau)"}, 0.0f);

  applyPrompt(DEFAULT_PROMPT, false);
}

Kinetra::~Kinetra() = default;

void Kinetra::BeforeParamEventsQuery() {}

FFResult Kinetra::SetFloatParameter(uint32_t index, float value) {
  if (!std::isfinite(value)) return FF_FAIL;
  switch (index) {
    case PARAM_PRESET: {
      // A one-shot selector: it installs the preset's prompt and falls back to element 0.
      const float chosen = std::round(value);
      const std::vector<Preset>& list = presets();
      if (chosen >= 1.0f && chosen <= static_cast<float>(list.size())) {
        applyPrompt(list[static_cast<size_t>(chosen) - 1].prompt, fadeOnChange());
        RaiseParamEvent(PARAM_PROMPT, FF_EVENT_FLAG_VALUE);
      }
      presetValue = 0.0f;
      RaiseParamEvent(PARAM_PRESET, FF_EVENT_FLAG_VALUE);
      return FF_SUCCESS;
    }
    case PARAM_INTENSITY: intensityPercent = clampTo(value, 0.0f, 200.0f); return FF_SUCCESS;
    case PARAM_SPEED: speedIndex = roundTo(value, 0.0f, 4.0f); return FF_SUCCESS;
    case PARAM_SYNC: syncMode = roundTo(value, 0.0f, 1.0f); return FF_SUCCESS;
    case PARAM_MANUAL_BPM: manualBpm = clampTo(value, 20.0f, 400.0f); return FF_SUCCESS;
    case PARAM_BEAT_OFFSET: beatOffset = clampTo(value, -4.0f, 4.0f); return FF_SUCCESS;
    case PARAM_SMOOTH: smooth = clampTo(value, 0.0f, 1.0f); return FF_SUCCESS;
    case PARAM_EDGES: edges = roundTo(value, 0.0f, 4.0f); return FF_SUCCESS;
    case PARAM_MIX: mix = clampTo(value, 0.0f, 1.0f); return FF_SUCCESS;
    case PARAM_RESTART:
      // A rising edge through 0.5 asks for one restart.
      if (value > 0.5f && restart.load() <= 0.5f) clock.restartPending = true;
      restart = value;
      return FF_SUCCESS;
    case PARAM_FREEZE: freeze = value > 0.5f ? 1.0f : 0.0f; return FF_SUCCESS;
    case PARAM_QUALITY: quality = roundTo(value, 0.0f, 2.0f); return FF_SUCCESS;
    case PARAM_LANGUAGE:
      language = roundTo(value, 0.0f, 2.0f);
      refreshInfo();
      return FF_SUCCESS;
    default:
      return FF_FAIL;  // the text parameters, and indexes that do not exist
  }
}

float Kinetra::GetFloatParameter(uint32_t index) {
  switch (index) {
    case PARAM_PRESET: return presetValue;
    case PARAM_INTENSITY: return intensityPercent;
    case PARAM_SPEED: return speedIndex;
    case PARAM_SYNC: return syncMode;
    case PARAM_MANUAL_BPM: return manualBpm;
    case PARAM_BEAT_OFFSET: return beatOffset;
    case PARAM_SMOOTH: return smooth;
    case PARAM_EDGES: return edges;
    case PARAM_MIX: return mix;
    case PARAM_RESTART: return restart;
    case PARAM_FREEZE: return freeze;
    case PARAM_QUALITY: return quality;
    case PARAM_LANGUAGE: return language;
    default: return 0.0f;
  }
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

char* Kinetra::GetTextParameter(uint32_t index) {
  std::string& text = CallerText(ReturnedText::Parameter);
  if (index == PARAM_PROMPT) {
    std::lock_guard<std::mutex> lock(programMutex);
    text = promptText;
  } else if (index == PARAM_AI_READ) {
    std::lock_guard<std::mutex> lock(programMutex);
    text = aiReadText;
  } else {
    text.clear();
  }
  return &text[0];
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
      previous = std::move(current);
      previousGeneration = programGeneration;
      coverPrevious = coverCurrent;
      blend = 0.0f;
    } else {
      blend = 1.0f;
      previous = Program();
    }
    current = std::move(compiled);
    ++programGeneration;  // the cached covers of `current` are now stale
  }
  refreshInfo();
}

void Kinetra::refreshInfo() {
  const float l = std::round(language.load());
  const Lang lang = l == 1.0f ? Lang::English : l == 2.0f ? Lang::VietnamesePlain : Lang::Vietnamese;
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

ClockSettings Kinetra::clockSettings() const {
  ClockSettings s;
  s.speedIndex = speedIndex;
  s.syncMode = syncMode;
  s.manualBpm = manualBpm;
  s.beatOffset = beatOffset;
  s.freeze = freeze;
  s.intensityPercent = intensityPercent;
  return s;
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
