// Which GL context is current on the calling thread. The answer is an opaque handle used only
// to tell contexts apart (for example to share GL objects between instances drawing in the
// same context).
#pragma once

// The current context of the calling thread, or null when none is current. macOS: the CGL
// context; Windows: the WGL context; Linux: the current EGL context, else the current GLX
// context, both looked up at run time so that the module links neither library.
void* ffglCurrentContext();
