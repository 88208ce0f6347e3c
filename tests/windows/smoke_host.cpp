// A minimal Windows host for Kinetra.dll: loads the DLL as a VJ host does, creates an OpenGL
// 4.1 core context on a hidden window, and drives one instance through plugMain for a few
// frames. Built with mingw-w64 and run under Wine by check_dll.sh when Wine is available.
//
//   smoke_host.exe <path to Kinetra.dll>
//
// Prints one line per failed step and a summary line; exits 0 when every step passed.
// The host looks up its own few GL functions, so that it does not lean on the plug-in's
// loader it is checking.
#include "ffgl/ffgl_abi.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN 1
#endif
#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

typedef FFMixed(__stdcall* PlugMainFn)(uint32_t, FFMixed, void*);
typedef void(__stdcall* SetLogCallbackFn)(void (*)(char*));
typedef HGLRC(WINAPI* CreateContextAttribsFn)(HDC, HGLRC, const int*);

// WGL_ARB_create_context and WGL_ARB_create_context_profile.
constexpr int WGL_CONTEXT_MAJOR_VERSION_ARB = 0x2091;
constexpr int WGL_CONTEXT_MINOR_VERSION_ARB = 0x2092;
constexpr int WGL_CONTEXT_PROFILE_MASK_ARB = 0x9126;
constexpr int WGL_CONTEXT_CORE_PROFILE_BIT_ARB = 0x0001;

// The GL names beyond 1.1 this host uses.
constexpr GLenum CURRENT_PROGRAM = 0x8B8D;
constexpr GLenum FRAMEBUFFER = 0x8D40;
constexpr GLenum DRAW_FRAMEBUFFER_BINDING = 0x8CA6;
constexpr GLenum COLOR_ATTACHMENT0 = 0x8CE0;
constexpr GLenum FRAMEBUFFER_COMPLETE = 0x8CD5;
void(APIENTRY* genFramebuffers)(GLsizei, GLuint*);
void(APIENTRY* bindFramebuffer)(GLenum, GLuint);
void(APIENTRY* framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint);
GLenum(APIENTRY* checkFramebufferStatus)(GLenum);

template <typename Function>
bool lookUp(Function& function, const char* name) {
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(wglGetProcAddress(name)));
  return function != nullptr;
}

constexpr int FRAME_SIZE = 64;

int g_passed = 0;
int g_failed = 0;

void check(bool ok, const char* what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    std::printf("smoke_host: FAIL: %s\n", what);
  }
}

void logToConsole(char* message) { std::printf("plug-in log: %s\n", message); }

// A hidden window with an OpenGL 4.1 core context current on it; false when none can be made.
bool makeContext() {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "KinetraSmokeHost";
  if (RegisterClassA(&windowClass) == 0) return false;
  HWND window = CreateWindowA("KinetraSmokeHost", "Kinetra smoke host", WS_OVERLAPPEDWINDOW, 0, 0,
                              FRAME_SIZE, FRAME_SIZE, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return false;
  HDC dc = GetDC(window);

  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cAlphaBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  const int chosen = ChoosePixelFormat(dc, &format);
  if (chosen == 0 || !SetPixelFormat(dc, chosen, &format)) return false;

  // The core context is made through a function that only a current context can give.
  HGLRC legacy = wglCreateContext(dc);
  if (legacy == nullptr || !wglMakeCurrent(dc, legacy)) return false;
  auto createContextAttribs = reinterpret_cast<CreateContextAttribsFn>(
      reinterpret_cast<void (*)()>(wglGetProcAddress("wglCreateContextAttribsARB")));
  if (createContextAttribs == nullptr) return false;
  const int attributes[] = {WGL_CONTEXT_MAJOR_VERSION_ARB, 4, WGL_CONTEXT_MINOR_VERSION_ARB, 1,
                            WGL_CONTEXT_PROFILE_MASK_ARB, WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
  HGLRC core = createContextAttribs(dc, nullptr, attributes);
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(legacy);
  return core != nullptr && wglMakeCurrent(dc, core);
}

GLuint makeTexture(const void* pixels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, FRAME_SIZE, FRAME_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// Eight vertical colour bars, FRAME_SIZE square, RGBA.
std::vector<uint32_t> colourBars() {
  std::vector<uint32_t> bars(FRAME_SIZE * FRAME_SIZE);
  for (int y = 0; y < FRAME_SIZE; ++y) {
    for (int x = 0; x < FRAME_SIZE; ++x) {
      const int bar = x * 8 / FRAME_SIZE;
      bars[size_t(y * FRAME_SIZE + x)] = 0xFF000000u | (bar & 1 ? 0xFFu : 0) | (bar & 2 ? 0xFF00u : 0) |
                                   (bar & 4 ? 0xFF0000u : 0);
    }
  }
  return bars;
}

// Eight frames a bar apart by eighths, each after its beat report; whether all were drawn.
bool drawEightFrames(PlugMainFn plugMain, void* instance, ProcessOpenGLStruct& frame) {
  struct {
    float bpm, barPhase;
  } beat = {120.0f, 0.0f};
  bool drawn = true;
  for (int i = 0; i < 8; ++i) {
    beat.barPhase = float(i) / 8.0f;
    plugMain(FF_SET_BEATINFO, FFMixedFromPointer(&beat), instance);
    drawn = drawn && plugMain(FF_PROCESS_OPENGL, FFMixedFromPointer(&frame), instance).UIntValue == FF_SUCCESS;
  }
  return drawn;
}

// The effect moves the bars but keeps their colours: the output is neither empty nor grey,
// and the host's GL state is as it was.
void checkOutput(GLuint framebuffer) {
  std::vector<uint32_t> pixels(FRAME_SIZE * FRAME_SIZE);
  bindFramebuffer(FRAMEBUFFER, framebuffer);
  glReadPixels(0, 0, FRAME_SIZE, FRAME_SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  size_t saturated = 0;
  for (uint32_t p : pixels) {
    const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
    if ((r > 200 || g > 200 || b > 200) && (r < 50 || g < 50 || b < 50)) ++saturated;
  }
  check(saturated > pixels.size() / 4, "the output shows the coloured input");

  GLint program = -1, framebufferBinding = -1;
  glGetIntegerv(CURRENT_PROGRAM, &program);
  glGetIntegerv(DRAW_FRAMEBUFFER_BINDING, &framebufferBinding);
  check(program == 0 && framebufferBinding == GLint(framebuffer),
        "the host's GL state is as it was");
  check(glGetError() == GL_NO_ERROR, "no GL error");
}

// Texts are read without faulting: a float's bits where the prompt belongs (as hosts that
// send every value as a float do), memory that cannot be read and a text that runs into it
// are refused; a real text is taken.
void checkTexts(PlugMainFn plugMain, void* instance) {
  char* pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  DWORD previousProtection = 0;
  check(pages != nullptr && VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &previousProtection),
        "a page that cannot be read");
  if (pages != nullptr) {
    std::memset(pages, 'a', 4096);
    const FFMixed unreadable[] = {FFMixedFromFloat(1.0f), FFMixedFromPointer(pages + 4096),
                                  FFMixedFromPointer(pages + 4000)};
    bool refused = true;
    for (const FFMixed& value : unreadable) {
      SetParameterStruct record = {0, value};
      refused = refused && plugMain(FF_SET_PARAMETER, FFMixedFromPointer(&record), instance).UIntValue == FF_FAIL;
    }
    check(refused, "numbers and unreadable memory sent as the prompt are refused");
    pages[4095] = '\0';
    SetParameterStruct record = {0, FFMixedFromPointer(pages + 4090)};
    const bool taken = plugMain(FF_SET_PARAMETER, FFMixedFromPointer(&record), instance).UIntValue == FF_SUCCESS;
    const char* prompt = static_cast<const char*>(plugMain(FF_GET_PARAMETER, FFMixedFromUInt(0), instance).PointerValue);
    check(taken && prompt != nullptr && std::strcmp(prompt, "aaaaa") == 0, "a text that ends before unreadable memory is taken");
    VirtualFree(pages, 0, MEM_RELEASE);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: smoke_host <Kinetra.dll>\n");
    return 2;
  }
  // Before any context exists the plug-in must refuse to instantiate, not crash.
  HMODULE module = LoadLibraryA(argv[1]);
  check(module != nullptr, "LoadLibrary");
  if (module == nullptr) return 1;
  auto plugMain = reinterpret_cast<PlugMainFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "plugMain")));
  auto setLogCallback = reinterpret_cast<SetLogCallbackFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "SetLogCallback")));
  check(plugMain != nullptr && setLogCallback != nullptr, "GetProcAddress of both entry points");
  if (plugMain == nullptr || setLogCallback == nullptr) return 1;
  setLogCallback(logToConsole);

  const auto* info = static_cast<const PluginInfoStruct*>(
      plugMain(FF_GET_INFO, FFMixedFromUInt(0), nullptr).PointerValue);
  check(info != nullptr && std::strncmp(info->PluginName, "Kinetra", 7) == 0 &&
            info->APIMajorVersion == 2 && info->PluginType == FF_EFFECT,
        "GET_INFO names an FFGL 2 effect called Kinetra");
  check(plugMain(FF_INITIALISE_V2, FFMixedFromUInt(0), nullptr).UIntValue == FF_SUCCESS,
        "INITIALISE_V2");

  FFGLViewportStruct viewport = {0, 0, FRAME_SIZE, FRAME_SIZE};
  check(plugMain(FF_INSTANTIATE_GL, FFMixedFromPointer(&viewport), nullptr).UIntValue == FF_FAIL,
        "INSTANTIATE_GL without a current context fails");

  if (!makeContext()) {
    check(false, "an OpenGL 4.1 core context");
    return 1;
  }
  std::printf("smoke_host: OpenGL %s (%s)\n",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  const bool hostFunctions = lookUp(genFramebuffers, "glGenFramebuffers") &&
                             lookUp(bindFramebuffer, "glBindFramebuffer") &&
                             lookUp(framebufferTexture2D, "glFramebufferTexture2D") &&
                             lookUp(checkFramebufferStatus, "glCheckFramebufferStatus");
  check(hostFunctions, "the host's GL functions");
  if (!hostFunctions) return 1;

  // Input: eight vertical colour bars. Output: a texture behind the host's framebuffer.
  GLuint input = makeTexture(colourBars().data());
  GLuint output = makeTexture(nullptr);
  GLuint framebuffer = 0;
  genFramebuffers(1, &framebuffer);
  bindFramebuffer(FRAMEBUFFER, framebuffer);
  framebufferTexture2D(FRAMEBUFFER, COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
  check(checkFramebufferStatus(FRAMEBUFFER) == FRAMEBUFFER_COMPLETE,
        "the host's framebuffer is complete");
  glViewport(0, 0, FRAME_SIZE, FRAME_SIZE);

  void* instance = plugMain(FF_INSTANTIATE_GL, FFMixedFromPointer(&viewport), nullptr).PointerValue;
  check(instance != nullptr && uint32_t(uintptr_t(instance)) != FF_FAIL, "INSTANTIATE_GL");
  if (instance == nullptr || uint32_t(uintptr_t(instance)) == FF_FAIL) return 1;

  FFGLTextureStruct texture = {FRAME_SIZE, FRAME_SIZE, FRAME_SIZE, FRAME_SIZE, input};
  FFGLTextureStruct* inputs[] = {&texture};
  ProcessOpenGLStruct frame = {1, inputs, framebuffer};
  check(drawEightFrames(plugMain, instance, frame), "PROCESS_OPENGL, eight frames");

  checkOutput(framebuffer);

  checkTexts(plugMain, instance);

  check(plugMain(FF_DEINSTANTIATE_GL, FFMixedFromUInt(0), instance).UIntValue == FF_SUCCESS,
        "DEINSTANTIATE_GL");
  check(plugMain(FF_DEINITIALISE, FFMixedFromUInt(0), nullptr).UIntValue == FF_SUCCESS, "DEINITIALISE");
  FreeLibrary(module);

  std::printf("smoke_host: %d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
