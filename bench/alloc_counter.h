// Heap allocations of a benchmark program, counted by its replaced global operator new.
#pragma once

#include <cstdint>

namespace knt {

// Calls of any global operator new since the program started, on every thread.
uint64_t allocationCount();

}  // namespace knt
