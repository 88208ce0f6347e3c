// How the module's two entry points leave it: unmangled, visible, and with the calling
// convention hosts expect (__stdcall on Windows, the default elsewhere). Everything else in a
// plug-in is compiled with hidden visibility and stays inside the module.
#pragma once

#if defined(_WIN32)
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#define FFGL_CALL __stdcall
#else
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#define FFGL_CALL
#endif
