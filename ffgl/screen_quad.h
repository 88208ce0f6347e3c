// Two triangles covering the whole viewport, for full-screen passes: one vertex array and
// one buffer. Attribute 0 is the position (x, y in -1..1; a vec4 input reads z 0, w 1),
// attribute 1 the texture coordinate, (0, 0) at the bottom left and (1, 1) at the top right.
// Every call needs the context the quad belongs to and leaves no vertex array or buffer
// bound. The destructor makes no GL call: release the quad with Release.
#pragma once

#include "ffgl/gl.h"

class FFGLScreenQuad {
 public:
  FFGLScreenQuad() = default;
  ~FFGLScreenQuad() = default;
  FFGLScreenQuad(const FFGLScreenQuad&) = delete;
  FFGLScreenQuad& operator=(const FFGLScreenQuad&) = delete;

  // Creates the GL objects, replacing any held; false (and nothing held) when GL gave none.
  bool Initialise();
  // Draws the quad with whatever program is in use; nothing when not initialised.
  void Draw() const;
  // Deletes the GL objects.
  void Release();
  bool IsReady() const { return vertexArray != 0; }

 private:
  GLuint vertexArray = 0;
  GLuint vertexBuffer = 0;
};
