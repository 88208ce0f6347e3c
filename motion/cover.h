// Edge coverage: the smallest extra zoom that keeps the frame filled with picture for every
// camera position a program can reach. Expensive; callers cache it per program.
#pragma once

#include "motion/program.h"

namespace knt {

// One candidate camera for the coverage test.
struct Cam {
  float zoom = 0;  // most zoomed-out value (<= 0)
  float panX = 0, panY = 0;
  float rotation = 0;
  float tiltX = 0, tiltY = 0;
  float stretchX = 0, stretchY = 0;  // most squeezed values (<= 0)
  float focusX = 0, focusY = 0;
  float focusWeight = 0;
};

// The edge mode that applies: a non-zero request wins, then the program's own, then
// transparent for programs that flip the card, else auto.
int effectiveEdge(const Program& program, int requested);

// Extra zoom in log2 units that keeps the frame covered: 0 unless `edge` is auto or fill, at most
// log2(1.5) in auto and 2 in fill. `intensity` is the host multiplier before the program's own;
// `aspect` is width / height (read as 16/9 outside (0.01, 100)). Costly: cache the result.
float computeCover(const Program& program, float intensity, float aspect, int edge, double bpm);

// True when, zoomed in by the linear `scale`, every probe point of the screen maps inside
// the picture shrunk by `margin`.
bool covered(const Cam& cam, float scale, float aspect, float margin);

}  // namespace knt
