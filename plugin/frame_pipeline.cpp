// The per-frame pipeline. Until the renderer lands no frame is drawn.
#include "plugin/Kinetra.h"

namespace knt {

FFResult Kinetra::ProcessOpenGL(ProcessOpenGLStruct*) { return FF_FAIL; }

}  // namespace knt
