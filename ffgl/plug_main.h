// The FFGL entry point. plugMain answers every function code of the FFGL 2.1 interface from
// the registered plug-in info, thumbnail and factory: metadata from a prototype instance made
// by INITIALISE_V2, everything else from the live instances made by INSTANTIATE_GL. It never
// lets an exception out and refuses bad input (null or unknown instances, null or implausible
// pointers, out-of-range indexes) with failure, or null where a pointer is expected.
#pragma once

#include "ffgl/export.h"
#include "ffgl/ffgl_abi.h"

#include <cstdint>

class CFFGLPlugin;

FFGL_EXPORT FFMixed FFGL_CALL plugMain(uint32_t functionCode, FFMixed inputValue,
                                       void* instanceID);

// The live instance behind an instance handle returned by INSTANTIATE_GL, or null when the
// handle names no live instance. For tools and tests that link the plug-in statically; the
// module does not export it. Handles are never reused within a process.
CFFGLPlugin* ffglFindInstance(void* instanceID);
