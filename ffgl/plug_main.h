// The FFGL entry point. plugMain answers every function code of the FFGL 2.1 interface from
// the registered plug-in info, thumbnail and factory: metadata from a prototype instance made
// on first need (by INITIALISE_V2 or by a host that asks before it), everything else from the
// live instances made by INSTANTIATE_GL. It never lets an exception out and refuses bad input
// (null or unknown instances, null or implausible pointers, unreadable texts, out-of-range
// indexes) with failure, or null where a pointer is expected.
//
// What it does for hosts in the wild: a parameter value the host already holds is accepted
// without reaching the instance (hosts push every value every frame); texts are copied
// through a fault-safe read; DEINSTANTIATE_GL and DEINITIALISE wait for calls other threads
// are making on the object before deleting it.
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
