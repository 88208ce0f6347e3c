#include "motion/cover.h"

namespace knt {

// Placeholder until edge coverage lands.
int effectiveEdge(const Program&, int requested) { return requested; }
float computeCover(const Program&, float, float, int, double) { return 0.0f; }
bool covered(const Cam&, float, float, float) { return true; }

}  // namespace knt
