// Messages for the host's log. The host hands over its log function once through the
// exported SetLogCallback; until then, and with a null function, messages are dropped.
#pragma once

#include "ffgl/export.h"

// The host's log function. It receives one nul-terminated message per call.
typedef void (*FFGLLogCallback)(char* message);

// Exported entry point: records the host's log function (null switches logging off).
FFGL_EXPORT void FFGL_CALL SetLogCallback(FFGLLogCallback log);

// Passes one message to the host's log, or drops it when no function was given or the
// message is null. Safe from any thread.
void LogToHost(const char* message);
