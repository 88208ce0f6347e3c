// The Kinetra object without its GL side, for suites and fuzz targets that drive the plug-in
// through plugMain where there is no GL context. It replaces the GL resources and the frame
// pipeline: InitGL only records the viewport (GL stays "not ready", so prompt changes cut as
// before the first frame), DeInitGL has nothing to release, and every frame is refused.
// Everything else (parameters, prompts, events, the plugMain dispatch) is the real code.
#include "plugin/Kinetra.h"

namespace knt {

FFResult Kinetra::InitGL(const FFGLViewportStruct* viewport) { return CFFGLPlugin::InitGL(viewport); }

FFResult Kinetra::DeInitGL() { return FF_SUCCESS; }

FFResult Kinetra::ProcessOpenGL(ProcessOpenGLStruct*) { return FF_FAIL; }

}  // namespace knt
