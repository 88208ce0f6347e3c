// Shared by every pass: the full-screen quad, with uv from (0, 0) at the bottom left of the
// viewport to (1, 1) at the top right.

layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;

out vec2 uv;

void main() {
  uv = vUV;
  gl_Position = vPosition;
}
