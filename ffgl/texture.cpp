/*
 * Creates and configures a 2D texture in one call, records its size, and frees the texture on
 * request.
 */
#include "ffgl/texture.h"

namespace {

bool isMipmapped(GLint minFilter) {
  return minFilter == GL_NEAREST_MIPMAP_NEAREST || minFilter == GL_LINEAR_MIPMAP_NEAREST ||
         minFilter == GL_NEAREST_MIPMAP_LINEAR || minFilter == GL_LINEAR_MIPMAP_LINEAR;
}

}  // namespace

bool FFGLTexture::Allocate(GLsizei w, GLsizei h, GLint minFilter, GLint magFilter,
                           const void* pixels) {
  Release();
  glGenTextures(1, &texture);
  if (texture == 0) return false;
  width = w;
  height = h;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With a mipmapped filter the chain is built now; otherwise the maximum level is set to 0 so the
  // single level forms a complete texture.
  if (isMipmapped(minFilter))
    glGenerateMipmap(GL_TEXTURE_2D);
  else
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

void FFGLTexture::GenerateMipmaps() const {
  glBindTexture(GL_TEXTURE_2D, texture);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void FFGLTexture::Release() {
  if (texture != 0) glDeleteTextures(1, &texture);
  texture = 0;
  // The size is reset with the name, so GetWidth and GetHeight report 0 when nothing is held.
  width = height = 0;
}
