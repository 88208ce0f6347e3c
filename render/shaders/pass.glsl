// Pass-through: the used part of the input, unchanged. Drawn when the effect cannot be built.

in vec2 uv;
out vec4 fragColor;

uniform sampler2D InputTexture;
uniform vec2 MaxUV;  // used fraction of the input texture

void main() {
  fragColor = texture(InputTexture, uv * MaxUV);
}
