// The instance's own record of what it drew: the output frames that trails fade from and that a
// freeze holds. A frame is drawn into a texture the size of the output, then shown in the
// host's framebuffer; it stays there for a freeze to show again. For trails two textures take
// turns: a frame is drawn into one while the other holds the frame before. The textures exist
// only while the program in force needs them (made on its first frame, remade when the
// output's size or use changes, freed with the program and in DeInitGL), so prompts without
// trails or freezes cost nothing.
//
// Trails keep half floats where the context can draw into them (so that a long fade keeps
// falling below one 8-bit step and reads the same at any frame rate), else RGBA8; a freeze
// alone holds the picture as drawn, in RGBA8.
#pragma once

#include <cstdint>

#include "ffgl/framebuffer.h"
#include "ffgl/gl.h"

namespace knt {

class FrameHistory {
 public:
  FrameHistory() = default;
  ~FrameHistory() = default;  // release() runs in DeInitGL, with the context current
  FrameHistory(const FrameHistory&) = delete;
  FrameHistory& operator=(const FrameHistory&) = delete;

  // Makes the textures for an output of width x height, two for `trails` (else one), unless
  // they are there already (a new size or use forgets the frames held). False, holding
  // nothing, when GL cannot make them.
  bool ensure(int32_t width, int32_t height, bool trails);
  // Deletes the textures (their context must be current).
  void release();
  // Forgets the frames held: the next frame starts clean (a new prompt, a restart, time run back).
  void forget() { held = false; }

  // Whether a frame drawn before is held, and that frame's texture.
  bool hasFrame() const { return held; }
  GLuint lastFrame() const { return textures[front]; }
  // Binds the texture the next frame is drawn into, viewport on all of it, with blending and
  // the scissor test off (the host's state is put back by finishFrame).
  void beginFrame();
  // Puts the host's bindings and state back; the frame drawn becomes the last frame.
  void finishFrame(const FFGLFramebufferBindings& host);

  bool isHalfFloat() const { return halfFloat; }
  // Bytes the textures take.
  uint64_t bytes() const;

 private:
  bool allocate(int count, int32_t width, int32_t height, bool half);

  GLuint textures[2] = {0, 0};
  GLuint framebuffers[2] = {0, 0};
  int count = 0;  // textures made: 2 for trails, 1 for a freeze alone
  int32_t width = 0, height = 0;
  int front = 0;  // the texture holding the last frame
  bool held = false;
  bool halfFloat = false;
  GLboolean hostBlend = GL_FALSE, hostScissor = GL_FALSE;
};

}  // namespace knt
