// GL resources of an instance. Until the renderer lands the instance has no GL side:
// InitGL answers failure, so a host never draws with it.
#include "plugin/Kinetra.h"

namespace knt {

FFResult Kinetra::InitGL(const FFGLViewportStruct*) { return FF_FAIL; }

FFResult Kinetra::DeInitGL() {
  glReady = false;
  return FF_SUCCESS;
}

}  // namespace knt
