/*
 * Writes Program, State and TimeCtx as JSON objects through JsonWriter. writeProgram writes its
 * own fields and passes each step list to writeSteps, which writes each op with writeOp. The same
 * path serves the program's steps and each section's steps. Each function opens and closes its own
 * object or array, so a call can follow a key to write that key's value. writeState walks the
 * STATE_FIELDS table in its order.
 */
#include "tools/program_json.h"

#include <cstring>

namespace knt {

namespace {

// Every field gets its own key. Kind is written as its name from kindName; the other enums are
// written as their numbers.
void writeOp(JsonWriter& json, const Op& op) {
  json.beginObject();
  json.key("kind").value(kindName(op.kind));
  json.key("mode").value(static_cast<int>(op.mode));
  json.key("shape").value(static_cast<int>(op.shape));
  json.key("amount").value(op.amount);
  json.key("value").value(op.value);
  json.key("valueUnit").value(static_cast<int>(op.valueUnit));
  json.key("periodBeats").value(op.periodBeats);
  json.key("periodSeconds").value(op.periodSeconds);
  json.key("delayBeats").value(op.delayBeats);
  json.key("mask").value(static_cast<int>(op.mask));
  json.key("rate").value(op.rate);
  json.key("dirX").value(op.dirX);
  json.key("dirY").value(op.dirY);
  json.key("sign").value(static_cast<int>(op.sign));
  json.key("axis").value(static_cast<int>(op.axis));
  // The count is widened to int64_t for the writer's integer value.
  json.key("count").value(static_cast<int64_t>(op.count));
  // The colour is written as an array of three floats.
  json.key("color").floats(op.color, 3);
  json.key("hasColor").value(op.hasColor);
  json.key("durBeats").value(op.durBeats);
  json.key("durSeconds").value(op.durSeconds);
  json.key("build").value(static_cast<int>(op.build));
  json.key("sync").value(op.sync);
  json.key("continuous").value(op.continuous);
  json.key("pingPong").value(op.pingPong);
  json.key("random").value(op.random);
  json.key("hasCenter").value(op.hasCenter);
  json.key("centerX").value(op.centerX);
  json.key("centerY").value(op.centerY);
  json.key("srcTok").value(static_cast<int>(op.srcTok));
  json.endObject();
}

// Writes a bare array, so the caller must be at a value position, after a key or inside an array.
void writeSteps(JsonWriter& json, const std::vector<Step>& steps) {
  json.beginArray();
  for (const Step& step : steps) {
    json.beginObject();
    json.key("beats").value(step.beats);
    json.key("seconds").value(step.seconds);
    json.key("cut").value(step.cut);
    // The key and the array start are chained, so the ops land under "ops".
    json.key("ops").beginArray();
    for (const Op& op : step.ops) writeOp(json, op);
    json.endArray();
    json.endObject();
  }
  json.endArray();
}

}  // namespace

void writeProgram(JsonWriter& json, const Program& program) {
  json.beginObject();
  // writeSteps writes the value of this key.
  json.key("steps");
  writeSteps(json, program.steps);
  json.key("edge").value(static_cast<int64_t>(program.edge));
  json.key("loopBeats").value(program.loopBeats);
  json.key("stutter").value(program.stutter);
  json.key("intensity").value(program.intensity);
  json.key("unknown").beginArray();
  // Array elements get no keys, so value is called alone.
  for (const std::string& word : program.unknown) json.value(word);
  json.endArray();
  json.key("removed").beginArray();
  for (Kind k : program.removed) json.value(kindName(k));
  json.endArray();
  json.key("matchedWords").value(static_cast<int64_t>(program.matchedWords));
  json.key("sections").beginArray();
  for (const Section& section : program.sections) {
    json.beginObject();
    // The label is written as its name from sectionName.
    json.key("label").value(sectionName(section.label));
    json.key("text").value(section.text);
    json.key("steps");
    writeSteps(json, section.steps);
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

void writeState(JsonWriter& json, const State& state) {
  json.beginObject();
  for (int i = 0; i < STATE_FIELD_COUNT; ++i) {
    const char* name = STATE_FIELDS[i].name;
    // A name with a bracket is one component of a colour, such as "tintColor[0]".
    const char* bracket = std::strchr(name, '[');
    if (!bracket) {
      json.key(name).value(stateField(state, i));
    } else if (bracket[1] == '0') {
      // The three components of a colour become one array under the colour's own name.
      const std::string colour(name, bracket);
      // Reads three adjacent floats starting at component 0, so it requires stateField to return a
      // reference to the first of three consecutive floats. Components 1 and 2 match neither
      // branch and are skipped.
      json.key(colour.c_str()).floats(&stateField(state, i), 3);
    }
  }
  json.endObject();
}

void writeTime(JsonWriter& json, const TimeCtx& time) {
  json.beginObject();
  json.key("beats").value(time.beats);
  json.key("localBeats").value(time.localBeats);
  json.key("seconds").value(time.seconds);
  json.key("bpm").value(time.bpm);
  json.key("intensity").value(time.intensity);
  json.endObject();
}

}  // namespace knt
