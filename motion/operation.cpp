#include "motion/operation.h"

namespace knt {

// Placeholder until the operation semantics land: ops leave the state unchanged.
void applyOp(const Op&, const Ctx&, State&) {}

}  // namespace knt
