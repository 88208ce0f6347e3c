// How the module's two entry points leave it: unmangled, and with the calling convention
// hosts expect (__stdcall on Windows, the default elsewhere). Everything else in a plug-in
// is compiled with hidden visibility and stays inside the module.
//
// On Windows the export list is exports.def alone. A __declspec(dllexport) would add the
// decorated names a 32-bit build gives __stdcall functions (plugMain@12), beside the plain
// ones the .def exports; 64-bit Windows has a single convention and no decoration.
#pragma once

#if defined(_WIN32)
#define FFGL_EXPORT extern "C"
#define FFGL_CALL __stdcall
#else
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#define FFGL_CALL
#endif
