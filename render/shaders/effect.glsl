// The effect: every output pixel is traced back through screen-space remaps, distortions and
// the camera to a position in the input picture, sampled with the chosen edge handling, then
// blurred, graded, overlaid and finished; main() at the end calls the stages in that order.
// Colours are premultiplied by alpha throughout. A stage runs only when main() finds its bit
// of Flags set (on()); every amount comes from U. The slot names (RES, INVZ, ...), stage bits
// (F_TILT, ...) and layer bits (L_SPLIT, ...) are defined in render/uniform_layout.h and put in
// front of this file when it is embedded.
//
// STAGE_MASK and LAYER_MASK name the stages and layers this build can run at all. The general
// shader has every bit set; a variant built for one program defines them as constants without
// the parts it never reaches, and the compiler folds those parts away. Every uniform check
// stays inside, so a variant draws exactly what the general shader draws wherever the frame
// needs no more than the masks hold.
#ifndef STAGE_MASK
#define STAGE_MASK -1
#endif
#ifndef LAYER_MASK
#define LAYER_MASK -1
#endif

in vec2 uv;
out vec4 fragColor;

uniform sampler2D InputTexture;  // unit 0: the host's input
uniform sampler2D LowTexture;    // unit 1: mipmapped low-resolution copy of the input
uniform sampler2D HistoryTexture; // unit 2: the last output frame, output-sized (trails)
uniform vec4 U[UNIFORM_VEC_COUNT];
uniform int Flags;
uniform int EdgeMode;            // 0 clamp, 1 mirror, 2 repeat, 3 transparent

const float TAU = 6.28318530718;
const vec3 LUMA601 = vec3(0.299, 0.587, 0.114);

bool on(int flag) { return (STAGE_MASK & flag) != 0 && (Flags & flag) != 0; }
// A part of a stage that runs by its amount rather than by a bit of Flags.
bool has(int layer) { return (LAYER_MASK & layer) != 0; }

// Screen units per unit of screen or picture coordinates: the width is ASPECT, the height 1.
vec2 aspectScale() { return vec2(ASPECT, 1.0); }

// The smoothstep formula, defined for falling edges too (GLSL leaves e0 >= e1 undefined).
float smoothstepAny(float e0, float e1, float x) {
  float k = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return k * k * (3.0 - 2.0 * k);
}

float hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.x, p.y, p.x) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}

vec2 hash22(vec2 p) {
  vec3 p3 = fract(vec3(p.x, p.y, p.x) * vec3(0.1031, 0.1030, 0.0973));
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.xx + p3.yz) * p3.zy);
}

// The mirror rule: t unchanged inside 0..1 and reflected back at every edge beyond.
vec2 mirrored(vec2 t) { return 1.0 - abs(1.0 - mod(t, 2.0)); }

vec2 edgeUV(vec2 t) {
  if (EdgeMode == 1) return mirrored(t);
  if (EdgeMode == 2) return fract(t);  // repeat
  return clamp(t, 0.0, 1.0);
}

bool outsidePicture(vec2 t) {
  return EdgeMode == 3 && (t.x < 0.0 || t.x > 1.0 || t.y < 0.0 || t.y > 1.0);
}

// The input at picture position t. Level 0 is named so that sampling is defined inside the
// per-pixel branches below (the input is read without mipmaps).
vec4 tex(vec2 t) {
  if (outsidePicture(t)) return vec4(0.0);
  return textureLod(InputTexture, edgeUV(t) * MAXUV, 0.0);
}

// The low-resolution copy at picture position t; it covers exactly the used part of the input.
vec4 low(vec2 t, float lod) {
  if (outsidePicture(t)) return vec4(0.0);
  return textureLod(LowTexture, edgeUV(t), clamp(lod, 0.0, LOWMAX));
}

vec3 hueRotate(vec3 c, float a) {
  float y = dot(c, vec3(0.299, 0.587, 0.114));
  float i = dot(c, vec3(0.596, -0.274, -0.322));
  float q = dot(c, vec3(0.211, -0.523, 0.312));
  float ca = cos(a), sa = sin(a);
  float i2 = ca * i - sa * q;
  float q2 = sa * i + ca * q;
  return vec3(y + 0.956 * i2 + 0.621 * q2,
              y - 0.272 * i2 - 0.647 * q2,
              y - 1.106 * i2 + 1.703 * q2);
}

float snowLayer(vec2 s, float cells, float speed, float K, float seed, float rad) {
  vec2 g = s * vec2(ASPECT, 1.0) * cells;
  g.y += SNOWOFF * speed;
  vec2 cell = floor(g);
  vec2 f = fract(g);
  cell.y = mod(cell.y, K);
  float h = hash12(cell + seed);
  if (h > 0.55) return 0.0;
  vec2 pos = vec2(0.25 + 0.5 * hash12(cell + seed + 3.7), 0.25 + 0.5 * hash12(cell + seed + 9.1));
  pos.x += 0.17 * sin(SWAYPH + h * TAU);
  float d = length(f - pos);
  return smoothstepAny(rad, 0.25 * rad, d) * (0.55 + 0.45 * h);
}

float rainLayer(vec2 s, vec2 cells, float speed, float K, float seed) {
  vec2 g = s * vec2(ASPECT, 1.0);
  g.x += 0.12 * g.y;
  g = g * cells;
  g.y += RAINOFF * speed;
  vec2 cell = floor(g);
  vec2 f = fract(g);
  cell.y = mod(cell.y, K);
  float h = hash12(cell + seed);
  if (h > 0.35) return 0.0;
  float x = 0.2 + 0.6 * hash12(cell + seed + 1.3);
  float len = 0.45 + 0.45 * h;
  float y0 = hash12(cell + seed + 5.1) * (1.0 - len);
  float line = smoothstepAny(0.09, 0.0, abs(f.x - x)) * step(y0, f.y) * step(f.y, y0 + len);
  return line * (f.y - y0) / len * (0.35 + 0.5 * h);
}

float sparkLayer(vec2 s, float cells, float seed) {
  vec2 g = s * vec2(ASPECT, 1.0) * cells;
  vec2 cell = floor(g);
  vec2 f = fract(g);
  float h = hash12(cell + seed);
  if (h > 0.4) return 0.0;
  vec2 pos = vec2(0.2 + 0.6 * hash12(cell + seed + 2.3), 0.2 + 0.6 * hash12(cell + seed + 4.7));
  vec2 d = f - pos;
  float w = 0.5 + 0.5 * sin(SPARKPH * (1.0 + floor(7.4 * h)) + 40.0 * h);
  float w2 = w * w;
  float twinkle = w2 * w2 * w2;
  float core = exp(-900.0 * dot(d, d));
  float arms = exp(-55.0 * abs(d.x)) * exp(-2500.0 * d.y * d.y) +
               exp(-55.0 * abs(d.y)) * exp(-2500.0 * d.x * d.x);
  return (core + 0.45 * arms) * twinkle;
}

// RGB split: red and blue taken rdir apart on either side of green.
vec4 splitSample(vec2 x, vec2 rdir) {
  vec4 r = tex(x + rdir);
  vec4 g = tex(x);
  vec4 b = tex(x - rdir);
  return vec4(r.r, g.g, b.b, max(r.a, max(g.a, b.a)));
}

// --- remap: screen-space moves of the centred position p (screen units, the height is 1) ---------

// The walls: one picture width per turn round the middle, one picture height per unit of
// depth 0.16 / r, moving with the phase. Both repeat, and wrapping them would tear the picture
// along the negative x axis and at every ring; so each runs over the picture's middle half and
// mirrors back at its quarter lines, continuous everywhere at that scale and the same one
// whole phase later.
vec2 tunnel(vec2 p, float r0) {
  float r = max(r0, 0.0001);
  float a = atan(p.y, p.x);
  vec2 walls = vec2(a / TAU + 0.5, 0.16 / r + TUNPH);
  vec2 tp = 0.25 + 0.5 * mirrored(2.0 * walls - 0.5);
  return mix(p, (tp - 0.5) * aspectScale(), TUNAMT);
}

vec2 kaleidoscope(vec2 p) {
  float r = length(p);
  float a = atan(p.y, p.x) + KALROT;
  float seg = TAU / KALSEG;
  a = abs(mod(a, seg) - seg / 2.0);
  return mix(p, r * vec2(cos(a), sin(a)), KALAMT);
}

vec2 mirror(vec2 p) {
  vec2 q = p;
  if (MIRMODE < 0.5) q.x = -abs(q.x);
  else if (MIRMODE < 1.5) q.y = abs(q.y);
  else q = vec2(-abs(q.x), abs(q.y));
  return mix(p, q, MIRAMT);
}

vec2 grid(vec2 p) {
  vec2 asp = aspectScale();
  vec2 t = p / asp + 0.5;
  return mix(p, (fract(t * TILEN) - 0.5) * asp, TILEAMT);
}

vec2 wave(vec2 p) {
  p.x += WAVEAMP.x * sin(p.y * WAVEFREQ * TAU + WAVEPH);
  p.y += WAVEAMP.y * sin(p.x * WAVEFREQ * TAU / max(ASPECT, 0.01) + WAVEPH);
  return p;
}

vec2 ripple(vec2 p) {
  float r = max(length(p), 0.0001);
  float w;
  if (RIPRING < 0.0) {
    w = sin(r * RIPFREQ - RIPPH);  // endless rings
  } else {
    float d = r - RIPRING;         // one ring at radius RIPRING
    w = sin(d * RIPFREQ) * exp(-60.0 * d * d);
  }
  return p + (p / r) * RIPAMP * w;
}

vec2 swirl(vec2 p) {
  float m = max(0.0, 1.0 - length(p) / 0.75);
  float k = SWIRL * m * m;
  float ck = cos(k), sk = sin(k);
  return vec2(ck * p.x - sk * p.y, sk * p.x + ck * p.y);
}

vec2 bulge(vec2 p) {
  float m = max(0.0, 1.0 - length(p) / 0.8);
  return p * (1.0 - 0.55 * BULGE * m * m);
}

// Wobble and heat haze.
vec2 wobble(vec2 p) {
  p.x += WOBAMP * sin(7.0 * p.y + WOBPH) * cos(5.0 * p.x - WOBPH) +
         HEATAMP * sin(70.0 * p.y + HEATPH) * (0.6 + 0.4 * sin(11.0 * p.y - HEATPH));
  p.y += WOBAMP * cos(6.0 * p.x - 2.0 * WOBPH) * sin(4.0 * p.y + WOBPH);
  return p;
}

// --- camera: from screen units to the picture position t (0..1 inside the picture) ---------------

// Eye at the origin, screen at distance TILTD; the picture is a card through (0, 0, TILTD)
// with normal TILT_N and in-plane axes TILT_U, TILT_V. `valid` turns false where the ray
// misses the card.
vec2 tiltedCard(vec2 q, inout bool valid) {
  vec3 n = TILT_N;
  vec3 rr = vec3(q.x, q.y, TILTD);
  float dn = dot(rr, n);
  if (abs(dn) < 0.000001) {
    valid = false;
    dn = 0.000001;
  }
  float k = TILTD * n.z / dn;
  if (k <= 0.0) valid = false;
  vec3 X = k * rr - vec3(0.0, 0.0, TILTD);
  q = vec2(dot(X, TILT_U), dot(X, TILT_V));
  if (n.z < 0.0) {  // the back faces the eye: keep the picture readable
    if (TILT_FLIP < 1.5) q.x = -q.x;
    else q.y = -q.y;
  }
  return q;
}

// Stretch, zoom about the focus, rotation and pan.
vec2 camera(vec2 q) {
  q = q * INVS;
  q = q * INVZ + FOCUS * (1.0 - INVZ);
  q = vec2(COSR * q.x + SINR * q.y, -SINR * q.x + COSR * q.y);
  return q + PAN;
}

// --- picture-space moves of t --------------------------------------------------------------------

// Depth: brighter pixels and pixels lower in the picture are nearer and move more.
vec2 parallax(vec2 t) {
  vec2 t0 = t;
  int rounds = FASTQ > 0.5 ? 1 : 3;
  for (int i = 0; i < 3; ++i) {
    if (i >= rounds) break;
    vec4 l = low(t, LOWMAX - 1.0);
    float lum = dot(l.rgb, LUMA601) / max(l.a, 0.001);
    float d = clamp(0.55 * lum + 0.45 * (1.0 - t0.y), 0.0, 1.0) - 0.5;
    t = t0 + PARXY * d * 2.0 * PARAMT + (t0 - 0.5) * DOLLY * d;
  }
  return t;
}

// From one block per pixel row at 0 to 18 block rows at 1.
vec2 pixelate(vec2 t) {
  float blocks = RES.y * pow(18.0 / max(RES.y, 18.0), clamp(PIXAMT, 0.0, 1.0));
  vec2 b = vec2(blocks * ASPECT, blocks);
  return (floor(t * b) + 0.5) / b;
}

// Torn bands and displaced blocks; some bands also widen the RGB split by `shift`.
vec2 glitch(vec2 t, vec2 s, inout float shift) {
  float band = floor(28.0 * s.y);
  if (hash12(vec2(band, GSEED)) < 0.3 * min(GLITCH, 2.0))
    t.x += (hash12(vec2(band, GSEED + 7.1)) - 0.5) * 0.18 * GLITCH;
  vec2 cell = floor(s * vec2(14.0, 9.0));
  if (hash12(cell + 1.37 * GSEED) < 0.07 * GLITCH)
    t += (hash22(cell + GSEED) - 0.5) * 0.12 * GLITCH;
  shift += 0.006 * GLITCH * step(0.55, hash12(vec2(3.1 * band, GSEED)));
  return t;
}

// Line jitter and one rolling band of tape tracking error; the tape also widens the RGB split.
vec2 vhsJitter(vec2 t, vec2 s, inout float shift) {
  float line = floor(0.5 * s.y * RES.y);
  t.x += (hash12(vec2(line, VSEED)) - 0.5) * 0.0025 * VHS;
  float band = fract(0.0137 * VSEED + 0.3);
  t.x += smoothstepAny(0.05, 0.0, abs(s.y - band)) * 0.02 * VHS *
         (hash12(vec2(line, VSEED + 3.0)) - 0.3);
  shift += 0.003 * VHS;
  return t;
}

// --- sample: the input, its zoom blur, and the low-resolution copy's blur and glow ---------------

// The weighted mean of TAPS samples on the line from t towards TC, RGB-split when ra > 0.
vec4 zoomBlur(vec2 t, float ra, vec2 rdir) {
  int n = clamp(int(TAPS), 1, 16);
  vec4 sum = vec4(0.0);
  float wsum = 0.0;
  for (int i = 0; i < 16; ++i) {
    if (i >= n) break;
    float k = float(i) / float(max(n - 1, 1));
    vec2 ti = TC + (t - TC) * (1.0 - ZBLUR * k);
    float w = 1.0 - 0.5 * k;
    sum += w * (has(L_SPLIT) && ra > 0.0 ? splitSample(ti, rdir) : tex(ti));
    wsum += w;
  }
  return sum / wsum;
}

// A whip pan's motion blur: the mean of TAPS samples spread along the streak WHIP, centred on
// t. Every tap is read through the edge mode, like any other sample.
vec4 whipBlur(vec2 t, float ra, vec2 rdir) {
  int n = clamp(int(TAPS), 2, 16);
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 16; ++i) {
    if (i >= n) break;
    vec2 ti = t + WHIP * (float(i) / float(n - 1) - 0.5);
    sum += has(L_SPLIT) && ra > 0.0 ? splitSample(ti, rdir) : tex(ti);
  }
  return sum / float(n);
}

vec4 blur(vec4 col, vec2 t) {
  float L = 6.0 * BLURAMT;
  vec4 b = low(t, L - LOWLOD);
  return mix(col, b, clamp(L / max(LOWLOD, 0.5), 0.0, 1.0));
}

// The bright parts of two coarse levels, tinted and laid over with a screen blend.
vec4 glow(vec4 col, vec2 t) {
  vec4 g2 = low(t, 3.5);
  vec4 g1 = FASTQ > 0.5 ? g2 : low(t, 1.5);
  vec3 c1 = g1.a > 0.0001 ? g1.rgb / g1.a : vec3(0.0);
  vec3 c2 = g2.a > 0.0001 ? g2.rgb / g2.a : vec3(0.0);
  float l1 = dot(c1, LUMA601);
  float l2 = dot(c2, LUMA601);
  vec3 g = c1 * smoothstep(0.35, 1.0, l1) * g1.a * 0.75 + c2 * smoothstep(0.3, 1.0, l2) * g2.a;
  g = clamp(g * TINTCOL * GLOW, 0.0, 1.0);
  col.rgb = col.rgb + g - col.rgb * g;  // screen
  col.a = max(col.a, max(g.r, max(g.g, g.b)));
  return col;
}

// --- grade ---------------------------------------------------------------------------------------

// Graded on straight colour, then premultiplied again.
vec4 grade(vec4 col) {
  float a = col.a;
  vec3 c = a > 0.00001 ? col.rgb / a : vec3(0.0);
  if (has(L_HUE) && HUE != 0.0) c = hueRotate(c, HUE);
  c += BRIGHT;
  c = (c - 0.5) * (1.0 + CONTRAST) + 0.5;
  float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(l), c, 1.0 + SAT);
  c = mix(c, vec3(l), GRAY);
  c = mix(c, 1.0 - c, INVERT);
  c = mix(c, l * TINTCOL * 1.35 + 0.15 * c, TINTAMT);
  c = mix(c, FLASHCOL, FLASH);
  c = c * (1.0 - BLACK);
  return vec4(clamp(c, 0.0, 1.0) * a, a);
}

// --- overlay: in screen space (s), each part only when its amount is above 0 ---------------------

// Snow, rain and sparkles, laid over the picture.
vec4 particles(vec4 col, vec2 s) {
  float o = 0.0;
  vec3 oc = vec3(0.0);
  if (has(L_SNOW) && SNOW > 0.0) {
    float f = snowLayer(s, 5.0, 3.0, 192.0, 1.0, 0.11) +
              snowLayer(s, 9.0, 4.0, 256.0, 17.0, 0.12) +
              0.7 * snowLayer(s, 15.0, 4.0, 256.0, 41.0, 0.14);
    f = clamp(f * SNOW, 0.0, 1.0);
    oc += vec3(0.95, 0.97, 1.0) * f;
    o = max(o, f);
  }
  if (has(L_RAIN) && RAIN > 0.0) {
    float f = rainLayer(s, vec2(60.0, 6.0), 4.0, 256.0, 3.0) +
              0.7 * rainLayer(s, vec2(95.0, 9.0), 6.0, 384.0, 29.0);
    f = clamp(f * RAIN, 0.0, 1.0);
    oc += vec3(0.75, 0.82, 0.95) * f;
    o = max(o, f);
  }
  if (has(L_SPARK) && SPARK > 0.0) {
    float f = sparkLayer(s, 9.0, 5.0) + 0.7 * sparkLayer(s, 16.0, 23.0);
    f = clamp(f * SPARK, 0.0, 1.0);
    oc += mix(vec3(1.0, 0.95, 0.82), TINTCOL, 0.6) * f;
    o = max(o, f);
  }
  return vec4(oc, o) + col * (1.0 - o);
}

// Two warm glows drifting near opposite corners, screen-blended onto the picture.
vec4 lightLeak(vec4 col, vec2 s) {
  vec2 asp = aspectScale();
  vec2 c1 = vec2(0.15 + 0.2 * cos(LEAKPH), 0.75 + 0.15 * sin(LEAKPH));
  vec2 c2 = vec2(0.85 + 0.15 * sin(2.0 * LEAKPH), 0.25 + 0.2 * cos(LEAKPH));
  vec2 d1 = (s - c1) * asp;
  vec2 d2 = (s - c2) * asp;
  vec3 L = exp(-3.5 * dot(d1, d1)) * vec3(1.0, 0.45, 0.15) +
           exp(-5.0 * dot(d2, d2)) * vec3(1.0, 0.2, 0.35);
  vec3 sc = clamp(L * LEAK, 0.0, 1.0) * col.a;
  col.rgb = col.rgb + sc - col.rgb * sc;
  return col;
}

// A slanted band of light crossing the picture at SWEEPPOS.
vec4 lightSweep(vec4 col, vec2 s) {
  vec2 dd = normalize(vec2(1.0, 0.35));
  float x = dot((s - 0.5) * aspectScale(), dd) / (0.5 * ASPECT + 0.2) - SWEEPPOS;
  float band = exp(-180.0 * x * x) + 0.35 * exp(-25.0 * x * x);
  col.rgb += band * SWEEP * col.a * vec3(1.0, 0.97, 0.9);
  return col;
}

vec4 overlay(vec4 col, vec2 s) {
  col = particles(col, s);
  if (has(L_LEAK) && LEAK > 0.0) col = lightLeak(col, s);
  if (has(L_SWEEP) && SWEEP > 0.0) col = lightSweep(col, s);
  return col;
}

// --- post: screen-space finishes, each only when its amount is above 0 ---------------------------

// r0 is the distance of the pixel from the screen centre, in screen units.
vec4 post(vec4 col, vec2 s, float r0) {
  if (has(L_SCAN) && SCAN > 0.0)
    col.rgb *= 1.0 - SCAN * 0.35 * (0.5 - 0.5 * sin(s.y * RES.y * 3.14159265));
  if (has(L_VIGN) && VIGN > 0.0) {
    float v = smoothstepAny(0.95, 0.2, 1.3 * length(s - 0.5));
    col.rgb *= mix(1.0, v, clamp(VIGN, 0.0, 1.5));
  }
  if (has(L_GRAIN) && GRAIN > 0.0)
    col.rgb += (hash12(s * RES + 17.0 * GSEED2) - 0.5) * 0.14 * GRAIN * col.a;
  if (has(L_VHSNOISE) && VHS > 0.0) {
    float nl = step(0.996, hash12(vec2(floor(s.y * RES.y), VSEED + 1.0)));
    col.rgb += nl * 0.25 * VHS * col.a;
    col.rgb = mix(col.rgb, vec3(0.333 * (col.r + col.g + col.b)), 0.15 * min(VHS, 1.0));
  }
  if (has(L_TUNDARK) && TUNAMT > 0.0)
    col.rgb *= mix(1.0, smoothstep(0.0, 0.3, r0), TUNAMT * TUNDARK);
  if (has(L_LBOX) && LBOX > 0.0 && ASPECT < 2.35) {
    float h = (1.0 - ASPECT / 2.35) * 0.5 * LBOX;
    if (s.y < h || s.y > 1.0 - h) col = vec4(0.0, 0.0, 0.0, 1.0);
  }
  return col;
}

// The transparent edge mode fades the picture's border over about one output pixel.
float borderFade(vec2 t) {
  vec2 dd = min(t, 1.0 - t);
  vec2 fw = max(fwidth(t), vec2(0.000001));
  return clamp(min(dd.x / fw.x, dd.y / fw.y) + 0.5, 0.0, 1.0);
}

void main() {
  vec2 s = uv;                            // screen position, 0..1
  vec2 p = (s - 0.5) * aspectScale();     // centred, in screen units
  float r0 = length(p);

  // Remap.
  if (on(F_TUN)) p = tunnel(p, r0);
  if (on(F_KAL)) p = kaleidoscope(p);
  if (on(F_MIR)) p = mirror(p);
  if (on(F_TILE)) p = grid(p);
  if (on(F_WAVE)) p = wave(p);
  if (on(F_RIP)) p = ripple(p);
  if (on(F_SWIRL)) p = swirl(p);
  if (on(F_BULGE)) p = bulge(p);
  if (on(F_WOB)) p = wobble(p);

  // Camera.
  vec2 q = p;
  bool valid = true;
  if (on(F_TILT)) q = tiltedCard(q, valid);
  q = camera(q);
  if (on(F_SCROLL)) q += SCROLL * aspectScale();
  vec2 t = q / aspectScale() + 0.5;

  // Picture-space moves; glitch and VHS also widen the RGB split.
  if (on(F_PAR)) t = parallax(t);
  if (on(F_PIX)) t = pixelate(t);
  float shift = 0.0;
  if (on(F_GLITCH)) t = glitch(t, s, shift);
  if (on(F_VHS)) t = vhsJitter(t, s, shift);

  // Sample.
  float ra = RGBAMT + shift;
  vec2 rdir = vec2(cos(RGBANG), sin(RGBANG)) * ra;
  vec4 col;
  if (on(F_WHIP)) col = whipBlur(t, ra, rdir);
  else if (on(F_ZBLUR)) col = zoomBlur(t, ra, rdir);
  else if (has(L_SPLIT) && ra > 0.00001) col = splitSample(t, rdir);
  else col = tex(t);
  if (on(F_BLUR)) col = blur(col, t);
  if (on(F_GLOW)) col = glow(col, t);

  if (on(F_COLOR)) col = grade(col);
  if (on(F_OVER)) col = overlay(col, s);
  if (on(F_POST)) col = post(col, s, r0);

  // Finish: premultiplied and in range, nothing where the tilted card was missed, then the
  // border, the fade, the mix with the untouched input, the trails of the frames before
  // (fading copies: the brighter of this frame and what is left of the last) and a held black,
  // which is exact whatever came before it.
  col = clamp(col, 0.0, 1.0);
  col.rgb = min(col.rgb, vec3(col.a));
  if (!valid) col = vec4(0.0);
  if (EdgeMode == 3 && EDGEAA > 0.0) col *= borderFade(t);
  if (on(F_ALPHA)) col *= ALPHA;
  if (on(F_MIX)) col = mix(textureLod(InputTexture, s * MAXUV, 0.0), col, MIXAMT);
  if (on(F_TRAILS)) col = max(col, textureLod(HistoryTexture, s, 0.0) * TRAILK - TRAILFLOOR);
  if (on(F_BLACK)) col = vec4(0.0, 0.0, 0.0, col.a);
  fragColor = col;
}
