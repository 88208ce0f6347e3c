// The playground's host: the page plays a VJ host's part for one Kinetra instance, the same
// plug-in code the module is built from, reached through plugMain. It owns the WebGL 2
// context of the page's canvas and the input texture, and sends the time of each frame
// (SET_TIME), which the plug-in's clock runs on. On its own clock the page sends no tempo and
// the plug-in plays at its "Manual BPM" (slider, tap tempo, address); while the page listens
// to the microphone it reports the heard tempo and bar phase each frame (SET_BEATINFO), as a
// host with a clock of its own does.
//
// Until the picture is started, and in a browser without WebGL 2, the page talks to a
// Kinetra object made without GL, which compiles and describes exactly as a live instance
// does: "AI Read" answers as soon as the module is in, before any shader is built. Starting
// the picture hands that object's settings to the live instance.
//
// The page calls the kntWeb* functions below (web/site/playground.js); every one answers
// sensibly before kntWebStart or after it failed. Texts come in on the heap, never on the
// WebAssembly stack, whatever their length.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ffgl/ffgl_abi.h"
#include "ffgl/gl.h"
#include "ffgl/plug_main.h"
#include "ffgl/texture.h"
#include "host/test_card.h"
#include "lang/presets.h"
#include "plugin/Kinetra.h"
#include "plugin/params.h"

namespace knt {
namespace {

// Copies the page's current picture source (Module.pageSource: an image bitmap, a video or the
// camera's video) into `texture`, turned upside down to texture rows and premultiplied. 1 when
// done; 0 when there is no source or the browser refuses it (a broken or foreign video).
EM_JS(int, uploadPageSource, (GLuint texture), {
  var source = Module['pageSource'];
  if (!source || !GL.textures[texture]) return 0;
  GLctx.bindTexture(GLctx.TEXTURE_2D, GL.textures[texture]);
  GLctx.pixelStorei(GLctx.UNPACK_FLIP_Y_WEBGL, true);
  GLctx.pixelStorei(GLctx.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
  var done = 1;
  try {
    GLctx.texSubImage2D(GLctx.TEXTURE_2D, 0, 0, 0, GLctx.RGBA, GLctx.UNSIGNED_BYTE, source);
  } catch (e) {
    done = 0;
  }
  GLctx.pixelStorei(GLctx.UNPACK_FLIP_Y_WEBGL, false);
  GLctx.pixelStorei(GLctx.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  GLctx.bindTexture(GLctx.TEXTURE_2D, null);
  return done;
});

struct WebHost {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  void* instance = nullptr;               // the live instance, once the picture is started
  std::unique_ptr<Kinetra> withoutGl;     // before that (or without WebGL 2), the reader
  FFGLTexture input;
  uint32_t inputWidth = 0, inputHeight = 0;
  std::string table;                      // the parameter table as JSON, made once
};
WebHost g_host;

FFMixed call(uint32_t code, FFMixed input) { return plugMain(code, input, g_host.instance); }

// The object the page's settings go to while there is no live instance.
Kinetra* reader() {
  if (g_host.instance) return nullptr;
  if (!g_host.withoutGl) g_host.withoutGl = std::make_unique<Kinetra>();
  return g_host.withoutGl.get();
}

bool makeContext(const char* canvas) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = true;  // transparent edges show the page's checkerboard
  attributes.premultipliedAlpha = true;  // the plug-in draws premultiplied colour
  attributes.antialias = false;
  attributes.depth = false;
  attributes.preserveDrawingBuffer = true;  // the last frame stays readable (at=, tests)
  g_host.context = emscripten_webgl_create_context(canvas, &attributes);
  if (g_host.context <= 0 || emscripten_webgl_make_context_current(g_host.context) != EMSCRIPTEN_RESULT_SUCCESS)
    return false;
  // WebGL answers a build's completion status only once this extension is enabled; the
  // plug-in asks for it wherever the context names the extension.
  emscripten_webgl_enable_extension(g_host.context, "KHR_parallel_shader_compile");
  return true;
}

bool instantiate(int width, int height) {
  if (plugMain(FF_INITIALISE_V2, FFMixedFromUInt(0), nullptr).UIntValue != FF_SUCCESS) return false;
  FFGLViewportStruct viewport{0, 0, uint32_t(width), uint32_t(height)};
  const FFMixed made = plugMain(FF_INSTANTIATE_GL, FFMixedFromPointer(&viewport), nullptr);
  if (made.UIntValue == FF_FAIL || made.PointerValue == nullptr) return false;
  g_host.instance = made.PointerValue;
  return true;
}

// The reader's prompt and settings, set on the live instance ("Preset" is a one-shot
// selector and stays at rest).
void handOverSettings(Kinetra& from) {
  const char* text = from.GetTextParameter(PARAM_PROMPT, CFFGLPlugin::ReturnedText::Parameter);
  SetParameterStruct prompt{PARAM_PROMPT, FFMixedFromPointer(text)};
  call(FF_SET_PARAMETER, FFMixedFromPointer(&prompt));
  for (uint32_t i = PARAM_PRESET + 1; i < PARAM_COUNT; ++i) {
    SetParameterStruct value{i, FFMixedFromFloat(from.GetFloatParameter(i))};
    call(FF_SET_PARAMETER, FFMixedFromPointer(&value));
  }
}

// Appends `text` as a JSON string.
void appendJsonString(std::string& out, const char* text) {
  out += '"';
  for (const char* c = text; *c; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u == '"' || u == '\\') {
      out += '\\';
      out += *c;
    } else if (u < 0x20) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += *c;
    }
  }
  out += '"';
}

const char* typeName(uint32_t type) {
  switch (type) {
    case FF_TYPE_TEXT: return "text";
    case FF_TYPE_OPTION: return "option";
    case FF_TYPE_BOOLEAN: return "boolean";
    case FF_TYPE_EVENT: return "event";
    default: return "standard";
  }
}

// One row of the parameter table as a JSON object; "Preset" lists the presets after its
// own element, as the host's selector does.
void appendParameter(std::string& out, const ParamDef& p, bool isPreset) {
  out += "{\"name\":";
  appendJsonString(out, p.name);
  out += ",\"type\":\"" + std::string(typeName(p.type)) + "\"";
  out += ",\"default\":" + std::to_string(p.defaultValue);
  out += ",\"min\":" + std::to_string(p.shown.lo) + ",\"max\":" + std::to_string(p.shown.hi);
  out += ",\"keptMin\":" + std::to_string(p.accepted.lo) + ",\"keptMax\":" + std::to_string(p.accepted.hi);
  out += ",\"meaning\":";
  appendJsonString(out, p.meaning);
  out += ",\"elements\":[";
  for (uint32_t e = 0; e < elementCount(p); ++e) {
    if (e) out += ',';
    appendJsonString(out, p.elements[e]);
  }
  if (isPreset)
    for (const Preset& preset : presets()) {
      out += ',';
      appendJsonString(out, preset.name);
    }
  out += "]";
  if (isPreset) {
    out += ",\"prompts\":[";
    for (const Preset& preset : presets()) {
      if (&preset != &presets().front()) out += ',';
      appendJsonString(out, preset.prompt);
    }
    out += "]";
  }
  out += "}";
}

}  // namespace
}  // namespace knt

using namespace knt;

extern "C" {

// Starts the picture: the plug-in for a width x height output on the canvas named by the CSS
// selector `canvas`, with the settings made so far. 1 when it draws; 0 when there is no
// WebGL 2 (or the effect cannot be made), after which prompts are still read.
EMSCRIPTEN_KEEPALIVE int kntWebStart(const char* canvas, int width, int height) {
  if (g_host.instance) return 1;
  Kinetra* settings = reader();
  if (!makeContext(canvas) || !instantiate(width, height)) {
    g_host.instance = nullptr;
    return 0;
  }
  handOverSettings(*settings);
  g_host.withoutGl.reset();
  return 1;
}

// SET_PARAMETER with a number / a text. 1 when the plug-in took it.
EMSCRIPTEN_KEEPALIVE int kntWebSetValue(uint32_t index, float value) {
  if (Kinetra* r = reader()) return r->SetFloatParameter(index, value) == FF_SUCCESS;
  SetParameterStruct record{index, FFMixedFromFloat(value)};
  return call(FF_SET_PARAMETER, FFMixedFromPointer(&record)).UIntValue == FF_SUCCESS;
}

EMSCRIPTEN_KEEPALIVE int kntWebSetText(uint32_t index, const char* text) {
  if (Kinetra* r = reader()) return r->SetTextParameter(index, text) == FF_SUCCESS;
  SetParameterStruct record{index, FFMixedFromPointer(text)};
  return call(FF_SET_PARAMETER, FFMixedFromPointer(&record)).UIntValue == FF_SUCCESS;
}

// GET_PARAMETER as a number / as a text ("" when there is none).
EMSCRIPTEN_KEEPALIVE float kntWebValue(uint32_t index) {
  if (Kinetra* r = reader()) return r->GetFloatParameter(index);
  return FFMixedToFloat(call(FF_GET_PARAMETER, FFMixedFromUInt(index)));
}

EMSCRIPTEN_KEEPALIVE const char* kntWebText(uint32_t index) {
  if (Kinetra* r = reader()) return r->GetTextParameter(index, CFFGLPlugin::ReturnedText::Parameter);
  const FFMixed text = call(FF_GET_PARAMETER, FFMixedFromUInt(index));
  return text.UIntValue == FF_FAIL || text.PointerValue == nullptr ? "" : static_cast<const char*>(text.PointerValue);
}

// SET_BEATINFO: the tempo and the phase of the current bar (0 at the bar line, towards 1), as
// a host with a clock of its own reports them each frame. 1 when a live instance took them.
EMSCRIPTEN_KEEPALIVE int kntWebBeat(float bpm, float barPhase) {
  if (!g_host.instance) return 0;
  BeatInfoStruct beat{bpm, barPhase};
  return call(FF_SET_BEATINFO, FFMixedFromPointer(&beat)).UIntValue == FF_SUCCESS;
}

// The fifteen parameters as a JSON array: name, type, default, the control's range and the
// range a value is kept in, meaning, option elements, and for "Preset" the presets' prompts.
EMSCRIPTEN_KEEPALIVE const char* kntWebParameters() {
  if (g_host.table.empty()) {
    g_host.table = "[";
    for (uint32_t i = 0; i < PARAM_COUNT; ++i) {
      if (i) g_host.table += ',';
      appendParameter(g_host.table, PARAMS[i], i == PARAM_PRESET);
    }
    g_host.table += "]";
  }
  return g_host.table.c_str();
}

// Makes the input a width x height picture: the built-in test card, or (blank) for the page to
// fill from an image, a video or the camera. Returns the texture's WebGL name, 0 on failure.
EMSCRIPTEN_KEEPALIVE uint32_t kntWebInput(int width, int height, int testCard) {
  if (!g_host.instance || width < 1 || height < 1) return 0;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width > maxSize || height > maxSize) return 0;
  std::vector<uint8_t> rows;
  if (testCard) {
    // Picture rows run from the top down; texture rows from the bottom up.
    const Image card = makeTestCard(width, height);
    const size_t stride = size_t(width) * 4;
    rows.resize(card.pixels.size());
    for (int y = 0; y < height; ++y)
      std::copy_n(card.at(0, y), stride, &rows[size_t(height - 1 - y) * stride]);
  }
  if (!g_host.input.Allocate(width, height, GL_LINEAR, GL_LINEAR, testCard ? rows.data() : nullptr)) return 0;
  g_host.inputWidth = uint32_t(width);
  g_host.inputHeight = uint32_t(height);
  return g_host.input.GetGLID();
}

// Copies the page's picture source into the input made by kntWebInput (its size). 1 when done.
EMSCRIPTEN_KEEPALIVE int kntWebUploadSource() {
  return g_host.input.IsReady() && uploadPageSource(g_host.input.GetGLID());
}

// Draws one frame at `seconds` of the page's clock into the canvas's width x height drawing
// buffer: SET_TIME, then PROCESS_OPENGL with the default framebuffer cleared to transparent.
// 1 when the plug-in drew it.
EMSCRIPTEN_KEEPALIVE int kntWebDraw(double seconds, int width, int height) {
  if (!g_host.instance || !g_host.input.IsReady()) return 0;
  call(FF_SET_TIME, FFMixedFromPointer(&seconds));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  FFGLTextureStruct texture{g_host.inputWidth, g_host.inputHeight, g_host.inputWidth, g_host.inputHeight,
                            g_host.input.GetGLID()};
  FFGLTextureStruct* textures[1] = {&texture};
  ProcessOpenGLStruct frame{1, textures, 0};
  return call(FF_PROCESS_OPENGL, FFMixedFromPointer(&frame)).UIntValue == FF_SUCCESS;
}

}  // extern "C"
