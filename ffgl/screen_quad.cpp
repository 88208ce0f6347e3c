/*
 * Uploads six vertices of interleaved position and texture coordinate into one buffer, records
 * that layout in a vertex array, and draws or deletes them on request.
 */
#include "ffgl/screen_quad.h"

namespace {
// x, y, u, v per vertex: two counter-clockwise triangles.
const GLfloat QUAD_VERTICES[6][4] = {
    {-1.0f, -1.0f, 0.0f, 0.0f}, {1.0f, -1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
    {-1.0f, -1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f},  {-1.0f, 1.0f, 0.0f, 1.0f},
};
}  // namespace

bool FFGLScreenQuad::Initialise() {
  // Freeing earlier objects first lets Initialise run again without leaking, and a failure then
  // leaves nothing held.
  Release();
  glGenVertexArrays(1, &vertexArray);
  glGenBuffers(1, &vertexBuffer);
  if (vertexArray == 0 || vertexBuffer == 0) {
    Release();
    return false;
  }
  glBindVertexArray(vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(QUAD_VERTICES), QUAD_VERTICES, GL_STATIC_DRAW);
  // Each vertex is four floats, so the stride is 16 bytes and the texture coordinate begins 8
  // bytes in, after x and y.
  const GLsizei stride = 4 * sizeof(GLfloat);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void FFGLScreenQuad::Draw() const {
  // A quad that was never initialised or was released draws nothing.
  if (vertexArray == 0) return;
  glBindVertexArray(vertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
}

void FFGLScreenQuad::Release() {
  if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
  if (vertexArray != 0) glDeleteVertexArrays(1, &vertexArray);
  vertexBuffer = 0;
  vertexArray = 0;
}
