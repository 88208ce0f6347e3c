// The statistics the analysis measures with, each defined once.
#pragma once

#include <vector>

namespace knt {

// The median of `values`: the middle one, or the mean of the two middle ones; 0 for none.
double medianOf(std::vector<double> values);
double medianOf(const std::vector<float>& values);

// The upper of the two middle values of `values` (the middle one for an odd count); 0 for none.
// Onset strengths are judged by it: the pulse and octave checks were tuned with it, and it never
// blends a beat without an onset into one with.
float upperMedianOf(std::vector<float> values);

}  // namespace knt
