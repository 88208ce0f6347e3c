// 3x3 box filter: each output texel is the mean of nine input samples spread Step apart.
// Builds level 0 of the low-resolution copy and the 8x8 image of the input probe.

in vec2 uv;
out vec4 fragColor;

uniform sampler2D InputTexture;
uniform vec2 MaxUV;  // used fraction of the input texture
uniform vec2 Step;   // spacing of the samples, in output uv units

void main() {
  vec4 sum = vec4(0.0);
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i)
      sum += texture(InputTexture, clamp(uv + vec2(i, j) * Step, 0.0, 1.0) * MaxUV);
  fragColor = sum / 9.0;
}
