#include "ffgl/log.h"

#include <atomic>
#include <string>

namespace {
std::atomic<FFGLLogCallback> g_logCallback{nullptr};
}  // namespace

FFGL_EXPORT void FFGL_CALL SetLogCallback(FFGLLogCallback log) {
  g_logCallback.store(log);
}

void LogToHost(const char* message) {
  FFGLLogCallback log = g_logCallback.load();
  if (log == nullptr || message == nullptr) return;
  // The host's function takes a mutable pointer; hand it a copy so our text stays ours.
  try {
    std::string copy(message);
    log(&copy[0]);
  } catch (...) {
    // Out of memory while logging: the message is dropped, the caller is not disturbed.
  }
}
