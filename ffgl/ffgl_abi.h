// The FFGL 2.1 binary interface: the value union, the codes and the C records a host and a
// plug-in exchange through plugMain. Layouts are natural C alignment; the static_asserts pin
// the sizes and offsets a 64-bit host relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A value crossing plugMain: a code, a 32-bit float stored bit for bit, or a pointer.
// Always clear the whole union before storing a 32-bit value so the upper bytes are zero.
typedef union FFMixed {
  uint32_t UIntValue;
  void* PointerValue;
} FFMixed;

// Building and reading FFMixed values: a number (the upper bytes cleared, as hosts compare
// whole words), a pointer, and a float carried bit for bit in UIntValue.
inline FFMixed FFMixedFromUInt(uint32_t value) {
  FFMixed m;
  m.PointerValue = nullptr;
  m.UIntValue = value;
  return m;
}

inline FFMixed FFMixedFromPointer(const void* pointer) {
  FFMixed m;
  m.PointerValue = const_cast<void*>(pointer);
  return m;
}

inline FFMixed FFMixedFromFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return FFMixedFromUInt(bits);
}

inline float FFMixedToFloat(FFMixed m) {
  float value;
  std::memcpy(&value, &m.UIntValue, sizeof value);
  return value;
}

using FFResult = uint32_t;

// Result codes and booleans.
constexpr FFResult FF_SUCCESS = 0;
constexpr FFResult FF_FAIL = 0xFFFFFFFFu;
constexpr uint32_t FF_TRUE = 1;
constexpr uint32_t FF_FALSE = 0;

// Answers of GET_INPUT_STATUS.
constexpr uint32_t FF_INPUT_NOT_IN_USE = 0;
constexpr uint32_t FF_INPUT_IN_USE = 1;

// Plug-in types.
constexpr uint32_t FF_EFFECT = 0;
constexpr uint32_t FF_SOURCE = 1;
constexpr uint32_t FF_MIXER = 2;

// Function codes of plugMain. Codes 1, 3, 11, 12 and 14 belong to the retired CPU interface.
enum FFFunctionCode : uint32_t {
  FF_GET_INFO = 0,
  FF_DEINITIALISE = 2,
  FF_GET_NUM_PARAMETERS = 4,
  FF_GET_PARAMETER_NAME = 5,
  FF_GET_PARAMETER_DEFAULT = 6,
  FF_GET_PARAMETER_DISPLAY = 7,
  FF_SET_PARAMETER = 8,
  FF_GET_PARAMETER = 9,
  FF_GET_PLUGIN_CAPS = 10,
  FF_GET_EXTENDED_INFO = 13,
  FF_GET_PARAMETER_TYPE = 15,
  FF_GET_INPUT_STATUS = 16,
  FF_PROCESS_OPENGL = 17,
  FF_INSTANTIATE_GL = 18,
  FF_DEINSTANTIATE_GL = 19,
  FF_SET_TIME = 20,
  FF_CONNECT = 21,
  FF_DISCONNECT = 22,
  FF_RESIZE = 23,
  FF_GET_NUM_PARAMETER_ELEMENTS = 31,
  FF_GET_PARAMETER_USAGE = 32,
  FF_GET_PLUGIN_SHORT_NAME = 33,
  FF_INITIALISE_V2 = 34,
  FF_GET_PARAMETER_ELEMENT_NAME = 35,
  FF_GET_PARAMETER_ELEMENT_VALUE = 36,
  FF_SET_PARAMETER_ELEMENT_VALUE = 37,
  FF_SET_BEATINFO = 38,
  FF_SET_HOSTINFO = 39,
  FF_SET_SAMPLERATE = 40,
  FF_GET_RANGE = 41,
  FF_GET_THUMBNAIL = 42,
  FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
  FF_GET_FILE_PARAMETER_EXTENSION = 44,
  FF_GET_PARAMETER_VISIBILITY = 45,
  FF_GET_PARAMETER_EVENTS = 46,
  FF_GET_NUM_ELEMENT_SEPARATORS = 47,
  FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
  FF_ENABLE_PLUGIN_CAP = 49,
  FF_GET_PARAM_GROUP = 50,
  FF_GET_PARAM_DISPLAY_NAME = 51,
};

// Parameter types.
constexpr uint32_t FF_TYPE_BOOLEAN = 0;
constexpr uint32_t FF_TYPE_EVENT = 1;
constexpr uint32_t FF_TYPE_RED = 2;
constexpr uint32_t FF_TYPE_GREEN = 3;
constexpr uint32_t FF_TYPE_BLUE = 4;
constexpr uint32_t FF_TYPE_XPOS = 5;
constexpr uint32_t FF_TYPE_YPOS = 6;
constexpr uint32_t FF_TYPE_STANDARD = 10;
constexpr uint32_t FF_TYPE_OPTION = 11;
constexpr uint32_t FF_TYPE_BUFFER = 12;
constexpr uint32_t FF_TYPE_INTEGER = 13;
constexpr uint32_t FF_TYPE_FILE = 14;
constexpr uint32_t FF_TYPE_TEXT = 100;
constexpr uint32_t FF_TYPE_HUE = 200;
constexpr uint32_t FF_TYPE_SATURATION = 201;
constexpr uint32_t FF_TYPE_BRIGHTNESS = 202;
constexpr uint32_t FF_TYPE_ALPHA = 203;

// Parameter usage (GET_PARAMETER_USAGE).
constexpr uint32_t FF_USAGE_STANDARD = 0;

// Capability codes of GET_PLUGIN_CAPS and ENABLE_PLUGIN_CAP.
constexpr uint32_t FF_CAP_SET_TIME = 5;
constexpr uint32_t FF_CAP_MINIMUM_INPUT_FRAMES = 10;
constexpr uint32_t FF_CAP_MAXIMUM_INPUT_FRAMES = 11;
constexpr uint32_t FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16;

// Parameter event flags, raised per parameter and collected by GET_PARAMETER_EVENTS.
constexpr uint64_t FF_EVENT_FLAG_VISIBILITY = 0x01;
constexpr uint64_t FF_EVENT_FLAG_DISPLAY_NAME = 0x02;
constexpr uint64_t FF_EVENT_FLAG_VALUE = 0x04;
constexpr uint64_t FF_EVENT_FLAG_ELEMENTS = 0x08;

// GET_INFO. The identifier and the name are not nul-terminated when full; unused bytes are 0.
struct PluginInfoStruct {
  uint32_t APIMajorVersion;
  uint32_t APIMinorVersion;
  char PluginUniqueID[4];
  char PluginName[16];
  uint32_t PluginType;
};

// GET_EXTENDED_INFO.
struct PluginExtendedInfoStruct {
  uint32_t PluginMajorVersion;
  uint32_t PluginMinorVersion;
  const char* Description;
  const char* About;
  uint32_t FreeFrameExtendedDataSize;
  void* FreeFrameExtendedDataBlock;
};

// INSTANTIATE_GL and RESIZE: the output viewport in pixels.
struct FFGLViewportStruct {
  uint32_t x, y, width, height;
};

// One input texture: the used size, the allocated size and the GL texture name.
struct FFGLTextureStruct {
  uint32_t Width;
  uint32_t Height;
  uint32_t HardwareWidth;
  uint32_t HardwareHeight;
  uint32_t Handle;
};

// PROCESS_OPENGL. HostFBO is the framebuffer the host bound for the output (0: default).
struct ProcessOpenGLStruct {
  uint32_t numInputTextures;
  FFGLTextureStruct** inputTextures;
  uint32_t HostFBO;
};

// SET_PARAMETER: value holds float bits, or a const char* for text parameters.
struct SetParameterStruct {
  uint32_t index;
  FFMixed value;
};

// GET_PARAMETER_ELEMENT_NAME and GET_PARAMETER_ELEMENT_VALUE.
struct ParamElementStruct {
  uint32_t param;
  uint32_t element;
};

// SET_PARAMETER_ELEMENT_VALUE.
struct SetParamElementValueStruct {
  uint32_t param;
  uint32_t element;
  FFMixed value;
};

// GET_RANGE: the host fills index, the plug-in fills min and max.
struct RangeStruct {
  uint32_t index;
  float min;
  float max;
};

// GET_THUMBNAIL: the plug-in fills width and height and, when pixels is not null, copies
// width x height words 0xRRGGBBAA (native byte order, rows top-down) into it.
struct ThumbnailStruct {
  uint32_t width;
  uint32_t height;
  void* pixels;
};

// SET_BEATINFO: tempo in beats per minute, position inside the bar 0..1.
struct BeatInfoStruct {
  float bpm;
  float barPhase;
};

// SET_HOSTINFO.
struct HostInfoStruct {
  const char* name;
  const char* version;
};

// One entry of GET_PARAMETER_EVENTS.
struct ParamEventStruct {
  uint32_t ParameterNumber;
  uint64_t eventFlags;
};

// GET_PARAMETER_EVENTS: events null asks for the count; otherwise numEvents is the capacity
// on the way in and the number written on the way out.
struct ParamEventsQueryStruct {
  uint32_t numEvents;
  ParamEventStruct* events;
};

// GET_PARAM_GROUP and GET_PARAM_DISPLAY_NAME: at most maxToWrite characters, no nul.
struct ParamTextQueryStruct {
  uint32_t index;
  char* address;
  uint32_t maxToWrite;
};

static_assert(sizeof(FFMixed) == sizeof(void*), "FFMixed is one pointer wide");
static_assert(sizeof(float) == sizeof(uint32_t), "floats travel in UIntValue");
static_assert(sizeof(PluginInfoStruct) == 32, "plug-in info record");
static_assert(offsetof(PluginInfoStruct, PluginUniqueID) == 8, "plug-in info record");
static_assert(offsetof(PluginInfoStruct, PluginName) == 12, "plug-in info record");
static_assert(offsetof(PluginInfoStruct, PluginType) == 28, "plug-in info record");
static_assert(sizeof(FFGLViewportStruct) == 16, "viewport record");
static_assert(sizeof(FFGLTextureStruct) == 20, "texture record");
static_assert(sizeof(BeatInfoStruct) == 8, "beat info record");
static_assert(sizeof(ParamElementStruct) == 8, "element record");
static_assert(sizeof(RangeStruct) == 12, "range record");

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(PluginExtendedInfoStruct) == 40, "extended info record");
static_assert(offsetof(PluginExtendedInfoStruct, Description) == 8, "extended info record");
static_assert(offsetof(PluginExtendedInfoStruct, About) == 16, "extended info record");
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataSize) == 24, "extended info");
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32, "extended info");
static_assert(sizeof(ProcessOpenGLStruct) == 24, "frame record");
static_assert(offsetof(ProcessOpenGLStruct, inputTextures) == 8, "frame record");
static_assert(offsetof(ProcessOpenGLStruct, HostFBO) == 16, "frame record");
static_assert(sizeof(SetParameterStruct) == 16, "set parameter record");
static_assert(offsetof(SetParameterStruct, value) == 8, "set parameter record");
static_assert(sizeof(SetParamElementValueStruct) == 16, "set element value record");
static_assert(offsetof(SetParamElementValueStruct, value) == 8, "set element value record");
static_assert(sizeof(ThumbnailStruct) == 16, "thumbnail record");
static_assert(offsetof(ThumbnailStruct, pixels) == 8, "thumbnail record");
static_assert(sizeof(HostInfoStruct) == 16, "host info record");
static_assert(sizeof(ParamEventStruct) == 16, "parameter event record");
static_assert(offsetof(ParamEventStruct, eventFlags) == 8, "parameter event record");
static_assert(sizeof(ParamEventsQueryStruct) == 16, "event query record");
static_assert(offsetof(ParamEventsQueryStruct, events) == 8, "event query record");
static_assert(sizeof(ParamTextQueryStruct) == 24, "group query record");
static_assert(offsetof(ParamTextQueryStruct, address) == 8, "group query record");
static_assert(offsetof(ParamTextQueryStruct, maxToWrite) == 16, "group query record");
#endif
