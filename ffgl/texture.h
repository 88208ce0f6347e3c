// An RGBA8 2D texture owned by the object: made by Allocate, deleted by Release or by the
// destructor, both with the texture's context current (an object that holds nothing makes no
// GL call). Sampling clamps to the edge; a mipmapped minification filter gets the whole
// mipmap chain, any other filter a single level.
#pragma once

#include "ffgl/gl.h"

class FFGLTexture {
 public:
  FFGLTexture() = default;
  ~FFGLTexture() { Release(); }
  FFGLTexture(const FFGLTexture&) = delete;
  FFGLTexture& operator=(const FFGLTexture&) = delete;

  // Replaces what is held by a width x height texture with the given filters, filled from
  // `pixels` (tightly packed RGBA8 rows, bottom row first) or left undefined when `pixels` is
  // null. Leaves no texture bound. False, holding nothing, when GL gave no texture name.
  bool Allocate(GLsizei width, GLsizei height, GLint minFilter, GLint magFilter,
                const void* pixels = nullptr);
  // Recomputes the mipmap chain from level 0 (after drawing into it); leaves no texture bound.
  void GenerateMipmaps() const;
  // Deletes the texture and forgets it.
  void Release();

  bool IsReady() const { return texture != 0; }
  GLuint GetGLID() const { return texture; }  // 0 when none
  GLsizei GetWidth() const { return width; }
  GLsizei GetHeight() const { return height; }

 private:
  GLuint texture = 0;
  GLsizei width = 0, height = 0;
};
